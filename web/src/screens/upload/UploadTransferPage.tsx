// The mobile tab "上传传输": the upload page and the transmission page in one.
import { TransmissionPane } from "./TransmissionPage";
import { UploadPage } from "./UploadPage";

export function UploadTransferPage() {
  return (
    <div className="upload-transfer">
      <UploadPage />
      <TransmissionPane />
    </div>
  );
}

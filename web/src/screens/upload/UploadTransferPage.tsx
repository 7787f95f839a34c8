export function UploadTransferPage() {
  return <div className="pane" />;
}

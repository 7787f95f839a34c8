export function UploadPage() {
  return <div className="pane" />;
}

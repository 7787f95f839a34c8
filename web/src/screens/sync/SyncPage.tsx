export function SyncPage() {
  return <div className="pane" />;
}

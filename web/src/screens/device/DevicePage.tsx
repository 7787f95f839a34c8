export function DevicePage() {
  return <div className="pane" />;
}

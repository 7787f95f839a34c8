export function ConnectScreen() {
  return <div className="pane" />;
}

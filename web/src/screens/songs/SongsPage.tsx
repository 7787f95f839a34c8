export function SongsPage() {
  return <div className="pane" />;
}

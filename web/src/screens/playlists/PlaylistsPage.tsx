export function PlaylistsPage() {
  return <div className="pane" />;
}

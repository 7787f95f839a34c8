// Route "sync": the folder-sync rules arrive with the sync work; until then the page is empty.
export function SyncPage() {
  return <div className="pane sync-pane" />;
}

export function SettingsPage() {
  return <div className="pane" />;
}

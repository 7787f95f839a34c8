export function TransmissionPage() {
  return <div className="pane" />;
}

export function AboutPage() {
  return <div className="pane" />;
}

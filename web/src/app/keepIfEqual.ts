// A state update that keeps the current value when the new one reads the same, so a poll that
// brings no news re-renders nothing (a new object would re-render every screen under the root).
export function keepIfEqual<T>(next: T): (current: T) => T {
  const text = JSON.stringify(next);
  return (current) => (JSON.stringify(current) === text ? current : next);
}

import { withNative, nativeOrNull } from "./native";
import type { Unlisten } from "./contract";

// One command call of the back-end; rejects with the command's error text.
export function invoke<T = unknown>(cmd: string, args: Record<string, unknown> = {}): Promise<T> {
  return withNative((native) => native.invoke(cmd, args) as Promise<T>);
}

// Listens to a broadcast event. Without the shell there is nothing to hear: the returned function
// does nothing.
export function listen<T = unknown>(event: string, handler: (payload: T) => void): Unlisten {
  const native = nativeOrNull();
  if (!native) return () => {};
  return native.listen(event, (payload) => handler(payload as T));
}

// Whether the program reloaded the page after its web process ended; false outside the program.
export function wasRecovered(): Promise<boolean> {
  const native = nativeOrNull();
  if (!native) return Promise.resolve(false);
  return native.app.wasRecovered().then((answer) => answer === true);
}

import { withNative, nativeOrNull } from "./native";
import type { CommandName } from "./commands";
import type { Unlisten } from "./contract";
import { decodeEvent, type EventMap, type EventName } from "./events";

// One command call of the back-end: its answer as it came; rejects with the command's error text.
export function invoke(cmd: CommandName, args: Record<string, unknown> = {}): Promise<unknown> {
  return withNative((native) => native.invoke(cmd, args));
}

// Listens to a broadcast event; a payload that is not the event's is dropped. Without the shell
// there is nothing to hear: the returned function does nothing.
export function listen<E extends EventName>(event: E, handler: (payload: EventMap[E]) => void): Unlisten {
  const native = nativeOrNull();
  if (!native) return () => {};
  return native.listen(event, (raw) => {
    const payload = decodeEvent(event, raw);
    if (payload !== null) handler(payload);
  });
}

// Whether the program reloaded the page after its web process ended; false outside the program.
export function wasRecovered(): Promise<boolean> {
  const native = nativeOrNull();
  if (!native) return Promise.resolve(false);
  return native.app.wasRecovered().then((answer) => answer === true);
}

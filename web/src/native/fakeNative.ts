// A stand-in for the shell's `window.__VEXAN__` in tests: records every command call, answers
// from a table of responders and lets a test fire window events.

import type { CommandName } from "./commands";
import type { CloseRequestedEvent, DragDropEvent, VexanNative } from "./contract";
import type { EventName } from "./events";

export type Responder = (args: Record<string, unknown>) => unknown;

export interface FakeNative {
  native: VexanNative;
  calls: { cmd: string; args: Record<string, unknown> }[];
  windowCalls: string[];
  respond(cmd: CommandName, responder: Responder): void;
  maximized: boolean;
  failDestroy: boolean;
  // What "wasRecovered" answers.
  recovered: boolean;
  fireResized(): void;
  // Runs the close-requested handlers like the shell does; true when none prevented the close.
  requestClose(): Promise<boolean>;
  fireDragDrop(event: DragDropEvent): void;
  // The payload as the wire would carry it, well-formed or not.
  emit(event: EventName, payload: unknown): void;
}

export function installFakeNative(): FakeNative {
  const responders = new Map<string, Responder>();
  const resized = new Set<() => void>();
  const closeHandlers = new Set<(event: CloseRequestedEvent) => void | Promise<void>>();
  const dragHandlers = new Set<(event: DragDropEvent) => void>();
  const listeners = new Map<string, Set<(payload: unknown) => void>>();
  const add = <T>(set: Set<T>, item: T) => {
    set.add(item);
    return () => void set.delete(item);
  };

  const fake: FakeNative = {
    calls: [],
    windowCalls: [],
    maximized: false,
    failDestroy: false,
    recovered: false,
    respond: (cmd, responder) => void responders.set(cmd, responder),
    fireResized: () => resized.forEach((handler) => handler()),
    async requestClose() {
      let prevented = false;
      const event = { preventDefault: () => void (prevented = true) };
      await Promise.all([...closeHandlers].map((handler) => handler(event)));
      return !prevented;
    },
    fireDragDrop: (event) => dragHandlers.forEach((handler) => handler(event)),
    emit: (event, payload) => listeners.get(event)?.forEach((handler) => handler(payload)),
    native: undefined as unknown as VexanNative,
  };

  const windowCall =
    <T = void>(name: string, result?: () => T) =>
    (): Promise<T> => {
      fake.windowCalls.push(name);
      return Promise.resolve(result ? result() : (undefined as T));
    };

  fake.native = {
    invoke(cmd, args = {}) {
      fake.calls.push({ cmd, args });
      const responder = responders.get(cmd);
      if (!responder) return Promise.resolve(null);
      try {
        return Promise.resolve(responder(args));
      } catch (error) {
        return Promise.reject(error);
      }
    },
    listen(event, handler) {
      if (!listeners.has(event)) listeners.set(event, new Set());
      return add(listeners.get(event)!, handler);
    },
    window: {
      isMaximized: windowCall("isMaximized", () => fake.maximized),
      minimize: windowCall("minimize"),
      toggleMaximize: windowCall("toggleMaximize", () => void (fake.maximized = !fake.maximized)),
      close: windowCall("close"),
      destroy() {
        fake.windowCalls.push("destroy");
        return fake.failDestroy ? Promise.reject("destroy failed") : Promise.resolve();
      },
      startDragging: windowCall("startDragging"),
      startResizeDragging: windowCall("startResizeDragging"),
      onResized: (handler) => add(resized, handler),
      onCloseRequested: (handler) => add(closeHandlers, handler),
    },
    webview: { onDragDropEvent: (handler) => add(dragHandlers, handler) },
    dialog: {
      open: () => Promise.resolve(null),
      message: () => Promise.resolve(),
      confirm: () => Promise.resolve(false),
    },
    app: {
      getVersion: () => Promise.resolve("0.1.0"),
      wasRecovered: () => Promise.resolve(fake.recovered),
    },
  };
  window.__VEXAN__ = fake.native;
  return fake;
}

export function removeFakeNative(): void {
  delete window.__VEXAN__;
}

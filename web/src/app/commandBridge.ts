// The one way the page reaches the back-end. In demo mode every command is answered by the demo
// responder and nothing reaches the back-end.

import { demoResponder } from "../demo/demoResponder";
import { invoke } from "../native";

let demoMode = false;

export function isDemoMode(): boolean {
  return demoMode;
}

export function setDemoMode(on: boolean): void {
  demoMode = on;
}

export type CommandArgs = Record<string, unknown>;

// Resolves with the command's value; rejects with its error text.
export function callCommand<T = unknown>(name: string, args: CommandArgs = {}): Promise<T> {
  if (demoMode) return Promise.resolve(demoResponder(name, args) as T);
  return invoke<T>(name, args);
}

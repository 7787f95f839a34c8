// The one way the page reaches the back-end. In demo mode every command is answered by the demo
// responder and nothing reaches the back-end.

import { demoResponder } from "../demo/demoResponder";
import { invoke } from "../native";
import { decodeAnswer } from "../native/answers";
import type { AnswerOf, ArgsParam, CommandCall, CommandName } from "../native/commands";

let demoMode = false;

export function isDemoMode(): boolean {
  return demoMode;
}

export function setDemoMode(on: boolean): void {
  demoMode = on;
}

// Resolves with the command's value, read as its type; rejects with its error text, or with a
// clear text when the answer cannot be of the command's type.
export function callCommand<N extends CommandName>(name: N, ...[args]: ArgsParam<N>): Promise<AnswerOf<N>> {
  const payload = (args ?? {}) as Record<string, unknown>;
  const answer = demoMode ? Promise.resolve(demoResponder(name, payload)) : invoke(name, payload);
  return answer.then((raw) => decodeAnswer(name, raw));
}

// A call chosen at run time (one of several commands, each with its own arguments).
export function sendCall<N extends CommandName>(call: CommandCall<N>): Promise<AnswerOf<N>> {
  const { name, args } = call as { name: N; args: Record<string, unknown> };
  return (callCommand as (name: N, args: Record<string, unknown>) => Promise<AnswerOf<N>>)(name, args);
}

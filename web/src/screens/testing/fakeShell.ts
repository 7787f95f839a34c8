// Installs the fake shell around every test of a file and reads back the commands it received.

import { cleanup } from "@testing-library/react";
import { afterEach, beforeEach } from "vitest";
import type { CommandName } from "../../native/commands";
import { installFakeNative, removeFakeNative, type FakeNative } from "../../native/fakeNative";

export interface FakeShell {
  readonly fake: FakeNative;
  callsOf: (cmd: CommandName) => Record<string, unknown>[];
}

export function useFakeShell(setup?: (fake: FakeNative) => void): FakeShell {
  let current: FakeNative;
  beforeEach(() => {
    localStorage.clear();
    sessionStorage.clear();
    current = installFakeNative();
    setup?.(current);
  });
  afterEach(() => {
    cleanup();
    removeFakeNative();
  });
  return {
    get fake() {
      return current;
    },
    callsOf: (cmd) => current.calls.filter((call) => call.cmd === cmd).map((call) => call.args),
  };
}

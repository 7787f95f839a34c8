// The page's polls keep running while nothing happens; an answer that brings no news must not
// draw anything again (the web view would spend its time re-rendering an unchanged page).

import { act, render } from "@testing-library/react";
import { Profiler, type ReactNode } from "react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppProvider, useDialogs, type DialogActions } from "../app/AppContext";
import type { FakeNative } from "../native/fakeNative";
import { ConnectScreen } from "./connect/ConnectScreen";
import { PlayerBar } from "./songs/PlayerBar";
import { useFakeShell } from "./testing/fakeShell";
import { playlist, song } from "./testing/fixtures";
import { UploadQueueProvider } from "./upload/UploadQueueProvider";

const shell = useFakeShell();

afterEach(() => {
  vi.useRealTimers();
});

interface IdleCase {
  view: ReactNode;
  answers: (fake: FakeNative) => void;
  /** What brings the view to the state whose polls are counted. */
  begin?: (dialogs: DialogActions) => Promise<void>;
  /** How long the page is left alone: a few rounds of the polls that run. */
  idleMs: number;
}

// Shorter than every poll's period.
const STEP_MS = 250;

const rio = { vid: "0x045a", pid: "0x5006", vid_num: 0x45a, pid_num: 0x5006, name: "", manufacturer: "", is_diamond: true };
const storage = (memUnit: unknown) => ({ mem_unit: memUnit, present: true, size: 8 << 20, used: 1 << 20, free: 7 << 20, size_formatted: "8.0 MB" });

const CASES: Record<string, IdleCase> = {
  // The share's status every 3 s, the heartbeat every 30 s, the playlist cache every 60 s.
  "connected, on no page": {
    view: null,
    answers: (fake) => {
      fake.respond("is_connected", () => true);
      fake.respond("get_storage", (args) => storage(args.memUnit));
      fake.respond("list_playlists", (args) => (args.memUnit === 0 ? [playlist(9, "通勤")] : []));
      fake.respond("get_webdav_status", () => ({ type: "running", addr: "http://127.0.0.1:8765" }));
    },
    idleMs: 130_000,
  },
  // The device scan every 8 s, finding the player it found before.
  "the connect screen with a player listed": {
    view: <ConnectScreen />,
    answers: (fake) => fake.respond("list_usb_devices", () => [rio]),
    idleMs: 40_000,
  },
  // The playback state every 500 ms of a song that stays paused.
  "the player bar of a paused song": {
    view: <PlayerBar />,
    answers: (fake) => fake.respond("get_playback_state", () => ({ is_playing: false, position: 12, duration: 185, is_loading: false })),
    begin: (dialogs) => dialogs.playSong(song(1, "晴天")),
    idleMs: 5_000,
  },
};

describe("idle polls", () => {
  it.each(Object.entries(CASES))("draw nothing again on %s", async (_name, idle) => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    idle.answers(shell.fake);
    let commits = 0;
    let dialogs!: DialogActions;
    function Grab() {
      dialogs = useDialogs();
      return null;
    }
    render(
      <Profiler id="page" onRender={() => void (commits += 1)}>
        <AppProvider>
          <UploadQueueProvider>
            {idle.view}
            <Grab />
          </UploadQueueProvider>
        </AppProvider>
      </Profiler>,
    );
    // Each step is its own act, so each poll's drawing would count as its own.
    const pass = async (ms: number) => {
      for (let waited = 0; waited < ms; waited += STEP_MS) {
        await act(async () => {
          await vi.advanceTimersByTimeAsync(STEP_MS);
        });
      }
    };
    await pass(STEP_MS);
    if (idle.begin) await act(() => idle.begin!(dialogs));
    // The first answers of every poll have come and been drawn, and so has the version in the
    // title bar, whose module is loaded on first use in real time, not on the faked clock.
    await pass(4_000);
    await act(async () => {
      await import("../native/version");
    });
    await pass(STEP_MS);
    const settled = commits;
    const polled = shell.fake.calls.length;

    await pass(idle.idleMs);
    expect(shell.fake.calls.length).toBeGreaterThan(polled);
    expect(commits).toBe(settled);
  });
});

// What one progress hand-over draws again on the transmission page.

import { act, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { renderWithApp, settle } from "../testing/renderWithApp";
import * as model from "./queueModel";
import { PROGRESS_INTERVAL_MS } from "./progressStore";
import { TransmissionPage } from "./TransmissionPage";

// Every drawn row asks for its status label once, so the calls count the rows drawn.
vi.mock("./queueModel", async (importOriginal) => {
  const real = await importOriginal<typeof import("./queueModel")>();
  return { ...real, itemStatusLabel: vi.fn(real.itemStatusLabel) };
});
const rowsDrawn = vi.mocked(model.itemStatusLabel);

const shell = useFakeShell();
const paths = ["/a.mp3", "/b.mp3", "/c.mp3", "/d.mp3", "/e.mp3"];
const total = 64 * 16384;

async function startGated() {
  shell.fake.respond("expand_paths", () => paths);
  const releases: (() => void)[] = [];
  shell.fake.respond(
    "upload_song_batch",
    (args) => new Promise((resolve) => releases.push(() => resolve([{ path: (args.paths as string[])[0], success: true, file_no: 1, error: "" }]))),
  );
  const probe = await renderWithApp(<TransmissionPage />);
  let finished!: Promise<void>;
  act(() => {
    finished = probe.queue.pickFiles(paths, 0);
  });
  await waitFor(() => expect(shell.callsOf("upload_song_batch")).toHaveLength(1));
  await settle();
  return { probe, releases, finished: () => finished };
}

describe("transmission page under progress", () => {
  it("draws again only the row of the file on its way", async () => {
    await startGated();
    rowsDrawn.mockClear();
    act(() => {
      for (let block = 1; block <= 32; block += 1) shell.fake.emit("upload-progress", { transferred: block * 16384, total });
    });
    await settle(PROGRESS_INTERVAL_MS + 20);
    expect(screen.getAllByText("512.0 KB / 1.0 MB").length).toBeGreaterThan(0);
    expect(rowsDrawn.mock.calls.map(([status]) => status)).toEqual(["uploading"]);
  });

  it("lets the bars of the file on its way follow its steps without a transition, and no other", async () => {
    const { releases } = await startGated();
    const streaming = () =>
      [...document.querySelectorAll(".progress-fill")].filter((fill) => fill.classList.contains("streaming")).length;
    // The summary, the current file and its row follow the transfer; the waiting rows do not.
    expect(streaming()).toBe(3);
    expect(document.querySelectorAll(".progress-fill").length).toBe(2 + paths.length);
    await act(async () => {
      releases[0]();
      await Promise.resolve();
    });
    await waitFor(() => expect(screen.getByText("a.mp3").closest("tr")!.textContent).toContain("已完成"));
    expect(screen.getByText("a.mp3").closest("tr")!.querySelector(".progress-fill.streaming")).toBeNull();
  });

  it("shows a file's end and its last figures at once, without waiting for the next hand-over", async () => {
    const { probe, releases } = await startGated();
    await settle(PROGRESS_INTERVAL_MS + 20);
    act(() => {
      for (let block = 1; block <= 64; block += 1) shell.fake.emit("upload-progress", { transferred: block * 16384, total });
    });
    // Only promise steps run here, never a timer, so the hand-over cannot have come: what shows
    // came with the file's end itself (a wall-clock bound would fail on a busy machine).
    await act(async () => {
      releases[0]();
      for (let step = 0; step < 50; step += 1) await Promise.resolve();
    });
    expect(probe.queue.uploadFiles[0]).toMatchObject({ status: "done", transferred: total, total });
    const row = screen.getByText("a.mp3").closest("tr")!;
    expect(row.textContent).toContain("已完成");
    expect(row.textContent).toContain("1.0 MB");
  });
});

// A reload of the page while files are on their way (the program loads the page again when its
// web process ends): the files that waited come back as interrupted with their names, the one
// that was on its way shows what the player answered, and nothing is sent again until the user
// asks for it.

import { act, cleanup, fireEvent, screen, waitFor, within } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { song } from "../testing/fixtures";
import { renderWithApp } from "../testing/renderWithApp";
import { QUEUE_SESSION_KEY } from "./queueSession";
import { TransmissionPage } from "./TransmissionPage";

const PATHS = ["C:\\Music\\a.mp3", "C:\\Music\\b.mp3", "C:\\Music\\c.mp3"];
const SIZE = 74_000;

const shell = useFakeShell((fake) => {
  fake.respond("is_connected", () => true);
  fake.respond("expand_paths", (args) => ((args.paths as string[])[0] === "C:\\Music" ? PATHS : args.paths));
  fake.respond("get_storage", (args) => ({ mem_unit: args.memUnit, present: true, size: 8 << 20, used: 0, free: 8 << 20, size_formatted: "" }));
});

const rows = () =>
  [...document.querySelectorAll(".transmission-table tbody tr:not(.error-detail)")].map((row) =>
    [...row.querySelectorAll("td")].filter((_, i) => i !== 2).map((cell) => cell.textContent),
  );

// Runs a queue of the three files to SD card, lets `finishedBefore` of them end, starts the next
// one with a progress event and then takes the page away as a crash of its web process does.
async function pageGoesAwayDuringFile(finishedBefore: number) {
  let hold!: () => void;
  shell.fake.respond("upload_song_batch", (args) => {
    const [path] = args.paths as string[];
    shell.fake.emit("upload-progress", { transferred: 16384, total: SIZE });
    if (PATHS.indexOf(path) < finishedBefore) return [{ path, success: true, file_no: 9, error: "" }];
    return new Promise(() => (hold = () => {}));
  });
  const probe = await renderWithApp(<TransmissionPage />);
  act(() => void probe.queue.pickFiles(["C:\\Music"], 1));
  await waitFor(() => expect(shell.callsOf("upload_song_batch")).toHaveLength(finishedBefore + 1));
  await waitFor(() => expect(sessionStorage.getItem(QUEUE_SESSION_KEY)).toContain(`"total":${SIZE}`));
  void hold;
  cleanup();
  shell.fake.calls.length = 0;
}

describe("a reload during an upload", () => {
  it.each([
    [
      "the player has the file that was on its way",
      0,
      [song(5, "a", { name: "D:\\a.mp3", size: SIZE, mem_unit: 1 })],
      [
        ["a.mp3", "已完成", "72.3 KB"],
        ["b.mp3", "已中断", "未发送"],
        ["c.mp3", "已中断", "未发送"],
      ],
      ["C:\\Music\\b.mp3", "C:\\Music\\c.mp3"],
    ],
    [
      "the player lacks it",
      0,
      [song(5, "a", { name: "D:\\a.mp3", size: 1234, mem_unit: 1 })],
      [
        ["a.mp3", "已中断", "传输中断"],
        ["b.mp3", "已中断", "未发送"],
        ["c.mp3", "已中断", "未发送"],
      ],
      PATHS,
    ],
    [
      "one file had ended, the second was on its way",
      1,
      [song(5, "a", { name: "D:\\a.mp3", size: SIZE, mem_unit: 1 })],
      [
        ["a.mp3", "已完成", "72.3 KB"],
        ["b.mp3", "已中断", "传输中断"],
        ["c.mp3", "已中断", "未发送"],
      ],
      ["C:\\Music\\b.mp3", "C:\\Music\\c.mp3"],
    ],
  ])("%s", async (_case, finishedBefore, onPlayer, expected, resent) => {
    await pageGoesAwayDuringFile(finishedBefore);
    shell.fake.respond("list_songs", (args) => (args.memUnit === 1 ? onPlayer : []));
    shell.fake.respond("upload_song_batch", (args) => [{ path: (args.paths as string[])[0], success: true, file_no: 10, error: "" }]);

    const probe = await renderWithApp(<TransmissionPage />);
    await waitFor(() => expect(rows()).toEqual(expected));
    // Asked behind whatever held the player, on the unit the files were going to.
    expect(shell.callsOf("get_storage")).toContainEqual({ memUnit: 1 });
    expect(shell.callsOf("list_songs")).toEqual([{ memUnit: 1 }]);
    expect(shell.callsOf("upload_song_batch")).toEqual([]);
    expect(probe.queue.uploading).toBe(false);
    expect(screen.getByText(/中断 \d/).textContent).toContain(`中断 ${expected.filter((row) => row[1] === "已中断").length}`);

    fireEvent.click(screen.getByText("重新发送"));
    await waitFor(() => expect(shell.callsOf("upload_song_batch")).toHaveLength(resent.length));
    expect(shell.callsOf("upload_song_batch").map((args) => [args.paths, args.memUnit])).toEqual(resent.map((path) => [[path], 1]));
    await waitFor(() => expect(rows().map((row) => row[1])).toEqual(resent.map(() => "已完成")));
  });

  it("waits for a player before it asks, and shows the list again after a second reload", async () => {
    await pageGoesAwayDuringFile(0);
    shell.fake.respond("is_connected", () => false);
    await renderWithApp(<TransmissionPage />);
    expect(rows()[0]).toEqual(["a.mp3", "确认中", "正在向设备确认…"]);
    expect((screen.getByText("重新发送") as HTMLButtonElement).disabled).toBe(true);
    expect(shell.callsOf("list_songs")).toEqual([]);
    cleanup();

    shell.fake.respond("is_connected", () => true);
    shell.fake.respond("list_songs", () => {
      throw "设备未连接";
    });
    await renderWithApp(<TransmissionPage />);
    await waitFor(() => expect(rows()[0]).toEqual(["a.mp3", "已中断", "无法确认是否已传完：设备未连接"]));
    expect(within(document.querySelector(".transmission-pane") as HTMLElement).getByText("重新发送")).toBeTruthy();
  });

  it("leaves nothing to recover once the queue has ended or its list was closed", async () => {
    shell.fake.respond("upload_song_batch", (args) => [{ path: (args.paths as string[])[0], success: args.paths !== null, file_no: 3, error: "" }]);
    const probe = await renderWithApp(<TransmissionPage />);
    await act(() => probe.queue.pickFiles(["C:\\Music\\a.mp3"], 0));
    cleanup();
    await renderWithApp(<TransmissionPage />);
    expect(screen.getByText("暂无传输任务")).toBeTruthy();
  });
});

import { act, fireEvent, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { renderWithApp } from "../testing/renderWithApp";
import { DropOverlay } from "./DropOverlay";
import { UploadPage } from "./UploadPage";

const shell = useFakeShell();

const unit = (memUnit: number, present: boolean) => ({
  mem_unit: memUnit,
  present,
  size: present ? 1 << 26 : 0,
  used: 0,
  free: present ? 1 << 26 : 0,
  size_formatted: present ? "64.0 MB" : "0 B",
});

type SdAnswer = "present" | "absent" | "fails" | "unread";

function answerStorage(sd: SdAnswer) {
  shell.fake.respond("get_storage", (args) => {
    if (args.memUnit === 0) return unit(0, true);
    if (sd === "fails") throw "内存单元 1 不存在（SD 卡未插入？）";
    return unit(1, sd === "present");
  });
}

describe("the SD card as an upload target", () => {
  it.each<[SdAnswer, boolean]>([
    ["present", false],
    ["absent", true],
    ["fails", true],
    ["unread", false],
  ])("card %s: the choice is disabled %s", async (sd, disabled) => {
    answerStorage(sd);
    const probe = await renderWithApp(<UploadPage />);
    if (sd !== "unread") await act(() => probe.app.refreshStorage());
    const button = screen.getByText("SD 卡") as HTMLButtonElement;
    expect(button.disabled).toBe(disabled);
    expect(button.getAttribute("title")).toBe(disabled ? "SD 卡未插入" : null);
  });

  it("falls back to the internal memory when the chosen card goes away", async () => {
    answerStorage("present");
    shell.fake.respond("expand_paths", (args) => args.paths as string[]);
    shell.fake.respond("upload_song_batch", () => [{ path: "/a.mp3", success: true, file_no: 1, error: "" }]);
    const probe = await renderWithApp(<UploadPage />);
    await act(() => probe.app.refreshStorage());
    fireEvent.click(screen.getByText("SD 卡"));
    expect(screen.getByText("SD 卡").getAttribute("aria-pressed")).toBe("true");
    answerStorage("absent");
    await act(() => probe.app.refreshStorage());
    expect(screen.getByText("内置").getAttribute("aria-pressed")).toBe("true");
    await act(() => probe.queue.pickFiles(["/a.mp3"], 0));
    expect(shell.callsOf("upload_song_batch")[0]).toMatchObject({ memUnit: 0 });
  });

  it("disables the drop dialog's SD card too", async () => {
    answerStorage("absent");
    shell.fake.respond("is_connected", () => true);
    shell.fake.respond("expand_paths", () => ["/m/1.mp3"]);
    const probe = await renderWithApp(<DropOverlay />);
    await act(() => probe.app.refreshStorage());
    act(() => shell.fake.fireDragDrop({ type: "drop", paths: ["/m"], position: { x: 1, y: 1 } }));
    await screen.findByText("将上传 1 个 MP3 文件到：");
    const card = screen.getByText("SD 卡").closest("button")!;
    expect(card.disabled).toBe(true);
    expect(card.getAttribute("title")).toBe("SD 卡未插入");
    expect(screen.getByText("内部存储").closest("button")!.disabled).toBe(false);
  });
});

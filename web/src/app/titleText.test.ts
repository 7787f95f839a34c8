import { describe, expect, it } from "vitest";
import { titleText, type TitleInput } from "./titleText";
import { isTransferRunning as transferRuns, type UploadStatus } from "../screens/upload/queueModel";

const base: TitleInput = { connected: true, model: "s-series", transferring: false, route: "songs", version: "0.1.0" };

describe("title bar text", () => {
  it.each<[string, Partial<TitleInput>, string]>([
    ["an S-Series player on the songs page", {}, "[Rio S50] 歌曲 Vexan Ver 0.1.0"],
    ["an S30S", { model: "s30s" }, "[Rio S30S] 歌曲 Vexan Ver 0.1.0"],
    ["another model", { model: "karma" }, "[Rio] 歌曲 Vexan Ver 0.1.0"],
    ["a running transfer", { route: "transmission", transferring: true }, "[Rio S50] [正在传输] 传输 Vexan Ver 0.1.0"],
    ["no page", { route: null }, "[Rio S50] 首页 Vexan Ver 0.1.0"],
    ["the connect screen", { connected: false, route: null }, "首页 Vexan Ver 0.1.0"],
    ["an unread version", { version: null }, "[Rio S50] 歌曲 Vexan"],
  ])("%s", (_, change, text) => {
    expect(titleText({ ...base, ...change })).toBe(text);
  });
});

describe("transfer runs", () => {
  const items = (...statuses: UploadStatus[]) => statuses.map((status) => ({ status }));
  it.each<[boolean, { status: UploadStatus }[] | undefined, boolean]>([
    [false, items("uploading"), false],
    [true, items(), false],
    [true, items("done", "failed"), false],
    [true, items("done", "uploading", "pending"), true],
    [true, items("pending"), true],
    [true, undefined, true],
  ])("uploading %j with %j: %j", (uploading, list, runs) => {
    expect(transferRuns(uploading, list)).toBe(runs);
  });
});

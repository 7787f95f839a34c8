import { describe, expect, it } from "vitest";
import { song } from "../testing/fixtures";
import type { UploadItem } from "./queueModel";
import { checkedItem, listingHolds, loadSavedQueue, QUEUE_SESSION_KEY, restoredItems, saveQueue } from "./queueSession";

const item = (name: string, total: number): UploadItem => ({ name, transferred: 0, total, status: "checking" });
const LONG = `${"很长的歌名".repeat(5)}.mp3`; // 75 bytes of name: "D:\" and it do not fit 64

describe("the song an upload writes", () => {
  it.each([
    ["the same name and size", [song(1, "", { name: "D:\\a.mp3", size: 500 })], item("a.mp3", 500), true],
    ["another size", [song(1, "", { name: "D:\\a.mp3", size: 499 })], item("a.mp3", 500), false],
    ["no size known yet", [song(1, "", { name: "D:\\a.mp3", size: 499 })], item("a.mp3", 0), true],
    ["another name", [song(1, "", { name: "D:\\b.mp3", size: 500 })], item("a.mp3", 500), false],
    ["a name the record cut", [song(1, "", { name: `D:\\${LONG}`.slice(0, 22), size: 9 })], item(LONG, 9), true],
    ["a short name is not cut", [song(1, "", { name: "D:\\a", size: 9 })], item("a.mp3", 9), false],
    ["an empty unit", [], item("a.mp3", 500), false],
  ])("%s", (_case, songs, uploaded, holds) => {
    expect(listingHolds(songs, uploaded)).toBe(holds);
    expect(checkedItem(uploaded, songs).status).toBe(holds ? "done" : "interrupted");
  });
});

describe("the kept list", () => {
  it("reads back what was kept, and nothing from a record it cannot read", () => {
    saveQueue({ memUnit: 1, items: [{ path: "/m/a.mp3", name: "a.mp3", transferred: 5, total: 9, status: "uploading" }] });
    expect(loadSavedQueue()).toEqual({ memUnit: 1, items: [{ path: "/m/a.mp3", name: "a.mp3", transferred: 5, total: 9, status: "uploading" }] });
    for (const text of ["{", "[]", '{"memUnit":0,"items":[{"status":"lost","path":"/a"}]}', '{"memUnit":"0","items":[]}']) {
      sessionStorage.setItem(QUEUE_SESSION_KEY, text);
      expect(loadSavedQueue()).toBeNull();
    }
    saveQueue(null);
    expect(sessionStorage.getItem(QUEUE_SESSION_KEY)).toBeNull();
  });

  it("brings back only a list that was not finished", () => {
    const ended = { memUnit: 0, items: [{ path: "/a", name: "a", transferred: 1, total: 1, status: "done" as const }] };
    expect(restoredItems(ended)).toBeNull();
    expect(restoredItems({ memUnit: 0, items: [...ended.items, { path: "/b", name: "b", transferred: 0, total: 0, status: "pending" }] })).toEqual([
      { name: "a", transferred: 1, total: 1, status: "done" },
      { name: "b", transferred: 0, total: 0, status: "interrupted", error: "未发送" },
    ]);
  });
});

import { afterEach, beforeEach, describe, expect, expectTypeOf, it } from "vitest";
import { callCommand, sendCall, setDemoMode } from "./commandBridge";
import type { AnswerOf } from "../native/commands";
import type { SongEntry, StorageInfo } from "../native/records";
import { installFakeNative, removeFakeNative, type FakeNative } from "../native/fakeNative";
import { NO_NATIVE_TEXT } from "../native";
import { badAnswerText } from "../native/answers";

describe("command bridge", () => {
  let fake: FakeNative;
  beforeEach(() => {
    fake = installFakeNative();
  });
  afterEach(() => {
    setDemoMode(false);
    removeFakeNative();
  });

  it("passes the name and the arguments unchanged and answers the command's value", async () => {
    const entry = (memUnit: unknown) => ({ file_no: 1, size: 2, time: 3, name: "D:\\a.mp3", title: "a", artist: "", album: "", bit_rate: 16384, mem_unit: memUnit });
    fake.respond("list_songs", (args) => [entry(args.memUnit)]);
    const args = { memUnit: 1, extra: "x" };
    await expect(callCommand("list_songs", args)).resolves.toEqual([entry(1)]);
    expect(fake.calls).toEqual([{ cmd: "list_songs", args: { memUnit: 1, extra: "x" } }]);
  });

  it("fails with a clear text when a record's answer is not one", async () => {
    fake.respond("get_storage", () => "64 MB");
    await expect(callCommand("get_storage", { memUnit: 0 })).rejects.toBe(badAnswerText("get_storage"));
  });

  it("sends a command without arguments with an empty object", async () => {
    await callCommand("is_connected");
    expect(fake.calls).toEqual([{ cmd: "is_connected", args: {} }]);
  });

  it("fails with the command's error text", async () => {
    fake.respond("get_storage", () => {
      throw "设备未连接";
    });
    await expect(callCommand("get_storage", { memUnit: 0 })).rejects.toBe("设备未连接");
  });

  it("answers from the demo responder in demo mode and never reaches the back-end", async () => {
    setDemoMode(true);
    await expect(callCommand("is_connected")).resolves.toBe(true);
    await expect(callCommand("close_device")).resolves.toBeNull();
    expect(await callCommand("list_songs", { memUnit: 0 })).toHaveLength(20);
    expect(fake.calls).toEqual([]);
  });

  it("fails with a clear text outside the program", async () => {
    removeFakeNative();
    await expect(callCommand("is_connected")).rejects.toBe(NO_NATIVE_TEXT);
  });

  it("still answers in demo mode outside the program", async () => {
    removeFakeNative();
    setDemoMode(true);
    await expect(callCommand("get_webdav_status")).resolves.toEqual({ type: "stopped" });
  });

  it("sends a call chosen at run time as written", async () => {
    await sendCall({ name: "batch_strip_songs", args: { items: [], customWords: ["原唱"] } });
    expect(fake.calls).toEqual([{ cmd: "batch_strip_songs", args: { items: [], customWords: ["原唱"] } }]);
  });

  // Checked by the type check of the build: each line below must fail to compile.
  it("does not compile a misspelt command or a wrong argument", () => {
    const neverRun = () => {
      // @ts-expect-error: no such command
      void callCommand("list_song", { memUnit: 0 });
      // @ts-expect-error: the key is "memUnit"
      void callCommand("list_songs", { memunit: 0 });
      // @ts-expect-error: a memory unit is a number
      void callCommand("get_storage", { memUnit: "0" });
      // @ts-expect-error: "fileNo" is missing
      void callCommand("delete_song", { memUnit: 0 });
      // @ts-expect-error: the arguments are required
      void callCommand("rename_song");
      // @ts-expect-error: a command without arguments takes none
      void callCommand("is_connected", { memUnit: 0 });
      // @ts-expect-error: "transferring" is a pair or null
      void callCommand("update_tray_tooltip", { connected: true, transferring: [1] });
      // @ts-expect-error: the arguments belong to another command
      void sendCall({ name: "batch_slug_all_songs", args: { items: [] } });
    };
    expect(neverRun).toBeTypeOf("function");
    expectTypeOf<AnswerOf<"list_songs">>().toEqualTypeOf<SongEntry[]>();
    expectTypeOf<AnswerOf<"get_storage">>().toEqualTypeOf<StorageInfo>();
    expectTypeOf<AnswerOf<"is_connected">>().toEqualTypeOf<boolean>();
  });
});

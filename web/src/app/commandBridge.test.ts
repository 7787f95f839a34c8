import { afterEach, beforeEach, describe, expect, it } from "vitest";
import { callCommand, setDemoMode } from "./commandBridge";
import { installFakeNative, removeFakeNative, type FakeNative } from "../native/fakeNative";
import { NO_NATIVE_TEXT } from "../native";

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
    fake.respond("list_songs", (args) => [{ file_no: 1, mem_unit: args.memUnit }]);
    await expect(callCommand("list_songs", { memUnit: 1, extra: "x" })).resolves.toEqual([{ file_no: 1, mem_unit: 1 }]);
    expect(fake.calls).toEqual([{ cmd: "list_songs", args: { memUnit: 1, extra: "x" } }]);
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
    expect(await callCommand<unknown[]>("list_songs", { memUnit: 0 })).toHaveLength(20);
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
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { NO_NATIVE_TEXT, appWindow, dragDrop, getAppVersion, listen, loadDialog } from ".";
import { installFakeNative, removeFakeNative } from "./fakeNative";

afterEach(removeFakeNative);

describe("the shell interface outside the program", () => {
  it.each([
    ["isMaximized", () => appWindow.isMaximized()],
    ["minimize", () => appWindow.minimize()],
    ["toggleMaximize", () => appWindow.toggleMaximize()],
    ["close", () => appWindow.close()],
    ["destroy", () => appWindow.destroy()],
    ["startDragging", () => appWindow.startDragging()],
    ["version", () => getAppVersion()],
    ["open dialog", () => loadDialog().then((dialog) => dialog.open({ multiple: true }))],
    ["message dialog", () => loadDialog().then((dialog) => dialog.message("x"))],
  ])("%s fails with a clear text", async (_, call) => {
    await expect(call()).rejects.toBe(NO_NATIVE_TEXT);
  });

  it("event registrations do nothing and can be undone", () => {
    const handler = vi.fn();
    for (const unlisten of [listen("upload-progress", handler), appWindow.onResized(handler), appWindow.onCloseRequested(handler), dragDrop.onDragDropEvent(handler)]) {
      expect(() => unlisten()).not.toThrow();
    }
    expect(handler).not.toHaveBeenCalled();
  });
});

describe("the shell interface inside the program", () => {
  it("reaches the window, events, the dialogs and the version", async () => {
    const fake = installFakeNative();
    await appWindow.minimize();
    await appWindow.toggleMaximize();
    expect(await appWindow.isMaximized()).toBe(true);
    expect(fake.windowCalls).toEqual(["minimize", "toggleMaximize", "isMaximized"]);

    const progress = vi.fn();
    const unlisten = listen("upload-progress", progress);
    fake.emit("upload-progress", { transferred: 1, total: 2 });
    unlisten();
    fake.emit("upload-progress", { transferred: 2, total: 2 });
    expect(progress).toHaveBeenCalledTimes(1);
    expect(progress).toHaveBeenCalledWith({ transferred: 1, total: 2 });

    await expect(getAppVersion()).resolves.toBe("0.1.0");
    await expect(loadDialog().then((dialog) => dialog.open({ directory: true }))).resolves.toBeNull();
  });
});

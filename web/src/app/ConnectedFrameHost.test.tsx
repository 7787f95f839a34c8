import { act, fireEvent, render, screen, waitFor } from "@testing-library/react";
import { describe, expect, it, vi } from "vitest";
import { useAppProbe, type AppProbeValue } from "../screens/testing/appProbe";
import { useFakeShell } from "../screens/testing/fakeShell";
import { AppProvider } from "./AppContext";
import { ConnectedFrameHost } from "./ConnectedFrameHost";

describe("a connected frame whose script fails to load", () => {
  const shell = useFakeShell();

  it("says so over the frame's bars and loads it again on 重试", async () => {
    const standIn = { ConnectedFrame: ({ uploading }: { uploading: boolean }) => <div>frame {String(uploading)}</div> };
    const load = vi
      .fn<() => Promise<typeof standIn>>()
      .mockRejectedValueOnce(new Error("Importing a module script failed."))
      .mockResolvedValue(standIn);
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    render(
      <AppProvider>
        <ConnectedFrameHost uploading={false} load={load} />
      </AppProvider>,
    );
    expect(await screen.findByText("界面加载失败")).toBeTruthy();
    expect(screen.getByText("Importing a module script failed.")).toBeTruthy();
    expect(document.querySelector(".top-bar.loading")).not.toBeNull();
    fireEvent.click(screen.getByText("重试"));
    expect(await screen.findByText("frame false")).toBeTruthy();
    expect(load).toHaveBeenCalledTimes(2);
    quiet.mockRestore();
  });

  it("offers the way out: back to the connect screen, or closing the program", async () => {
    const quiet = vi.spyOn(console, "error").mockImplementation(() => {});
    const load = () => Promise.reject(new Error("Importing a module script failed."));
    const probe: { app?: AppProbeValue } = {};
    function Spy() {
      probe.app = useAppProbe();
      return null;
    }
    render(
      <AppProvider>
        <ConnectedFrameHost uploading={false} load={load} />
        <Spy />
      </AppProvider>,
    );
    await screen.findByText("界面加载失败");
    act(() => probe.app!.enterConnected());
    fireEvent.click(screen.getByText("关闭程序"));
    await waitFor(() => expect(shell.fake.windowCalls).toContain("close"));
    fireEvent.click(screen.getByText("断开并返回"));
    await waitFor(() => expect(probe.app!.connected).toBe(false));
    expect(shell.callsOf("close_device")).toEqual([{}]);
    quiet.mockRestore();
  });
});

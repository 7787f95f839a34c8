import { act, render, screen } from "@testing-library/react";
import { afterEach, describe, expect, it, vi } from "vitest";
import { AppProvider } from "../../app/AppContext";
import { useFakeShell } from "../testing/fakeShell";
import { resetMobileAutoConnectForTests } from "./MobileAutoConnect";
import { ConnectScreen } from "./ConnectScreen";

const shell = useFakeShell();

afterEach(() => {
  vi.useRealTimers();
  vi.restoreAllMocks();
  resetMobileAutoConnectForTests();
});

async function advance(ms: number) {
  await act(async () => {
    await vi.advanceTimersByTimeAsync(ms);
  });
}

describe("mobile automatic connection", () => {
  it("tries 500 ms after showing, then every 500 ms, and every 2000 ms after four failures", async () => {
    vi.useFakeTimers({ toFake: ["setTimeout", "clearTimeout", "setInterval", "clearInterval"] });
    vi.spyOn(navigator, "userAgent", "get").mockReturnValue("Mozilla/5.0 (iPhone; CPU iPhone OS 17_0)");
    let attempts = 0;
    shell.fake.respond("open_device", () => {
      attempts += 1;
      if (attempts <= 5) throw "no Rio S-Series device found";
      return { connected: true, model: "Rio S-Series" };
    });
    render(
      <AppProvider>
        <ConnectScreen />
      </AppProvider>,
    );
    await advance(0);
    expect(screen.getByText("正在检测设备…")).toBeTruthy();
    await advance(499);
    expect(attempts).toBe(0);
    await advance(1);
    expect(attempts).toBe(1);
    await advance(500 * 3); // failures 1 to 3 wait 500 ms each
    expect(attempts).toBe(4);
    await advance(1999); // the fourth failure waits 2000 ms
    expect(attempts).toBe(4);
    await advance(1);
    expect(attempts).toBe(5);
    await advance(2000);
    expect(attempts).toBe(6);
    await advance(10_000);
    expect(attempts).toBe(6); // connected: the loop ends
  });
});

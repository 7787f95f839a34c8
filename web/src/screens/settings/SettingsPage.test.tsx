import { fireEvent, screen } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { SETTINGS_KEY } from "../../app/settings";
import { useFakeShell } from "../testing/fakeShell";
import { AboutPage, versionText } from "../about/AboutPage";
import { renderWithApp, settle } from "../testing/renderWithApp";
import { SettingsPage } from "./SettingsPage";

useFakeShell();

const toggle = (label: string) => screen.getByLabelText(label) as HTMLButtonElement;
const stored = () => JSON.parse(localStorage.getItem(SETTINGS_KEY) ?? "null");

describe("settings page", () => {
  it("keeps the strip rules disabled while stripping is off", async () => {
    await renderWithApp(<SettingsPage />);
    expect(toggle("去除括号内容").disabled).toBe(true);
    fireEvent.click(toggle("去除括号内容"));
    expect(toggle("去除括号内容").getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(toggle("上传时应用去词"));
    expect(toggle("去除括号内容").disabled).toBe(false);
    fireEvent.click(toggle("去除括号内容"));
    expect(toggle("去除括号内容").getAttribute("aria-pressed")).toBe("false");
  });

  it("saves the working copy and marks it saved for a while", async () => {
    const probe = await renderWithApp(<SettingsPage />);
    fireEvent.click(toggle("上传时应用 Slug（中文转拼音）"));
    expect(stored()).toBeNull();
    fireEvent.click(screen.getByText("保存设置"));
    expect(stored()).toMatchObject({ upload_apply_slug: true, strip_quotes: true });
    expect(probe.app.notice).toBe("设置已保存");
    expect(screen.getByText("已保存")).toBeTruthy();
    fireEvent.click(toggle("上传时应用去词"));
    expect(screen.getByText("保存设置")).toBeTruthy();
  });

  it("resets to the defaults without saving", async () => {
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ upload_apply_slug: true, custom_stop_words: "原唱" }));
    const probe = await renderWithApp(<SettingsPage />);
    expect(toggle("上传时应用 Slug（中文转拼音）").getAttribute("aria-pressed")).toBe("true");
    fireEvent.click(screen.getByText("重置为默认"));
    expect(toggle("上传时应用 Slug（中文转拼音）").getAttribute("aria-pressed")).toBe("false");
    expect(probe.app.settings.upload_apply_slug).toBe(true);
    expect(stored().upload_apply_slug).toBe(true);
  });

  it("edits the custom words", async () => {
    const probe = await renderWithApp(<SettingsPage />);
    fireEvent.click(toggle("上传时应用去词"));
    fireEvent.change(screen.getByPlaceholderText(/例如/), { target: { value: "原唱\n\n 完整版 " } });
    fireEvent.click(screen.getByText("保存设置"));
    expect(probe.app.settings.custom_stop_words).toBe("原唱\n\n 完整版 ");
  });
});

describe("about page", () => {
  it.each([
    [undefined, "…"],
    [null, "未知"],
    ["0.1.0", "0.1.0"],
  ])("version %j reads %s", (version, text) => {
    expect(versionText(version)).toBe(text);
  });

  it("shows the shell's version", async () => {
    await renderWithApp(<AboutPage />);
    await settle();
    expect(screen.getByText("v0.1.0")).toBeTruthy();
    expect(screen.getByText("Rio Receiver USB 逆向实现")).toBeTruthy();
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { DEFAULT_SETTINGS, SETTINGS_KEY, loadSettings, mergeSettings, storeSettings, storedStopWords, textOpts } from "./settings";

afterEach(() => {
  localStorage.clear();
  vi.restoreAllMocks();
});

describe("settings", () => {
  it.each<[string, string | null, object]>([
    ["no record", null, DEFAULT_SETTINGS],
    ["one stored field", '{"upload_apply_slug":true}', { ...DEFAULT_SETTINGS, upload_apply_slug: true }],
    ["text that is not JSON", "{not json", DEFAULT_SETTINGS],
    ["a JSON value that is not a record", "[1,2]", DEFAULT_SETTINGS],
    ["null", "null", DEFAULT_SETTINGS],
    ["a field of the wrong type", '{"strip_quotes":"no","custom_stop_words":"原唱"}', { ...DEFAULT_SETTINGS, custom_stop_words: "原唱" }],
    ["unknown fields", '{"theme":"dark"}', DEFAULT_SETTINGS],
  ])("loads %s", (_, stored, expected) => {
    if (stored !== null) localStorage.setItem(SETTINGS_KEY, stored);
    expect(loadSettings()).toEqual(expected);
  });

  it("stores the record as JSON under its key and reads it back", () => {
    const settings = { ...DEFAULT_SETTINGS, upload_apply_strip: true, custom_stop_words: "现场版" };
    storeSettings(settings);
    expect(JSON.parse(localStorage.getItem(SETTINGS_KEY)!)).toEqual(settings);
    expect(loadSettings()).toEqual(settings);
  });

  it("ignores a failing write", () => {
    vi.spyOn(Storage.prototype, "setItem").mockImplementation(() => {
      throw new Error("QuotaExceededError");
    });
    expect(() => storeSettings({ ...DEFAULT_SETTINGS })).not.toThrow();
  });

  it("maps the settings to the upload title options", () => {
    const settings = mergeSettings({
      upload_apply_slug: true,
      upload_apply_strip: false,
      strip_parentheses: false,
      strip_quotes: true,
      strip_quality_tags: false,
      custom_stop_words: "原唱\n\n  完整版  \r\n",
    });
    expect(textOpts(settings)).toEqual({
      applySlug: true,
      applyStrip: false,
      stripParentheses: false,
      stripQuotes: true,
      stripQualityTags: false,
      customStopWords: ["原唱", "完整版"],
    });
  });

  it("reads the custom words from the stored record, not from unsaved edits", () => {
    expect(storedStopWords()).toEqual([]);
    localStorage.setItem(SETTINGS_KEY, JSON.stringify({ custom_stop_words: " 原唱 \n现场版" }));
    expect(storedStopWords()).toEqual(["原唱", "现场版"]);
  });
});

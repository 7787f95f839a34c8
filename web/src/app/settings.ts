// The page's own settings, kept in local storage, and the title options they give every upload.

import { isFields } from "../native/decode";
import type { UploadTextOptions } from "../native/records";

export type { UploadTextOptions } from "../native/records";

export interface UiSettings {
  upload_apply_slug: boolean;
  upload_apply_strip: boolean;
  strip_parentheses: boolean;
  strip_quotes: boolean;
  strip_quality_tags: boolean;
  custom_stop_words: string;
}


export const SETTINGS_KEY = "vexan.settings";

export const DEFAULT_SETTINGS: Readonly<UiSettings> = Object.freeze({
  upload_apply_slug: false,
  upload_apply_strip: false,
  strip_parentheses: true,
  strip_quotes: true,
  strip_quality_tags: true,
  custom_stop_words: "",
});

// Stored fields win over the defaults, but only when they have the default's type: a record
// written by hand or by an older page must not put a string where a switch expects a bool.
export function mergeSettings(stored: unknown): UiSettings {
  const merged: Record<string, unknown> = { ...DEFAULT_SETTINGS };
  if (isFields(stored)) {
    for (const key of Object.keys(DEFAULT_SETTINGS) as (keyof UiSettings)[]) {
      if (typeof stored[key] === typeof DEFAULT_SETTINGS[key]) merged[key] = stored[key];
    }
  }
  // Every field has its default's type.
  return merged as unknown as UiSettings;
}

function storage(): Storage | null {
  try {
    return typeof localStorage === "undefined" ? null : localStorage;
  } catch {
    return null;
  }
}

// The stored settings over the defaults; no record or an unreadable one gives the defaults.
export function loadSettings(): UiSettings {
  try {
    const text = storage()?.getItem(SETTINGS_KEY);
    return text == null ? { ...DEFAULT_SETTINGS } : mergeSettings(JSON.parse(text));
  } catch {
    return { ...DEFAULT_SETTINGS };
  }
}

// Writes the record; a failing write (storage full or disabled) is ignored.
export function storeSettings(settings: UiSettings): void {
  try {
    storage()?.setItem(SETTINGS_KEY, JSON.stringify(settings));
  } catch {
    // The settings still hold for this run of the page.
  }
}

// One word per line, each trimmed, empty lines dropped.
export function stopWordList(text: string): string[] {
  return text
    .split(/\r\n|\r|\n/)
    .map((line) => line.trim())
    .filter((line) => line.length > 0);
}

export function textOpts(settings: UiSettings): UploadTextOptions {
  return {
    applySlug: settings.upload_apply_slug,
    applyStrip: settings.upload_apply_strip,
    stripParentheses: settings.strip_parentheses,
    stripQuotes: settings.strip_quotes,
    stripQualityTags: settings.strip_quality_tags,
    customStopWords: stopWordList(settings.custom_stop_words),
  };
}

// The custom words as the stored record holds them at this moment (unsaved edits do not count).
export function storedStopWords(): string[] {
  return stopWordList(loadSettings().custom_stop_words);
}

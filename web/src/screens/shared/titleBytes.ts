// The player keeps a title in a field of 64 bytes of UTF-8; the back end stores the longest
// beginning of a longer title that fits and ends on a whole character.

export const TITLE_MAX_BYTES = 64;

const encoder = new TextEncoder();

export function utf8Length(text: string): number {
  return encoder.encode(text).length;
}

// The part of `text` that the player will keep.
export function keptTitle(text: string, maxBytes = TITLE_MAX_BYTES): string {
  let used = 0;
  let kept = "";
  for (const character of text) {
    used += utf8Length(character);
    if (used > maxBytes) break;
    kept += character;
  }
  return kept;
}

export interface TitleBytesView {
  counter: string;
  over: boolean;
  kept: string; // the stored part, equal to the text when it fits
}

export function titleBytesView(text: string): TitleBytesView {
  const used = utf8Length(text);
  return { counter: `${used} / ${TITLE_MAX_BYTES} 字节`, over: used > TITLE_MAX_BYTES, kept: keptTitle(text) };
}

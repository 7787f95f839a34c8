// The keyboard's focus frame must show on whatever a control is drawn on. The frame's colours
// are read from the style sheet; each place a focused control may sit needs one of them at a
// contrast of at least 3 : 1 (what a control's outline needs to be seen).

import { describe, expect, it } from "vitest";
import base from "./base.css?raw";
import tokens from "./tokens.css?raw";

const token = (name: string): string => {
  const found = new RegExp(`${name}:\\s*(#[0-9a-fA-F]{6})\\s*;`).exec(tokens);
  if (!found) throw new Error(`no colour token ${name}`);
  return found[1];
};
const colour = (value: string): string => (value.startsWith("var(") ? token(value.slice(4, -1)) : value);

function luminance(hex: string): number {
  const [r, g, b] = [1, 3, 5].map((at) => {
    const c = parseInt(hex.slice(at, at + 2), 16) / 255;
    return c <= 0.03928 ? c / 12.92 : ((c + 0.055) / 1.055) ** 2.4;
  });
  return 0.2126 * r + 0.7152 * g + 0.0722 * b;
}

function contrast(a: string, b: string): number {
  const [light, dark] = [luminance(a), luminance(b)].sort((x, y) => y - x);
  return (light + 0.05) / (dark + 0.05);
}

// The colours of the rule that frames a focused button.
function ringColours(): string[] {
  const rule = /button:focus-visible[^{]*\{([^}]*)\}/.exec(base);
  if (!rule) throw new Error("no focus rule for buttons");
  const colours = [...rule[1].matchAll(/(?:outline|box-shadow)\s*:[^;]*?(var\(--[\w-]+\)|#[0-9a-fA-F]{6})\s*;/g)].map((match) => colour(match[1]));
  expect(colours.length).toBeGreaterThan(0);
  return colours;
}

describe("the focus frame", () => {
  it.each([
    ["a primary button", "var(--rio-blue)"],
    ["a primary button under the pointer", "var(--rio-blue-dark)"],
    ["a danger button", "var(--error)"],
    ["a danger button under the pointer", "var(--accent)"],
    ["a toolbar button", "var(--bg-subtle)"],
    ["a toolbar button under the pointer", "var(--rio-blue-subtle)"],
    ["a button on a card or dialog", "var(--bg-secondary)"],
    ["a title-bar button", "var(--rio-blue)"],
    ["the title bar's close under the pointer", "#e81123"],
    ["the notice's ×", "var(--text)"],
    ["the danger dialog's ×", "var(--error)"],
    ["a menu entry under the pointer", "var(--rio-blue-hover)"],
    ["a danger button's soft tint", "var(--accent-soft)"],
  ])("shows on %s", (_where, background) => {
    const best = Math.max(...ringColours().map((ring) => contrast(ring, colour(background))));
    expect(best).toBeGreaterThanOrEqual(3);
  });
});

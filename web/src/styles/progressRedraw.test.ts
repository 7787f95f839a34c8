// A progress figure that changes a few times a second must redraw its own box only: the window
// draws on the CPU, where a change that reaches the list pane's layout repaints the whole pane.

import { describe, expect, it } from "vitest";
import connect from "./connect.css?raw";
import content from "./content.css?raw";
import frame from "./frame.css?raw";

function rule(selector: string, sheet = content): string {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const found = new RegExp(`(?:^|\\n)${escaped}\\s*\\{([^}]*)\\}`).exec(sheet);
  if (!found) throw new Error(`no rule for ${selector}`);
  return found[1];
}

describe("the listing progress", () => {
  it("is laid out and painted within a box of its own size", () => {
    const body = rule(".listing-progress");
    expect(body).toMatch(/contain:\s*strict\s*;/);
    // Size containment needs the box's own size, or it would collapse.
    expect(body).toMatch(/\bwidth:\s*\d+px\s*;/);
    expect(body).toMatch(/\bheight:\s*\d+px\s*;/);
  });

  it("moves a streaming bar without the width transition", () => {
    expect(rule(".progress-fill.streaming")).toMatch(/transition:\s*none\s*;/);
  });
});

// Sized from its content, a box that fills the rest of its column is laid out twice for any change
// inside it, and repainted whole: the transmission page redrew the whole page for each figure.
describe("the boxes that fill a column", () => {
  it.each([
    [".connect-scene", connect],
    [".connect-host", frame],
    [".content-area", frame],
    [".page-view", frame],
    [".pane", content],
    [".table-scroll", content],
  ])("%s starts from no height of its own", (selector, sheet) => {
    expect(rule(selector, sheet)).toMatch(/\bflex:\s*1 1 0\s*;/);
  });
});

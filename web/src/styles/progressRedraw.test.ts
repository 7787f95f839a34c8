// A progress figure that changes ten times a second must redraw its own box only: the window
// draws on the CPU, where a change that reaches the list pane's layout repaints the whole pane.

import { describe, expect, it } from "vitest";
import content from "./content.css?raw";

function rule(selector: string): string {
  const escaped = selector.replace(/[.*+?^${}()|[\]\\]/g, "\\$&");
  const found = new RegExp(`(?:^|\\n)${escaped}\\s*\\{([^}]*)\\}`).exec(content);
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

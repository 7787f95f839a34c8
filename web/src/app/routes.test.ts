import { afterEach, describe, expect, it } from "vitest";
import { applyRoute, routeLabel, routeNameOf, routeOf } from "./routes";

describe("routes", () => {
  it.each([
    ["#/settings", "settings", "settings"],
    ["#settings", "settings", "settings"],
    ["#/device-info", "device-info", "device-info"],
    ["#/songs/extra", "songs", "songs"],
    ["#/unknown", "unknown", null],
    ["#/upload-transfer", "upload-transfer", null],
    ["#/", null, null],
    ["", null, null],
    ["#//songs", null, null],
  ])("hash %j names %j and counts as %j", (hash, name, route) => {
    expect(routeNameOf(hash)).toBe(name);
    expect(routeOf(hash)).toBe(route);
  });

  it.each([
    ["songs", "歌曲"],
    ["device-info", "设备"],
    ["transmission", "传输"],
    ["about", "关于"],
    [null, "首页"],
    ["upload-transfer", "首页"],
  ])("label of %j is %s", (route, label) => {
    expect(routeLabel(route)).toBe(label);
  });

  describe("navigation", () => {
    afterEach(() => window.history.replaceState(null, "", "/"));

    it("sets the hash to a slash and the name", () => {
      applyRoute("playlists");
      expect(window.location.hash).toBe("#/playlists");
    });

    it("navigating to none leaves no '#' in the address and adds no history entry", () => {
      applyRoute("songs");
      const length = window.history.length;
      applyRoute(null);
      expect(window.location.href).not.toContain("#");
      expect(window.history.length).toBe(length);
    });
  });
});

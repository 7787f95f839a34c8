import { act, fireEvent, screen, waitFor } from "@testing-library/react";
import { describe, expect, it } from "vitest";
import { useFakeShell } from "../testing/fakeShell";
import { song } from "../testing/fixtures";
import { renderWithApp, settle } from "../testing/renderWithApp";
import type { SongDetail } from "../shared/types";
import { DetailDialog } from "./DetailDialog";
import { PlayerBar } from "./PlayerBar";

const shell = useFakeShell();

describe("player bar", () => {
  it("polls the playback state and drives the audio commands", async () => {
    shell.fake.respond("get_playback_state", () => ({ is_playing: true, position: 65.7, duration: 185, is_loading: false }));
    const probe = await renderWithApp(<PlayerBar />);
    await act(() => probe.app.playSong(song(3, "夜曲", { mem_unit: 1 })));
    expect(shell.callsOf("play_song")).toEqual([{ fileNo: 3, memUnit: 1 }]);
    await settle(600);
    expect(screen.getByText("1:05")).toBeTruthy();
    expect(screen.getByText("3:05")).toBeTruthy();
    expect(screen.getByText("歌手 · SD 卡")).toBeTruthy();
    fireEvent.click(screen.getByTitle("暂停"));
    expect(shell.callsOf("pause_audio")).toHaveLength(1);
    fireEvent.click(screen.getByTitle("关闭"));
    expect(shell.callsOf("stop_audio")).toHaveLength(1);
    expect(probe.app.playingSong).toBeNull();
  });

  it("hides the bar when playing fails", async () => {
    shell.fake.respond("play_song", () => {
      throw "音频线程已关闭";
    });
    const probe = await renderWithApp(<PlayerBar />);
    await act(() => probe.app.playSong(song(1, "晴天")));
    expect(probe.app.notice).toBe("播放失败：音频线程已关闭");
    expect(document.querySelector(".player-bar")).toBeNull();
  });
});

describe("detail dialog", () => {
  const detail = (technical: SongDetail["technical"], mod_date: number): SongDetail => ({
    basic: song(7, ""),
    technical,
    id3: { title: "", artist: "歌手", album: "", year: "", genre: "", track: "", composer: "" },
    cover_art: null,
    mod_date,
  });

  it("shows the tag, technical and file sections", async () => {
    shell.fake.respond("get_song_detail", () => detail({ duration: 185, sample_rate: 44100, bit_rate: 128, layer: 3, channels: 1 }, 0));
    const probe = await renderWithApp(<DetailDialog />);
    act(() => probe.app.showDetail(song(7, "", { mem_unit: 1 })));
    expect(screen.getByText("加载中…")).toBeTruthy();
    await screen.findByText("44100 Hz");
    expect(shell.callsOf("get_song_detail")).toEqual([{ fileNo: 7, memUnit: 1 }]);
    expect(screen.getByText("track7")).toBeTruthy(); // the display title stands in for an empty tag title
    expect(screen.getByText("无封面")).toBeTruthy();
    expect(screen.getByText("单声道")).toBeTruthy();
    expect(screen.getByText("Layer 3")).toBeTruthy();
    expect(screen.getByText("128 kbps")).toBeTruthy();
    expect(screen.getByText("SD 卡")).toBeTruthy();
    expect(screen.getAllByText("—").length).toBeGreaterThanOrEqual(6); // empty tags and no date
    fireEvent.click(screen.getByText("关闭"));
    expect(probe.app.detailSong).toBeNull();
  });

  it("leaves out the technical section without frames and shows nothing on failure", async () => {
    shell.fake.respond("get_song_detail", () => detail(null, 1_700_000_000));
    const probe = await renderWithApp(<DetailDialog />);
    act(() => probe.app.showDetail(song(7, "夜曲")));
    await screen.findByText("文件信息");
    expect(screen.queryByText("技术参数")).toBeNull();
    expect(screen.getByText(new Date(1_700_000_000_000).toLocaleString("zh-CN"))).toBeTruthy();

    shell.fake.respond("get_song_detail", () => {
      throw "设备未连接";
    });
    act(() => probe.app.showDetail(song(8, "晴天")));
    await waitFor(() => expect(screen.queryByText("加载中…")).toBeNull());
    expect(screen.queryByText("文件信息")).toBeNull();
  });
});

// The player bar at the bottom of the launcher (hosted by the root view while a song plays).

import { useEffect } from "react";
import { useDialogState, useDialogs } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { usePageVisible } from "../../app/pageVisibility";
import { useKeptState } from "../../app/useKeptState";
import { fillPercent, formatDuration, unitBadge } from "../shared/format";
import { songDisplayTitle } from "../shared/names";
import type { PlaybackState } from "../shared/types";

export const PLAYBACK_POLL_MS = 500;

const IDLE: PlaybackState = { is_playing: false, position: 0, duration: 0, is_loading: false };

// Not known yet (null) counts as 0.
function seconds(value: number | null): number {
  return value ?? 0;
}

export function PlayerBar() {
  const { playingSong } = useDialogState();
  const { closePlayer } = useDialogs();
  // A paused or stopped song answers the same each time: such a poll draws nothing.
  const [state, setState] = useKeptState<PlaybackState>(IDLE);
  // The poll only keeps the bar current, so it rests while the window is hidden.
  const visible = usePageVisible();
  const shown = playingSong !== null && visible;

  useEffect(() => {
    if (!shown) return;
    let gone = false;
    const timer = window.setInterval(() => {
      callCommand("get_playback_state")
        .then((answer) => {
          if (!gone) setState(answer);
        })
        .catch(() => {});
    }, PLAYBACK_POLL_MS);
    return () => {
      gone = true;
      window.clearInterval(timer);
    };
  }, [shown, setState]);

  if (!playingSong) return null;
  const position = seconds(state.position);
  const duration = seconds(state.duration);
  const send = (name: "pause_audio" | "resume_audio" | "stop_audio") => void callCommand(name).catch(() => {});

  return (
    <div className="player-bar">
      <div className="player-info">
        <div className="player-title">{songDisplayTitle(playingSong)}</div>
        <div className="player-sub">
          {state.is_loading ? "加载中..." : `${playingSong.artist || "—"} · ${unitBadge(playingSong.mem_unit)}`}
        </div>
      </div>
      <div className="player-controls">
        <button
          type="button"
          className="player-btn"
          title={state.is_playing ? "暂停" : "继续"}
          aria-label={state.is_playing ? "暂停" : "播放"}
          disabled={state.is_loading}
          onClick={() => send(state.is_playing ? "pause_audio" : "resume_audio")}
        >
          {state.is_playing ? "❚❚" : "▶"}
        </button>
        <button type="button" className="player-btn" title="停止" disabled={state.is_loading} onClick={() => send("stop_audio")}>
          ■
        </button>
      </div>
      <span className="player-time tabular">{formatDuration(position)}</span>
      <div className="player-progress progress-track">
        <div className="progress-fill" style={{ width: `${fillPercent(position, duration)}%` }} />
      </div>
      <span className="player-time tabular">{formatDuration(duration)}</span>
      <button
        type="button"
        className="player-close"
        title="关闭"
        onClick={() => {
          send("stop_audio");
          closePlayer();
        }}
      >
        ×
      </button>
    </div>
  );
}

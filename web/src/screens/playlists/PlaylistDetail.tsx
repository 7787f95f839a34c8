// One playlist's songs; replaces the list while the playlist is open.

import { useCallback, useEffect, useRef, useState, type MouseEvent } from "react";
import { useDialogs, useNotify } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { ContextMenu } from "../shared/ContextMenu";
import { formatDurationCell, formatShortSize } from "../shared/format";
import { useArrowHighlight, useGone } from "../shared/hooks";
import { playlistDisplayName, songDisplayTitle } from "../shared/names";
import { RenameDialog } from "../shared/RenameDialog";
import { keyboardListProps, menuPointAtRow, useRowKeys } from "../shared/rowKeys";
import { repairSongEncoding, songMenuEntries } from "../shared/songMenu";
import { entryKey, errorText, type SongEntry } from "../shared/types";
import { UnitBadge } from "../shared/UnitSwitch";

interface MenuState {
  x: number;
  y: number;
  song: SongEntry;
}

export function PlaylistDetail({ playlist, onBack }: { playlist: SongEntry; onBack: () => void }) {
  const notify = useNotify();
  const { playSong, showDetail } = useDialogs();
  const gone = useGone();
  const [songs, setSongs] = useState<SongEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [renaming, setRenaming] = useState<SongEntry | null>(null);
  const loadRun = useRef(0);
  const paneRef = useRef<HTMLDivElement>(null);
  const pointerDown = useRef(false);
  const [highlight, setHighlight] = useArrowHighlight(songs);

  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setLoading(true);
    notify(null);
    try {
      const answer = await callCommand("list_playlist_songs", {
        playlistFileNo: playlist.file_no,
        memUnit: playlist.mem_unit,
      });
      if (!gone.current && run === loadRun.current) setSongs(answer);
    } catch (error) {
      if (!gone.current) notify(`加载歌单内容失败: ${errorText(error)}`);
    }
    if (!gone.current && run === loadRun.current) setLoading(false);
  }, [notify, playlist, gone]);

  useEffect(() => {
    void load();
  }, [load]);

  const removeHint = () => notify("请在歌曲页面删除");
  const menuEntries = (song: SongEntry) =>
    songMenuEntries({
      play: () => void playSong(song),
      addToPlaylist: () => notify("歌单内歌曲无需再添加到歌单"),
      detail: () => showDetail(song),
      rename: () => setRenaming(song),
      download: () => notify("请在歌曲页面下载"),
      repair: () => void repairSongEncoding(notify, song, () => !gone.current && void load()),
      remove: removeHint,
    });

  // The highlighted row acts on the keys of the song list: Enter opens its detail, Delete and the
  // Menu key or Shift+F10 do what the row's menu does. The view has no check marks.
  useRowKeys({
    shown: songs,
    highlight,
    open: showDetail,
    remove: removeHint,
    menu: (song) => setMenu({ ...menuPointAtRow(paneRef.current), song }),
  });

  const onContextMenu = (song: SongEntry, event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu({ x: event.clientX, y: event.clientY, song });
  };

  let body;
  if (loading) body = <div className="loading-text">加载中…</div>;
  else if (songs.length === 0) body = <div className="empty-text">歌单为空</div>;
  else
    body = (
      <div className="table-scroll" {...keyboardListProps(pointerDown, "歌单内的歌曲", () => highlight < 0 && setHighlight(0))}>
        <table className="song-table">
          <thead>
            <tr>
              <th className="col-title">标题</th>
              <th className="col-duration">时长</th>
              <th className="col-size">大小</th>
              <th className="col-unit">存储</th>
            </tr>
          </thead>
          <tbody>
            {songs.map((song, index) => (
              <tr
                key={`${entryKey(song)}#${index}`}
                className={index === highlight ? "active" : undefined}
                onClick={() => setHighlight(index)}
                onDoubleClick={() => void playSong(song)}
                onContextMenu={(event) => onContextMenu(song, event)}
              >
                <td className="col-title">{songDisplayTitle(song)}</td>
                <td className="col-duration">{formatDurationCell(song.time)}</td>
                <td className="col-size">{formatShortSize(song.size)}</td>
                <td className="col-unit">
                  <UnitBadge memUnit={song.mem_unit} />
                </td>
              </tr>
            ))}
          </tbody>
        </table>
      </div>
    );

  return (
    <div className="pane playlist-detail" ref={paneRef}>
      <div className="detail-header">
        <button type="button" className="back-btn" title="返回" onClick={onBack}>
          ←
        </button>
        <span className="pane-title">{playlistDisplayName(playlist)}</span>
        <UnitBadge memUnit={playlist.mem_unit} />
        <span className="detail-count">{songs.length} 首</span>
        <span className="toolbar-spacer" />
        <button type="button" className="refresh-btn" title="刷新" disabled={loading} onClick={() => void load()}>
          刷新
        </button>
      </div>
      {body}
      {menu && <ContextMenu x={menu.x} y={menu.y} entries={menuEntries(menu.song)} onClose={() => setMenu(null)} />}
      {renaming && <RenameDialog song={renaming} onClose={() => setRenaming(null)} onRenamed={() => void load()} />}
    </div>
  );
}

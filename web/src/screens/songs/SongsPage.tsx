// Route "songs": the songs of both memory units in one list.

import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useApp } from "../../app/AppContext";
import { ContextMenu, type MenuEntry } from "../shared/ContextMenu";
import { useArrowHighlight, useGone, useListModel } from "../shared/hooks";
import { BatchToolbar, FilterBar, Pagination } from "../shared/ListTools";
import { songDisplayTitle, songDownloadName } from "../shared/names";
import { PlaylistPicker } from "../shared/PlaylistPicker";
import { RenameDialog } from "../shared/RenameDialog";
import { countNotice, songRowClick } from "../shared/selection";
import { entryKey, errorText, type SongEntry } from "../shared/types";
import { deleteEach, listBothUnits, songSearchText, songSortValue } from "./songList";
import { MobileSongCards, SongTable } from "./SongTable";

interface MenuState {
  x: number;
  y: number;
  song: SongEntry;
}

export function SongsPage() {
  const app = useApp();
  const { callCommand, notify, confirm, paginate, refreshKey, mobile, playSong, showDetail } = app;
  const gone = useGone();
  const [songs, setSongs] = useState<SongEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [anchor, setAnchor] = useState<number | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [pickerSongs, setPickerSongs] = useState<SongEntry[] | null>(null);
  const [renaming, setRenaming] = useState<SongEntry | null>(null);

  // Only the latest load may fill the list.
  const loadRun = useRef(0);
  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setLoading(true);
    const list = await listBothUnits(callCommand, "list_songs");
    if (gone.current || run !== loadRun.current) return;
    setSongs(list);
    setLoading(false);
  }, [callCommand, gone]);

  // Keys of songs that are gone after a reload leave the selection.
  useEffect(() => {
    const present = new Set(songs.map(entryKey));
    setSelected((current) => {
      const kept = [...current].filter((key) => present.has(key));
      return kept.length === current.size ? current : new Set(kept);
    });
  }, [songs]);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  const list = useListModel(songs, paginate, songSearchText, songSortValue);
  const [highlight, setHighlight] = useArrowHighlight(list.shown);

  const selectedSongs = useMemo(() => songs.filter((song) => selected.has(entryKey(song))), [songs, selected]);

  const onRowClick = (index: number, event: MouseEvent) => {
    setHighlight(index);
    const next = songRowClick(
      { selected, anchor },
      { index, pageKeys: list.shown.map(entryKey), shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey },
    );
    setSelected(next.selected);
    setAnchor(next.anchor);
  };

  const onRowContextMenu = (song: SongEntry, event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu({ x: event.clientX, y: event.clientY, song });
  };

  const batchDelete = () => {
    const chosen = selectedSongs;
    confirm({
      title: "批量删除歌曲",
      message: `确认删除选中的 ${chosen.length} 首歌曲？此操作不可撤销。`,
      danger: true,
      onConfirm: async () => {
        setDeleting(true);
        const { success, failed } = await deleteEach(callCommand, chosen);
        if (gone.current) return;
        setSelected(new Set());
        notify(countNotice("删除完成", success, failed, "项"));
        setDeleting(false);
        void load();
      },
    });
  };

  const menuEntries = (song: SongEntry): MenuEntry[] => [
    { label: "播放试听", action: () => void playSong(song) },
    { label: "加入歌单", action: () => setPickerSongs([song]) },
    { label: "详细信息", action: () => showDetail(song) },
    "rule",
    { label: "重命名", action: () => setRenaming(song) },
    { label: "下载到本地", action: () => notify(`下载功能：请用 ${songDownloadName(song)}.mp3`) },
    {
      label: "修复编码",
      action: () =>
        confirm({
          title: "修复编码",
          message: `将修复 "${songDisplayTitle(song)}" 的中文编码。继续？`,
          onConfirm: async () => {
            try {
              await callCommand("repair_song_encoding", { fileNo: song.file_no, memUnit: song.mem_unit });
              notify("编码已修复");
              if (!gone.current) void load();
            } catch (error) {
              notify(`修复失败：${errorText(error)}`);
            }
          },
        }),
    },
    "rule",
    {
      label: "删除",
      danger: true,
      action: () =>
        confirm({
          title: "删除歌曲",
          message: `确认删除 "${songDisplayTitle(song)}"？此操作不可撤销。`,
          danger: true,
          onConfirm: async () => {
            try {
              await callCommand("delete_song", { fileNo: song.file_no, memUnit: song.mem_unit });
              notify("删除成功");
              if (!gone.current) void load();
            } catch (error) {
              notify(`删除失败: ${errorText(error)}`);
            }
          },
        }),
    },
  ];

  const handlers = {
    onRowClick,
    onRowDoubleClick: (song: SongEntry) => void playSong(song),
    onRowContextMenu,
  };

  let body;
  if (loading) body = <div className="loading-text">加载中…</div>;
  else if (list.shown.length === 0)
    body = <div className="empty-text">{songs.length === 0 ? "暂无歌曲，拖拽 MP3 文件上传" : "无匹配项"}</div>;
  else if (mobile) body = <MobileSongCards songs={list.shown} selected={selected} highlight={highlight} {...handlers} />;
  else body = <SongTable songs={list.shown} selected={selected} highlight={highlight} {...handlers} />;

  return (
    <div className="pane songs-pane">
      <FilterBar
        search={list.search}
        onSearch={list.setSearch}
        sortKey={list.sortKey}
        onSortKey={list.setSortKey}
        shown={list.filtered.length}
        total={songs.length}
      />
      <BatchToolbar
        selectedCount={selected.size}
        onSelectAll={() => setSelected(new Set(list.filtered.map(entryKey)))}
        onClear={() => setSelected(new Set())}
        onDelete={batchDelete}
        onAddToPlaylist={() => setPickerSongs(selectedSongs)}
        onRefresh={() => void load()}
        refreshDisabled={loading || deleting}
      />
      {body}
      {paginate && list.pageCount > 1 && <Pagination page={list.page} pageCount={list.pageCount} onPage={list.setPage} />}
      {menu && <ContextMenu x={menu.x} y={menu.y} entries={menuEntries(menu.song)} onClose={() => setMenu(null)} />}
      {pickerSongs && (
        <PlaylistPicker songs={pickerSongs} onClose={() => setPickerSongs(null)} onDone={() => setSelected(new Set())} />
      )}
      {renaming && <RenameDialog song={renaming} onClose={() => setRenaming(null)} onRenamed={() => void load()} />}
    </div>
  );
}

// Route "songs": the songs of both memory units in one list.

import { useCallback, useRef, useState, type MouseEvent } from "react";
import { useDialogs, useNotify, useView } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { ContextMenu } from "../shared/ContextMenu";
import { EntryListView } from "../shared/EntryListView";
import { useGone } from "../shared/hooks";
import { songDisplayTitle, songDownloadName } from "../shared/names";
import { PlaylistPicker } from "../shared/PlaylistPicker";
import { RenameDialog } from "../shared/RenameDialog";
import { songRowClick } from "../shared/selection";
import { repairSongEncoding, songMenuEntries } from "../shared/songMenu";
import { errorText, type SongEntry } from "../shared/types";
import { useEntryList } from "../shared/useEntryList";
import { BatchDialog } from "./BatchDialog";
import { MoreMenu } from "./MoreMenu";
import { songSearchText, songSortValue } from "./songList";
import { menuPointAtRow, useRowKeys } from "../shared/rowKeys";
import { MobileSongCards, SongTable } from "./SongTable";
import { useBatchTools } from "./useBatchTools";

interface MenuState {
  x: number;
  y: number;
  song: SongEntry;
}

export function SongsPage() {
  const notify = useNotify();
  const { confirm, playSong, showDetail } = useDialogs();
  const { mobile } = useView();
  const gone = useGone();
  const model = useEntryList({ command: "list_songs", searchText: songSearchText, sortValue: songSortValue, rowClick: songRowClick });
  const [menu, setMenu] = useState<MenuState | null>(null);
  const [pickerSongs, setPickerSongs] = useState<SongEntry[] | null>(null);
  const [renaming, setRenaming] = useState<SongEntry | null>(null);
  const paneRef = useRef<HTMLDivElement>(null);
  const { load, setSelected } = model;
  const reload = useCallback(() => {
    if (!gone.current) void load();
  }, [gone, load]);
  const clearSelection = useCallback(() => setSelected(new Set()), [setSelected]);
  const batch = useBatchTools({ songs: model.entries, selected: model.selected, clearSelection, reload, gone });

  const onRowContextMenu = (song: SongEntry, event: MouseEvent) => {
    event.preventDefault();
    event.stopPropagation();
    setMenu({ x: event.clientX, y: event.clientY, song });
  };

  const removeSong = (song: SongEntry) =>
    confirm({
      title: "删除歌曲",
      message: `确认删除 "${songDisplayTitle(song)}"？此操作不可撤销。`,
      danger: true,
      onConfirm: async () => {
        try {
          await callCommand("delete_song", { fileNo: song.file_no, memUnit: song.mem_unit });
          notify("删除成功");
          reload();
        } catch (error) {
          notify(`删除失败: ${errorText(error)}`);
        }
      },
    });

  const openMenuAtRow = (song: SongEntry) => setMenu({ ...menuPointAtRow(paneRef.current), song });

  useRowKeys({
    shown: model.list.shown,
    highlight: model.highlight,
    toggle: model.toggleRow,
    open: showDetail,
    remove: removeSong,
    menu: openMenuAtRow,
    checkShown: model.checkShown,
  });

  const menuEntries = (song: SongEntry) =>
    songMenuEntries({
      play: () => void playSong(song),
      addToPlaylist: () => setPickerSongs([song]),
      detail: () => showDetail(song),
      rename: () => setRenaming(song),
      download: () => notify(`下载功能：请用 ${songDownloadName(song)}.mp3`),
      repair: () =>
        confirm({
          title: "修复编码",
          message: `将修复 "${songDisplayTitle(song)}" 的中文编码。继续？`,
          onConfirm: () => repairSongEncoding(notify, song, reload),
        }),
      remove: () => removeSong(song),
    });

  const rows = {
    songs: model.list.shown,
    selected: model.selected,
    highlight: model.highlight,
    onRowClick: model.onRowClick,
    onRowDoubleClick: (song: SongEntry) => void playSong(song),
    onRowContextMenu,
  };

  return (
    <div className="pane songs-pane" ref={paneRef}>
      <EntryListView
        model={model}
        emptyText="暂无歌曲，拖拽 MP3 文件上传"
        onDelete={() => model.batchDelete("批量删除歌曲", (n) => `确认删除选中的 ${n} 首歌曲？此操作不可撤销。`)}
        onAddToPlaylist={() => setPickerSongs(model.selectedEntries)}
        toolbarExtra={<MoreMenu selectedCount={model.selected.size} songCount={model.entries.length} onChoose={batch.choose} />}
      >
        {mobile ? (
          <MobileSongCards {...rows} />
        ) : (
          <SongTable {...rows} scrollMemory={model.scrollMemory} onKeyboardFocus={() => model.highlight < 0 && model.setHighlight(0)} />
        )}
      </EntryListView>
      {menu && <ContextMenu x={menu.x} y={menu.y} entries={menuEntries(menu.song)} onClose={() => setMenu(null)} />}
      {pickerSongs && (
        <PlaylistPicker songs={pickerSongs} onClose={() => setPickerSongs(null)} onDone={() => model.setSelected(new Set())} />
      )}
      {renaming && <RenameDialog song={renaming} onClose={() => setRenaming(null)} onRenamed={reload} />}
      {batch.dialog && <BatchDialog dialog={batch.dialog} onConfirm={batch.confirmPreview} onClose={batch.close} />}
    </div>
  );
}

// Route "playlists": the playlists of both memory units, or one playlist's songs.

import { useRef, useState } from "react";
import { EntryListView } from "../shared/EntryListView";
import { playlistRowClick } from "../shared/selection";
import { PlaylistTable } from "../shared/PlaylistTable";
import { keyboardListProps, useRowKeys } from "../shared/rowKeys";
import type { SongEntry } from "../shared/types";
import { useEntryList } from "../shared/useEntryList";
import { CreatePlaylistDialog } from "./CreatePlaylistDialog";
import { PlaylistDetail } from "./PlaylistDetail";
import { playlistSearchText, playlistSortValue } from "./playlistList";

export function PlaylistsPage() {
  const [open, setOpen] = useState<SongEntry | null>(null);
  const [creating, setCreating] = useState(false);
  const model = useEntryList({
    command: "list_playlists",
    searchText: playlistSearchText,
    sortValue: playlistSortValue,
    rowClick: playlistRowClick,
    paused: open !== null,
  });
  const pointerDown = useRef(false);
  // As on the songs page, the highlighted row acts on its keys: Space checks it, Enter opens it,
  // Ctrl+A checks every row shown. Playlists have no row menu or row delete of their own.
  useRowKeys({
    shown: model.list.shown,
    highlight: model.highlight,
    toggle: model.toggleRow,
    open: setOpen,
    checkShown: model.checkShown,
    paused: open !== null,
  });

  if (open) return <PlaylistDetail playlist={open} onBack={() => setOpen(null)} />;

  return (
    <div className="pane playlists-pane">
      <EntryListView
        model={model}
        emptyText="暂无歌单"
        onDelete={() => model.batchDelete("批量删除歌单", (n) => `确认删除选中的 ${n} 个歌单？此操作不可撤销。`)}
      >
        <div className="table-scroll" {...keyboardListProps(pointerDown, "歌单列表", () => model.highlight < 0 && model.setHighlight(0))}>
          <PlaylistTable
            playlists={model.list.shown}
            selected={model.selected}
            highlight={model.highlight}
            onRowClick={model.onRowClick}
            onRowDoubleClick={setOpen}
          />
        </div>
      </EntryListView>
      <div className="create-row">
        <button type="button" className="batch-btn primary" onClick={() => setCreating(true)}>
          + 新建歌单
        </button>
      </div>
      {creating && <CreatePlaylistDialog onClose={() => setCreating(false)} onCreated={() => void model.load()} />}
    </div>
  );
}

// Route "playlists": the playlists of both memory units, or one playlist's songs.

import { useState } from "react";
import { EntryListView } from "../shared/EntryListView";
import { playlistRowClick } from "../shared/selection";
import { PlaylistTable } from "../shared/PlaylistTable";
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

  if (open) return <PlaylistDetail playlist={open} onBack={() => setOpen(null)} />;

  return (
    <div className="pane playlists-pane">
      <EntryListView
        model={model}
        emptyText="暂无歌单"
        onDelete={() => model.batchDelete("批量删除歌单", (n) => `确认删除选中的 ${n} 个歌单？此操作不可撤销。`)}
      >
        <div className="table-scroll">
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

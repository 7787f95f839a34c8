// Route "playlists": the playlists of both memory units, or one playlist's songs.

import { useCallback, useEffect, useMemo, useRef, useState, type MouseEvent } from "react";
import { useApp } from "../../app/AppContext";
import { formatShortSize } from "../shared/format";
import { useArrowHighlight, useGone, useListModel } from "../shared/hooks";
import { BatchToolbar, FilterBar, Pagination } from "../shared/ListTools";
import { playlistDisplayName } from "../shared/names";
import { countNotice, playlistRowClick } from "../shared/selection";
import { entryKey, type SongEntry } from "../shared/types";
import { UnitBadge } from "../shared/UnitSwitch";
import { deleteEach, listBothUnits } from "../songs/songList";
import { CreatePlaylistDialog } from "./CreatePlaylistDialog";
import { PlaylistDetail } from "./PlaylistDetail";
import { playlistSearchText, playlistSortValue } from "./playlistList";

const NO_ROWS: SongEntry[] = [];

export function PlaylistsPage() {
  const { callCommand, notify, confirm, paginate, refreshKey } = useApp();
  const gone = useGone();
  const [playlists, setPlaylists] = useState<SongEntry[]>([]);
  const [loading, setLoading] = useState(false);
  const [selected, setSelected] = useState<ReadonlySet<string>>(new Set());
  const [anchor, setAnchor] = useState<number | null>(null);
  const [deleting, setDeleting] = useState(false);
  const [open, setOpen] = useState<SongEntry | null>(null);
  const [creating, setCreating] = useState(false);
  const loadRun = useRef(0);

  const load = useCallback(async () => {
    const run = ++loadRun.current;
    setLoading(true);
    const list = await listBothUnits(callCommand, "list_playlists");
    if (gone.current || run !== loadRun.current) return;
    setPlaylists(list);
    setLoading(false);
  }, [callCommand, gone]);

  useEffect(() => {
    void load();
  }, [load, refreshKey]);

  useEffect(() => {
    const present = new Set(playlists.map(entryKey));
    setSelected((current) => {
      const kept = [...current].filter((key) => present.has(key));
      return kept.length === current.size ? current : new Set(kept);
    });
  }, [playlists]);

  const list = useListModel(playlists, paginate, playlistSearchText, playlistSortValue);
  const [highlight, setHighlight] = useArrowHighlight(open ? NO_ROWS : list.shown);
  const selectedPlaylists = useMemo(() => playlists.filter((p) => selected.has(entryKey(p))), [playlists, selected]);

  const onRowClick = (index: number, event: MouseEvent) => {
    setHighlight(index);
    const next = playlistRowClick(
      { selected, anchor },
      { index, pageKeys: list.shown.map(entryKey), shift: event.shiftKey, ctrl: event.ctrlKey || event.metaKey },
    );
    setSelected(next.selected);
    setAnchor(next.anchor);
  };

  const batchDelete = () => {
    const chosen = selectedPlaylists;
    confirm({
      title: "批量删除歌单",
      message: `确认删除选中的 ${chosen.length} 个歌单？此操作不可撤销。`,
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

  if (open) return <PlaylistDetail playlist={open} onBack={() => setOpen(null)} />;

  let body;
  if (loading) body = <div className="loading-text">加载中…</div>;
  else if (list.shown.length === 0) body = <div className="empty-text">{playlists.length === 0 ? "暂无歌单" : "无匹配项"}</div>;
  else
    body = (
      <div className="table-scroll">
        <table className="song-table">
          <thead>
            <tr>
              <th className="col-title">歌单名</th>
              <th className="col-size">大小</th>
              <th className="col-unit">存储</th>
            </tr>
          </thead>
          <tbody>
            {list.shown.map((playlist, index) => {
              const key = entryKey(playlist);
              const checked = selected.has(key);
              const classes = [index === highlight ? "active" : "", checked ? "checked" : ""].filter(Boolean).join(" ");
              return (
                <tr
                  key={key}
                  className={classes || undefined}
                  onClick={(event) => onRowClick(index, event)}
                  onDoubleClick={() => setOpen(playlist)}
                >
                  <td className="col-title">
                    <span className={`check-box${checked ? " checked" : ""}`}>{checked ? "✓" : ""}</span>{" "}
                    {playlistDisplayName(playlist)}
                  </td>
                  <td className="col-size">{formatShortSize(playlist.size)}</td>
                  <td className="col-unit">
                    <UnitBadge memUnit={playlist.mem_unit} />
                  </td>
                </tr>
              );
            })}
          </tbody>
        </table>
      </div>
    );

  return (
    <div className="pane playlists-pane">
      <FilterBar
        search={list.search}
        onSearch={list.setSearch}
        sortKey={list.sortKey}
        onSortKey={list.setSortKey}
        shown={list.filtered.length}
        total={playlists.length}
      />
      <BatchToolbar
        selectedCount={selected.size}
        onSelectAll={() => setSelected(new Set(list.filtered.map(entryKey)))}
        onClear={() => setSelected(new Set())}
        onDelete={batchDelete}
        onRefresh={() => void load()}
        refreshDisabled={loading || deleting}
      />
      {body}
      {paginate && list.pageCount > 1 && <Pagination page={list.page} pageCount={list.pageCount} onPage={list.setPage} />}
      <div className="create-row">
        <button type="button" className="batch-btn primary" onClick={() => setCreating(true)}>
          + 新建歌单
        </button>
      </div>
      {creating && <CreatePlaylistDialog onClose={() => setCreating(false)} onCreated={() => void load()} />}
    </div>
  );
}

// A table of playlists: name, size and unit; the playlists page adds check marks and highlight.

import type { MouseEvent } from "react";
import { formatShortSize } from "./format";
import { playlistDisplayName } from "./names";
import { entryKey, type SongEntry } from "./types";
import { UnitBadge } from "./UnitSwitch";

interface PlaylistTableProps {
  playlists: readonly SongEntry[];
  onRowClick: (index: number, event: MouseEvent) => void;
  onRowDoubleClick?: (playlist: SongEntry) => void;
  selected?: ReadonlySet<string>; // with check marks when given
  highlight?: number;
}

export function PlaylistTable({ playlists, onRowClick, onRowDoubleClick, selected, highlight = -1 }: PlaylistTableProps) {
  return (
    <table className="song-table">
      <thead>
        <tr>
          <th className="col-title">歌单名</th>
          <th className="col-size">大小</th>
          <th className="col-unit">存储</th>
        </tr>
      </thead>
      <tbody>
        {playlists.map((playlist, index) => {
          const key = entryKey(playlist);
          const checked = selected?.has(key) ?? false;
          const classes = [index === highlight ? "active" : "", checked ? "checked" : ""].filter(Boolean).join(" ");
          return (
            <tr
              key={key}
              className={classes || undefined}
              onClick={(event) => onRowClick(index, event)}
              onDoubleClick={onRowDoubleClick && (() => onRowDoubleClick(playlist))}
            >
              <td className="col-title">
                {selected && <span className={`check-box${checked ? " checked" : ""}`}>{checked ? "✓" : ""}</span>}{" "}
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
  );
}

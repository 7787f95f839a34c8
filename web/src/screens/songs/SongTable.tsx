// The desktop song table: only the visible rows and a few on each side are drawn.

import { memo, useCallback, useEffect, useLayoutEffect, useRef, useState, type MouseEvent, type RefObject, type UIEvent } from "react";
import { formatBitRate, formatDurationCell, formatShortSize } from "../shared/format";
import { songDisplayTitle } from "../shared/names";
import { keyboardListProps } from "../shared/rowKeys";
import { entryKey, type SongEntry } from "../shared/types";
import { UnitBadge } from "../shared/UnitSwitch";
import { clampScroll, DEFAULT_VIEW_HEIGHT, rowAlignedScrollTop, scrollTargetForRow, visibleRowRange } from "../shared/virtualRows";

export interface RowHandlers {
  onRowClick: (index: number, event: MouseEvent) => void;
  onRowDoubleClick: (song: SongEntry) => void;
  onRowContextMenu: (song: SongEntry, event: MouseEvent) => void;
}

interface SongTableProps extends RowHandlers {
  songs: readonly SongEntry[];
  selected: ReadonlySet<string>;
  highlight: number;
  /** Where the list was scrolled before a reload took the table away; kept up to date here. */
  scrollMemory?: { current: number };
  /** The list took the focus from the keyboard (Tab), not from a click on a row. */
  onKeyboardFocus?: () => void;
}

interface SongRowProps {
  song: SongEntry;
  index: number;
  active: boolean;
  checked: boolean;
  /** The table's current handlers, read when an event comes, so a row need not be drawn again
   * when the page hands the table new ones. */
  handlers: RefObject<RowHandlers>;
}

// One row; drawn again only when its song, place, highlight or check mark changes, so a scroll
// step draws just the rows that come into range.
const SongRow = memo(function SongRow({ song, index, active, checked, handlers }: SongRowProps) {
  const classes = [active ? "active" : "", checked ? "checked" : ""].filter(Boolean).join(" ");
  return (
    <tr
      className={classes || undefined}
      onClick={(event) => handlers.current.onRowClick(index, event)}
      onDoubleClick={() => handlers.current.onRowDoubleClick(song)}
      onContextMenu={(event) => handlers.current.onRowContextMenu(song, event)}
    >
      <td className="col-title">
        <span className={`check-box${checked ? " checked" : ""}`}>{checked ? "✓" : ""}</span>{" "}
        <span className="song-title">{songDisplayTitle(song)}</span>
      </td>
      <td className="col-duration">{formatDurationCell(song.time)}</td>
      <td className="col-size">{formatShortSize(song.size)}</td>
      <td className="col-bitrate">{formatBitRate(song.bit_rate)}</td>
      <td className="col-unit">
        <UnitBadge memUnit={song.mem_unit} />
      </td>
    </tr>
  );
});

export function SongTable({
  songs,
  selected,
  highlight,
  onRowClick,
  onRowDoubleClick,
  onRowContextMenu,
  scrollMemory,
  onKeyboardFocus,
}: SongTableProps) {
  const box = useRef<HTMLDivElement>(null);
  const pointerDown = useRef(false);
  const [scrollTop, setScrollTop] = useState(() => scrollMemory?.current ?? 0);
  const [viewHeight, setViewHeight] = useState(DEFAULT_VIEW_HEIGHT);
  const handlers = useRef<RowHandlers>({ onRowClick, onRowDoubleClick, onRowContextMenu });
  useLayoutEffect(() => {
    handlers.current = { onRowClick, onRowDoubleClick, onRowContextMenu };
  });

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    // Back to where the list was before the reload, held inside the new length.
    element.scrollTop = clampScroll(scrollMemory?.current ?? 0, songs.length, element.clientHeight || DEFAULT_VIEW_HEIGHT);
    const kept = element.scrollTop;
    setScrollTop(rowAlignedScrollTop(kept));
    if (scrollMemory) scrollMemory.current = kept;
    // Only when the table is built; later the user's scrolling leads.
  }, []);

  useLayoutEffect(() => {
    const element = box.current;
    if (!element) return;
    const measure = () => {
      if (element.clientHeight > 0) setViewHeight(element.clientHeight);
    };
    measure();
    if (typeof ResizeObserver === "undefined") return;
    const observer = new ResizeObserver(measure);
    observer.observe(element);
    return () => observer.disconnect();
  }, []);

  useEffect(() => {
    const element = box.current;
    if (!element || highlight < 0) return;
    const target = scrollTargetForRow(highlight, element.scrollTop, viewHeight);
    if (target !== null && typeof element.scrollTo === "function") element.scrollTo({ top: target, behavior: "smooth" });
  }, [highlight, viewHeight]);

  // The handler only notes the row-aligned position: a scroll within one row changes nothing,
  // and React draws the rows that come into range between frames. (Drawing them at once, inside
  // the scroll event, measured slower per step: it lengthens the frame that shows the scroll.)
  const onScroll = useCallback(
    (event: UIEvent<HTMLDivElement>) => {
      const top = event.currentTarget.scrollTop;
      if (scrollMemory) scrollMemory.current = top;
      setScrollTop(rowAlignedScrollTop(top));
    },
    [scrollMemory],
  );

  const range = visibleRowRange(scrollTop, viewHeight, songs.length);
  const rows = songs.slice(range.first, range.end);

  return (
    // The list takes the focus as one control; the keys then act on its highlighted row.
    <div
      className="table-scroll"
      ref={box}
      {...keyboardListProps(pointerDown, "歌曲列表", onKeyboardFocus)}
      onScroll={onScroll}
    >
      <table className="song-table">
        <thead>
          <tr>
            <th className="col-title">标题</th>
            <th className="col-duration">时长</th>
            <th className="col-size">大小</th>
            <th className="col-bitrate">比特率</th>
            <th className="col-unit">存储</th>
          </tr>
        </thead>
        <tbody>
          {range.topSpacer > 0 && (
            <tr className="spacer" style={{ height: range.topSpacer }}>
              <td colSpan={5} />
            </tr>
          )}
          {rows.map((song, offset) => {
            const index = range.first + offset;
            const key = entryKey(song);
            return <SongRow key={key} song={song} index={index} active={index === highlight} checked={selected.has(key)} handlers={handlers} />;
          })}
          {range.bottomSpacer > 0 && (
            <tr className="spacer" style={{ height: range.bottomSpacer }}>
              <td colSpan={5} />
            </tr>
          )}
        </tbody>
      </table>
    </div>
  );
}

export function MobileSongCards({ songs, selected, highlight, onRowClick, onRowDoubleClick, onRowContextMenu }: SongTableProps) {
  return (
    <div className="mobile-song-list">
      {songs.map((song, index) => {
        const key = entryKey(song);
        const classes = ["mobile-song-card", index === highlight ? "active" : "", selected.has(key) ? "checked" : ""]
          .filter(Boolean)
          .join(" ");
        return (
          <div
            key={key}
            className={classes}
            onClick={(event) => onRowClick(index, event)}
            onDoubleClick={() => onRowDoubleClick(song)}
            onContextMenu={(event) => onRowContextMenu(song, event)}
          >
            <div className="mobile-song-main">
              <div className="mobile-song-title">{songDisplayTitle(song)}</div>
              <div className="mobile-song-artist">{song.artist || "—"}</div>
            </div>
            <UnitBadge memUnit={song.mem_unit} short />
            <span className="mobile-song-time tabular">{formatDurationCell(song.time)}</span>
          </div>
        );
      })}
    </div>
  );
}

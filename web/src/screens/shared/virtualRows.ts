// Which rows of the desktop table are drawn: the visible ones plus a few on each side.

export const ROW_HEIGHT = 28;
export const OVERSCAN_ROWS = 5;
export const DEFAULT_VIEW_HEIGHT = 600;

export interface RowRange {
  first: number;
  end: number; // exclusive
  topSpacer: number;
  bottomSpacer: number;
}

export function visibleRowRange(scrollTop: number, viewHeight: number, count: number): RowRange {
  const first = Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) - OVERSCAN_ROWS);
  const end = Math.max(first, Math.min(count, Math.ceil((scrollTop + viewHeight) / ROW_HEIGHT) + OVERSCAN_ROWS));
  return {
    first: Math.min(first, end),
    end,
    topSpacer: Math.min(first, end) * ROW_HEIGHT,
    bottomSpacer: (count - end) * ROW_HEIGHT,
  };
}

// The scroll position as far as the drawn rows care: the top of the first row in view. Kept as
// state instead of the exact position, a scroll within one row draws nothing again.
export function rowAlignedScrollTop(scrollTop: number): number {
  return Math.max(0, Math.floor(scrollTop / ROW_HEIGHT) * ROW_HEIGHT);
}

// Where to scroll so that a row is in view, or null when it already is.
export function scrollTargetForRow(index: number, scrollTop: number, viewHeight: number): number | null {
  const top = index * ROW_HEIGHT;
  if (top < scrollTop || top + ROW_HEIGHT > scrollTop + viewHeight) return Math.max(0, top - viewHeight / 2);
  return null;
}

// A scroll position held inside a list of `count` rows (and the header row) in a box of
// `viewHeight`.
export function clampScroll(scrollTop: number, count: number, viewHeight: number): number {
  const furthest = Math.max(0, (count + 1) * ROW_HEIGHT - viewHeight);
  return Math.min(Math.max(0, scrollTop), furthest);
}

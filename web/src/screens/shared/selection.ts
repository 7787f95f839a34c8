// Row-click rules of the two list pages and the arrow-key highlight.

export interface SelectionState {
  selected: ReadonlySet<string>;
  anchor: number | null;
}

export interface RowClick {
  index: number; // position of the clicked row among the rows of the current page
  pageKeys: readonly string[]; // keys of the rows of the current page, in order
  shift: boolean;
  ctrl: boolean; // Ctrl or the Command key
}

function rangeSelection(state: SelectionState, click: RowClick): SelectionState | null {
  if (!click.shift || state.anchor === null) return null;
  const from = Math.min(state.anchor, click.index);
  const to = Math.max(state.anchor, click.index);
  return { selected: new Set(click.pageKeys.slice(from, to + 1)), anchor: state.anchor };
}

function toggled(state: SelectionState, click: RowClick): SelectionState {
  const key = click.pageKeys[click.index];
  const selected = new Set(state.selected);
  if (selected.has(key)) selected.delete(key);
  else selected.add(key);
  return { selected, anchor: click.index };
}

// Songs: Shift with an anchor selects the range; any other click toggles the row.
export function songRowClick(state: SelectionState, click: RowClick): SelectionState {
  return rangeSelection(state, click) ?? toggled(state, click);
}

// Playlists: Shift with an anchor selects the range; Ctrl toggles; a plain click selects the row
// alone, or clears the selection when the row was the only one selected.
export function playlistRowClick(state: SelectionState, click: RowClick): SelectionState {
  const range = rangeSelection(state, click);
  if (range) return range;
  if (click.ctrl) return toggled(state, click);
  const key = click.pageKeys[click.index];
  const onlyThis = state.selected.size === 1 && state.selected.has(key);
  return { selected: onlyThis ? new Set() : new Set([key]), anchor: click.index };
}

// ArrowDown / ArrowUp: one row, stopping at the ends; from −1 both go to row 0.
export function moveHighlight(current: number, count: number, key: "ArrowDown" | "ArrowUp"): number {
  if (count <= 0) return current;
  if (current < 0) return 0;
  if (key === "ArrowDown") return Math.min(count - 1, current + 1);
  return Math.max(0, current - 1);
}

// "删除完成：成功 2 项，失败 1 项" and its kin.
export function countNotice(prefix: string, success: number, failed: number, unit: string): string {
  const base = `${prefix}：成功 ${success} ${unit}`;
  return failed > 0 ? `${base}，失败 ${failed} ${unit}` : base;
}

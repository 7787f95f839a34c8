// The filter bar, the pagination and the selection toolbar of the list pages.

import type { ReactNode } from "react";

const SORT_KEYS = [
  ["name", "名称"],
  ["size", "大小"],
  ["time", "时间"],
] as const;

interface FilterBarProps {
  search: string;
  onSearch: (text: string) => void;
  sortKey: string;
  onSortKey: (key: string) => void;
  shown: number;
  total: number;
}

export function FilterBar({ search, onSearch, sortKey, onSortKey, shown, total }: FilterBarProps) {
  return (
    <div className="filter-bar">
      <div className="seg-control" role="group" aria-label="排序">
        <span className="seg-label">排序</span>
        {SORT_KEYS.map(([key, label]) => (
          <button key={key} type="button" className={sortKey === key ? "active" : undefined} onClick={() => onSortKey(key)}>
            {label}
          </button>
        ))}
      </div>
      <input
        className="search-input"
        type="text"
        placeholder="搜索…"
        value={search}
        onChange={(event) => onSearch(event.target.value)}
      />
      <span className="filter-count">
        {shown} / {total}
      </span>
    </div>
  );
}

export function Pagination({ page, pageCount, onPage }: { page: number; pageCount: number; onPage: (page: number) => void }) {
  return (
    <div className="pagination">
      <button type="button" className="page-btn" disabled={page <= 0} onClick={() => onPage(page - 1)}>
        上一页
      </button>
      <span>
        {page + 1} / {pageCount}
      </span>
      <button type="button" className="page-btn" disabled={page >= pageCount - 1} onClick={() => onPage(page + 1)}>
        下一页
      </button>
    </div>
  );
}

interface BatchToolbarProps {
  selectedCount: number;
  onSelectAll: () => void;
  onClear: () => void;
  onDelete: () => void;
  onAddToPlaylist?: () => void;
  onRefresh: () => void;
  refreshDisabled: boolean;
  extra?: ReactNode;
}

function withCount(label: string, count: number): string {
  return count > 0 ? `${label} (${count})` : label;
}

export function BatchToolbar(props: BatchToolbarProps) {
  const { selectedCount } = props;
  return (
    <div className="batch-toolbar">
      <button type="button" className="batch-btn" onClick={props.onSelectAll}>
        全选
      </button>
      <button type="button" className="batch-btn" disabled={selectedCount === 0} onClick={props.onClear}>
        清空
      </button>
      <button type="button" className="batch-btn danger" disabled={selectedCount === 0} onClick={props.onDelete}>
        {withCount("删除", selectedCount)}
      </button>
      {props.onAddToPlaylist && (
        <button type="button" className="batch-btn" disabled={selectedCount === 0} onClick={props.onAddToPlaylist}>
          {withCount("加入歌单", selectedCount)}
        </button>
      )}
      {props.extra}
      <span className="toolbar-spacer" />
      <button type="button" className="batch-btn refresh-btn" title="刷新" disabled={props.refreshDisabled} onClick={props.onRefresh}>
        刷新
      </button>
    </div>
  );
}

// Filter bar, selection toolbar, body and pagination of a list page.

import type { ReactNode } from "react";
import { useView } from "../../app/AppContext";
import { BatchToolbar, FilterBar, Pagination } from "./ListTools";
import { ListingProgressBar } from "./ListingProgressBar";
import type { EntryList } from "./useEntryList";

interface EntryListViewProps {
  model: EntryList;
  onDelete: () => void;
  onAddToPlaylist?: () => void;
  emptyText: string; // shown when there are no entries at all
  toolbarExtra?: ReactNode; // further toolbar buttons before "刷新"
  children: ReactNode; // the table of the shown rows
}

export function EntryListView({ model, onDelete, onAddToPlaylist, emptyText, toolbarExtra, children }: EntryListViewProps) {
  const { paginate } = useView();
  const { list } = model;
  let body: ReactNode;
  if (model.loading) {
    body = (
      <div className="listing-loading">
        <div className="loading-text">加载中…</div>
        <ListingProgressBar />
      </div>
    );
  }
  else if (model.loadError !== null)
    body = (
      <div className="list-error" role="alert">
        <span className="list-error-text">加载失败：{model.loadError}</span>
        <button type="button" className="list-error-retry" onClick={() => void model.load()}>
          重试
        </button>
      </div>
    );
  else if (list.shown.length === 0) body = <div className="empty-text">{model.entries.length === 0 ? emptyText : "无匹配项"}</div>;
  else body = children;
  return (
    <>
      <FilterBar
        search={list.search}
        onSearch={list.setSearch}
        sortKey={list.sortKey}
        onSortKey={list.setSortKey}
        shown={list.filtered.length}
        total={model.entries.length}
      />
      <BatchToolbar
        selectedCount={model.selected.size}
        onSelectAll={model.selectAll}
        onClear={() => model.setSelected(new Set())}
        onDelete={onDelete}
        onAddToPlaylist={onAddToPlaylist}
        onRefresh={() => void model.load()}
        refreshDisabled={model.loading || model.deleting}
        extra={toolbarExtra}
      />
      {body}
      {paginate && list.pageCount > 1 && <Pagination page={list.page} pageCount={list.pageCount} onPage={list.setPage} />}
    </>
  );
}

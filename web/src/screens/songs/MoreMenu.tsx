// The toolbar's "更多" button and its menu of batch title tools.

import { useState } from "react";
import { useDismissOnOutsideInput } from "../shared/hooks";
import type { BatchTool } from "./batchTools";

export function MoreMenu({ selectedCount, onChoose }: { selectedCount: number; onChoose: (tool: BatchTool) => void }) {
  const [open, setOpen] = useState(false);
  useDismissOnOutsideInput(open, () => setOpen(false));
  const none = selectedCount === 0;
  const item = (label: string, tool: BatchTool, disabled = false) => (
    <button
      type="button"
      role="menuitem"
      disabled={disabled}
      onClick={() => {
        setOpen(false);
        onChoose(tool);
      }}
    >
      {label}
    </button>
  );
  return (
    <span className="batch-more">
      <button
        type="button"
        className={`batch-btn${open ? " active" : ""}`}
        aria-haspopup="menu"
        aria-expanded={open}
        onClick={(event) => {
          event.stopPropagation();
          setOpen((shown) => !shown);
        }}
      >
        更多
      </button>
      {open && (
        <div className="batch-more-menu" role="menu" onClick={(event) => event.stopPropagation()}>
          <div className="menu-group-title">仅选中（{selectedCount}）</div>
          {item("转拼音", { kind: "slug", scope: "selected" }, none)}
          {item("去词", { kind: "strip", scope: "selected" }, none)}
          {item("修复编码", { kind: "repair", scope: "selected" }, none)}
          <hr />
          <div className="menu-group-title">全部歌曲</div>
          {item("全部转拼音", { kind: "slug", scope: "all" })}
          {item("全部去词", { kind: "strip", scope: "all" })}
          <hr />
          {item("修复所有编码", { kind: "repair", scope: "all" })}
        </div>
      )}
    </span>
  );
}

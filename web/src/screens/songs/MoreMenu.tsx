// The toolbar's "更多" button and its menu of batch title tools. Like the row's context menu,
// the open menu takes the focus to its first entry that can be chosen, steps with the arrow
// keys, and gives the focus back to "更多" when it closes.

import { useRef, useState, type ReactNode } from "react";
import { stepFocus } from "../shared/ContextMenu";
import { useDismissOnOutsideInput } from "../shared/hooks";
import { useModalLayer } from "../shared/modalLayer";
import type { BatchTool } from "./batchTools";

function MenuList({ onClose, children }: { onClose: () => void; children: ReactNode }) {
  const menu = useRef<HTMLDivElement>(null);
  useModalLayer(menu, { onCancel: onClose });
  return (
    <div
      ref={menu}
      className="batch-more-menu"
      role="menu"
      tabIndex={-1}
      onKeyDown={(event) => menu.current && stepFocus(menu.current, event)}
      onClick={(event) => event.stopPropagation()}
    >
      {children}
    </div>
  );
}

interface MoreMenuProps {
  selectedCount: number;
  /** The songs of the list; the whole-list tools need at least one. */
  songCount: number;
  onChoose: (tool: BatchTool) => void;
}

export function MoreMenu({ selectedCount, songCount, onChoose }: MoreMenuProps) {
  const [open, setOpen] = useState(false);
  useDismissOnOutsideInput(open, () => setOpen(false));
  const none = selectedCount === 0;
  const noSongs = songCount === 0;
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
        <MenuList onClose={() => setOpen(false)}>
          <div className="menu-group-title">仅选中（{selectedCount}）</div>
          {item("转拼音", { kind: "slug", scope: "selected" }, none)}
          {item("去词", { kind: "strip", scope: "selected" }, none)}
          {item("修复编码", { kind: "repair", scope: "selected" }, none)}
          <hr />
          <div className="menu-group-title">全部歌曲</div>
          {item("全部转拼音", { kind: "slug", scope: "all" }, noSongs)}
          {item("全部去词", { kind: "strip", scope: "all" }, noSongs)}
          <hr />
          {item("修复所有编码", { kind: "repair", scope: "all" })}
        </MenuList>
      )}
    </span>
  );
}

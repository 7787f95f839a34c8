// The runs of the batch title tools: preview, confirm, run with progress, outcome.

import { useCallback, useEffect, useRef, useState } from "react";
import { useDialogs, useNotify } from "../../app/AppContext";
import { callCommand, sendCall } from "../../app/commandBridge";
import { foldPerFrame } from "../../app/frames";
import { storedStopWords } from "../../app/settings";
import { listen } from "../../native";
import { errorText, type SongEntry } from "../shared/types";
import {
  REPAIR_SCAN_TITLE,
  allItems,
  batchProgressOf,
  doneTitle,
  itemsOfPreviews,
  outcomeOfFailure,
  outcomeOfResults,
  previewTitle,
  runCommand,
  runTitle,
  selectedItems,
  type BatchDialogState,
  type BatchProgress,
  type BatchTool,
  type RenameItemInput,
} from "./batchTools";

interface BatchToolsOptions {
  songs: readonly SongEntry[];
  selected: ReadonlySet<string>;
  clearSelection: () => void;
  reload: () => void;
  gone: { readonly current: boolean };
}

export interface BatchTools {
  dialog: BatchDialogState | null;
  choose: (tool: BatchTool) => void;
  confirmPreview: () => void;
  close: () => void;
}

const PREVIEW_FAILURE: Record<"slug" | "strip", string> = { slug: "转拼音预览失败", strip: "去词预览失败" };

export function useBatchTools({ songs, selected, clearSelection, reload, gone }: BatchToolsOptions): BatchTools {
  const notify = useNotify();
  const { confirm } = useDialogs();
  const [dialog, setDialog] = useState<BatchDialogState | null>(null);
  // Each opening of the dialog gets a number; answers of an earlier one are dropped.
  const opening = useRef(0);
  const dialogRef = useRef(dialog);
  dialogRef.current = dialog;

  // A batch that skips most songs sends their events as fast as it can: the dialog shows the
  // latest of each frame. Events outside a run are not the dialog's.
  useEffect(() => {
    const fold = foldPerFrame((progress: BatchProgress) =>
      setDialog((current) => (current && current.phase === "running" ? { ...current, progress } : current)),
    );
    const stop = listen("rename-progress", (payload) => {
      if (dialogRef.current?.phase === "running") fold.push(batchProgressOf(payload));
    });
    return () => {
      stop();
      fold.cancel();
    };
  }, []);

  const live = (token: number) => !gone.current && token === opening.current;

  const startRun = useCallback(
    async (tool: BatchTool, items: RenameItemInput[], total: number) => {
      const token = ++opening.current;
      const call = runCommand(tool, items, tool.kind === "strip" ? storedStopWords() : []);
      setDialog((current) => ({
        phase: "running",
        title: runTitle(tool),
        tool,
        previews: current?.previews ?? [],
        progress: { current: 0, total, currentTitle: "" },
        results: null,
        error: null,
      }));
      let outcome;
      try {
        outcome = outcomeOfResults(tool.kind, await sendCall(call));
        if (gone.current) return;
        if (tool.scope === "selected") clearSelection();
        reload();
      } catch (error) {
        if (gone.current) return;
        outcome = outcomeOfFailure(tool.kind, total, error);
      }
      if (!live(token)) return;
      const results = { success: outcome.success, failed: outcome.failed };
      setDialog((current) =>
        current ? { ...current, phase: "done", title: doneTitle(tool, results, outcome.error), results, error: outcome.error } : current,
      );
      if (outcome.notice) notify(outcome.notice);
    },
    // `live` reads refs only.
    [clearSelection, reload, notify, gone],
  );

  const previewTexts = async (tool: BatchTool & { kind: "slug" | "strip" }) => {
    const items = tool.scope === "selected" ? selectedItems(songs, selected) : allItems(songs);
    if (items.length === 0) return;
    const token = ++opening.current;
    try {
      const answer =
        tool.kind === "slug"
          ? await callCommand("preview_slug", { items })
          : await callCommand("preview_strip", { items, customWords: storedStopWords() });
      if (!live(token)) return;
      setDialog({ phase: "preview", title: previewTitle(tool, items.length), tool, previews: answer, progress: null, results: null, error: null });
    } catch (error) {
      if (live(token)) notify(`${PREVIEW_FAILURE[tool.kind]}：${errorText(error)}`);
    }
  };

  const previewRepair = async (tool: BatchTool) => {
    const token = ++opening.current;
    setDialog({ phase: "running", title: REPAIR_SCAN_TITLE, tool, previews: [], progress: null, results: null, error: null });
    try {
      const previews = await callCommand("preview_repair_encoding");
      if (!live(token)) return;
      if (previews.length === 0) {
        setDialog(null);
        notify("编码检测完成：所有歌曲编码正常，无需修复");
        return;
      }
      setDialog({ phase: "preview", title: previewTitle(tool, previews.length), tool, previews, progress: null, results: null, error: null });
    } catch (error) {
      if (!live(token)) return;
      setDialog(null);
      notify(`编码检测失败：${errorText(error)}`);
    }
  };

  const choose = (tool: BatchTool) => {
    if (tool.kind === "repair" && tool.scope === "all") {
      void previewRepair(tool);
    } else if (tool.kind === "repair") {
      const items = selectedItems(songs, selected);
      if (items.length === 0) return;
      confirm({
        title: "修复编码（选中）",
        message: `将修复 ${items.length} 首选中歌曲的中文编码（清 bit 0，恢复正确显示）。继续？`,
        onConfirm: () => startRun(tool, items, items.length),
      });
    } else {
      void previewTexts(tool as BatchTool & { kind: "slug" | "strip" });
    }
  };

  const confirmPreview = () => {
    const current = dialogRef.current;
    if (!current || current.phase !== "preview") return;
    const { tool } = current;
    const items = itemsOfPreviews(current.previews);
    if (items.length === 0) return;
    if (tool.scope === "selected") void startRun(tool, items, items.length);
    else void startRun(tool, [], tool.kind === "repair" ? 0 : songs.length);
  };

  const close = () => {
    if (dialogRef.current?.phase === "running") return;
    opening.current += 1;
    setDialog(null);
  };

  return { dialog, choose, confirmPreview, close };
}

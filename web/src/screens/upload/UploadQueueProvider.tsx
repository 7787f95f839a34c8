// The upload queue of the root view: drops and file-dialog picks feed it, it uploads one file a
// call, follows the progress events and keeps the tray tooltip current.

import { createContext, useCallback, useContext, useEffect, useMemo, useRef, useState, type ReactNode } from "react";
import { useApp } from "../../app/AppContext";
import { textOpts } from "../../app/settings";
import { dragDrop, listen } from "../../native";
import { errorText, type TransferProgress } from "../shared/types";
import {
  applyOutcome,
  applyProgress,
  failRemaining,
  markUploading,
  outcomeOfAnswer,
  outcomeOfCallFailure,
  pendingItems,
  queueEndNotice,
  type UploadItem,
} from "./queueModel";

export const QUEUE_LINGER_MS = 1500;
/** The error of the files a lost connection left unsent. */
export const DISCONNECTED_ERROR = "设备已断开";

export interface UploadQueue {
  /** The queue runs (from its start until 1500 ms after its end). */
  uploading: boolean;
  /** The upload list. */
  uploadFiles: readonly UploadItem[];
  /** Starts the queue with paths and a memory unit; resolves when the last file is done. */
  pickFiles: (paths: string[], memUnit: number) => Promise<void>;
  /** A drag is over the window. */
  dragging: boolean;
  /** Paths of the last drop waiting for the drop dialog, or null. */
  droppedPaths: string[] | null;
  /** Forgets the dropped paths (the drop dialog was cancelled or answered). */
  clearDropped: () => void;
}

const UploadQueueContext = createContext<UploadQueue>({
  uploading: false,
  uploadFiles: [],
  pickFiles: async () => {},
  dragging: false,
  droppedPaths: null,
  clearDropped: () => {},
});

function isProgress(payload: unknown): payload is TransferProgress {
  const p = payload as TransferProgress | null;
  return !!p && typeof p === "object" && Number.isFinite(p.transferred) && Number.isFinite(p.total);
}

export function UploadQueueProvider({ children }: { children?: ReactNode }) {
  const { callCommand, notify, navigate, refreshStorage, bumpRefresh, settings, connected } = useApp();
  const [uploading, setUploading] = useState(false);
  const [uploadFiles, setUploadFiles] = useState<UploadItem[]>([]);
  const [dragging, setDragging] = useState(false);
  const [droppedPaths, setDroppedPaths] = useState<string[] | null>(null);

  const running = useRef(false);
  const currentIndex = useRef(0);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const connectedRef = useRef(connected);
  connectedRef.current = connected;
  const lingerTimer = useRef<number | undefined>(undefined);

  useEffect(() => () => window.clearTimeout(lingerTimer.current), []);

  // Progress of the call that runs belongs to the item at the current index.
  useEffect(() => {
    const onProgress = (payload: unknown) => {
      if (!isProgress(payload)) return;
      // Read the index now: the updater runs later, maybe after the next file has started.
      const index = currentIndex.current;
      setUploadFiles((items) => applyProgress(items, index, payload));
    };
    const stops = [listen("upload-progress", onProgress), listen("download-progress", onProgress)];
    return () => stops.forEach((stop) => stop());
  }, []);

  // The tray tooltip follows the queue: [finished items, all items]. Files finish in order and
  // progress events change no count, so the pair is sent whenever one of its numbers changes.
  const reportTray = useCallback(
    (finished: number, count: number) => {
      callCommand("update_tray_tooltip", { connected: true, transferring: [finished, count] }).catch(() => {});
    },
    [callCommand],
  );

  const finish = useCallback(() => {
    lingerTimer.current = window.setTimeout(() => {
      running.current = false;
      setUploading(false);
      setUploadFiles([]);
      callCommand("update_tray_tooltip", { connected: connectedRef.current, transferring: null }).catch(() => {});
    }, QUEUE_LINGER_MS);
  }, [callCommand]);

  const pickFiles = useCallback(
    async (paths: string[], memUnit: number) => {
      if (running.current) return;
      running.current = true;
      setUploading(true);
      notify(null);
      navigate("transmission");
      try {
        const files = await callCommand<string[]>("expand_paths", { paths });
        const list = Array.isArray(files) ? files.filter((file): file is string => typeof file === "string") : [];
        if (list.length === 0) {
          notify("没有找到 MP3 文件");
          running.current = false;
          setUploading(false);
          return;
        }
        currentIndex.current = 0;
        setUploadFiles(pendingItems(list));
        reportTray(0, list.length);
        let success = 0;
        let failed = 0;
        const startedConnected = connectedRef.current;
        for (let index = 0; index < list.length; index += 1) {
          if (startedConnected && !connectedRef.current) {
            // The player is gone: the files not sent yet can only fail.
            const from = index;
            setUploadFiles((current) => failRemaining(current, from, DISCONNECTED_ERROR));
            failed += list.length - index;
            reportTray(list.length, list.length);
            break;
          }
          currentIndex.current = index;
          setUploadFiles((current) => markUploading(current, index));
          let outcome;
          try {
            const answer = await callCommand("upload_song_batch", {
              paths: [list[index]],
              memUnit,
              textOpts: textOpts(settingsRef.current),
            });
            outcome = outcomeOfAnswer(answer);
          } catch (error) {
            outcome = outcomeOfCallFailure(errorText(error));
          }
          const result = outcome;
          setUploadFiles((current) => applyOutcome(current, index, result));
          if (result.ok) success += 1;
          else {
            failed += 1;
            notify(result.notice);
          }
          reportTray(index + 1, list.length);
        }
        notify(queueEndNotice(success, failed));
        await refreshStorage();
        bumpRefresh();
      } catch (error) {
        notify(`上传失败：${errorText(error)}`);
      }
      finish();
    },
    [callCommand, notify, navigate, refreshStorage, bumpRefresh, finish, reportTray],
  );

  // Drag and drop while connected: a drop outside an upload waits for the drop dialog.
  useEffect(() => {
    if (!connected) {
      // A drop left waiting when the connection ended must not come back with the next one.
      setDragging(false);
      setDroppedPaths(null);
      return;
    }
    return dragDrop.onDragDropEvent((event) => {
      if (event.type === "enter") setDragging(true);
      else if (event.type === "leave") setDragging(false);
      else if (event.type === "drop") {
        setDragging(false);
        if (!running.current) setDroppedPaths(Array.isArray(event.paths) ? event.paths.filter((path) => typeof path === "string") : []);
      }
    });
  }, [connected]);

  const clearDropped = useCallback(() => setDroppedPaths(null), []);

  const value = useMemo<UploadQueue>(
    () => ({ uploading, uploadFiles, pickFiles, dragging, droppedPaths, clearDropped }),
    [uploading, uploadFiles, pickFiles, dragging, droppedPaths, clearDropped],
  );
  return <UploadQueueContext.Provider value={value}>{children}</UploadQueueContext.Provider>;
}

export function useUploadQueue(): UploadQueue {
  return useContext(UploadQueueContext);
}

// The upload queue of the root view: drops and file-dialog picks feed it, it uploads one file a
// call, follows the progress events and keeps the tray tooltip current.

import {
  createContext,
  useCallback,
  useContext,
  useEffect,
  useMemo,
  useRef,
  useState,
  useSyncExternalStore,
  type ReactNode,
} from "react";
import { useConnection, useDeviceData, useNotify, useSettings, useView } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { textOpts } from "../../app/settings";
import { dragDrop, listen } from "../../native";
import { errorText, type TransferProgress } from "../shared/types";
import {
  applyOutcome,
  applyProgress,
  failRemaining,
  markUploading,
  withProgress,
  outcomeOfAnswer,
  outcomeOfCallFailure,
  pendingItems,
  queueEndNotice,
  type UploadItem,
} from "./queueModel";
import { createProgressStore, type ProgressStore } from "./progressStore";

export const QUEUE_LINGER_MS = 1500;
/** The error of the files a lost connection left unsent. */
export const DISCONNECTED_ERROR = "设备已断开";

export interface UploadQueue {
  /** The queue runs (from its start until 1500 ms after its end). */
  uploading: boolean;
  /** The upload list: names, statuses, errors, and the bytes of the files that have ended
   * (the bytes of the file on its way are in useUploadProgress). */
  uploadFiles: readonly UploadItem[];
  /** Empties the list that a queue with failures left behind; nothing while a queue runs. */
  closeList: () => void;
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
  closeList: () => {},
  pickFiles: async () => {},
  dragging: false,
  droppedPaths: null,
  clearDropped: () => {},
});

const UploadProgressContext = createContext<ProgressStore>(createProgressStore());

function isProgress(payload: unknown): payload is TransferProgress {
  const p = payload as TransferProgress | null;
  return !!p && typeof p === "object" && Number.isFinite(p.transferred) && Number.isFinite(p.total);
}

export function UploadQueueProvider({ children }: { children?: ReactNode }) {
  const notify = useNotify();
  const { navigate, bumpRefresh } = useView();
  const { refreshStorage } = useDeviceData();
  const { settings } = useSettings();
  const { connected } = useConnection();
  const [uploading, setUploading] = useState(false);
  const [uploadFiles, setUploadFiles] = useState<readonly UploadItem[]>([]);
  const [progress] = useState(createProgressStore);
  const [dragging, setDragging] = useState(false);
  const [droppedPaths, setDroppedPaths] = useState<string[] | null>(null);

  const running = useRef(false);
  const currentIndex = useRef(0);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const connectedRef = useRef(connected);
  connectedRef.current = connected;
  const lingerTimer = useRef<number | undefined>(undefined);

  useEffect(
    () => () => {
      window.clearTimeout(lingerTimer.current);
      progress.dispose();
    },
    [progress],
  );

  // Progress of the call that runs belongs to the item at the current index. It goes to the
  // progress store, not to the list, so the root view is not drawn again for each event.
  useEffect(() => {
    const onProgress = (payload: unknown) => {
      if (!isProgress(payload)) return;
      if (running.current) progress.record(currentIndex.current, payload);
    };
    const stops = [listen("upload-progress", onProgress), listen("download-progress", onProgress)];
    return () => stops.forEach((stop) => stop());
  }, [progress]);

  // The tray tooltip follows the queue: [finished items, all items]. Files finish in order and
  // progress events change no count, so the pair is sent whenever one of its numbers changes.
  const reportTray = useCallback(
    (finished: number, count: number) => {
      callCommand("update_tray_tooltip", { connected: true, transferring: [finished, count] }).catch(() => {});
    },
    [],
  );

  // A queue with failures leaves its list, so the user can still read which files failed and why.
  const finish = useCallback((keepList: boolean) => {
    lingerTimer.current = window.setTimeout(() => {
      running.current = false;
      setUploading(false);
      if (!keepList) {
        setUploadFiles([]);
        progress.reset();
      }
      callCommand("update_tray_tooltip", { connected: connectedRef.current, transferring: null }).catch(() => {});
    }, QUEUE_LINGER_MS);
  }, [progress]);

  const closeList = useCallback(() => {
    if (running.current) return;
    setUploadFiles([]);
    progress.reset();
  }, [progress]);

  const pickFiles = useCallback(
    async (paths: string[], memUnit: number) => {
      if (running.current) return;
      running.current = true;
      window.clearTimeout(lingerTimer.current);
      progress.reset();
      setUploading(true);
      notify(null);
      navigate("transmission");
      let failed = 0;
      try {
        const files = await callCommand("expand_paths", { paths });
        const list = Array.isArray(files) ? files.filter((file): file is string => typeof file === "string") : [];
        if (list.length === 0) {
          notify("没有找到 MP3 文件");
          running.current = false;
          setUploading(false);
          setUploadFiles([]);
          return;
        }
        currentIndex.current = 0;
        setUploadFiles(pendingItems(list));
        reportTray(0, list.length);
        let success = 0;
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
          const last = progress.take(index);
          setUploadFiles((current) => applyOutcome(last ? applyProgress(current, index, last) : current, index, result));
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
      finish(failed > 0);
    },
    [notify, navigate, refreshStorage, bumpRefresh, finish, reportTray, progress],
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
    () => ({ uploading, uploadFiles, closeList, pickFiles, dragging, droppedPaths, clearDropped }),
    [uploading, uploadFiles, closeList, pickFiles, dragging, droppedPaths, clearDropped],
  );
  return (
    <UploadQueueContext.Provider value={value}>
      <UploadProgressContext.Provider value={progress}>{children}</UploadProgressContext.Provider>
    </UploadQueueContext.Provider>
  );
}

// The upload list with the bytes of the file on its way, for the views that show them; they are
// drawn again at most once per progress interval.
export function useUploadProgress(items: readonly UploadItem[]): readonly UploadItem[] {
  const store = useContext(UploadProgressContext);
  const progress = useSyncExternalStore(store.subscribe, store.snapshot);
  return useMemo(() => withProgress(items, progress), [items, progress]);
}

export function useUploadQueue(): UploadQueue {
  return useContext(UploadQueueContext);
}

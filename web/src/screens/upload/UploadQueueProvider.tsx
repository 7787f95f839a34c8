// The upload queue of the root view: drops and file-dialog picks feed it, it uploads one file a
// call, follows the progress events and keeps the tray tooltip current. Its list is kept in the
// session storage, so that a reload of the page shows what was left unsent (queueSession.ts).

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
import { useConnection, useDeviceData, useNotify, useSettings, useTray, useView } from "../../app/AppContext";
import { callCommand } from "../../app/commandBridge";
import { textOpts } from "../../app/settings";
import { dragDrop, listen } from "../../native";
import { errorText, withUnit, type TransferProgress } from "../shared/types";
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
  interruptedIndexes,
  type UploadItem,
} from "./queueModel";
import { checkedItem, loadSavedQueue, restoredItems, saveQueue, savedQueueOf } from "./queueSession";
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
  /** Sends the files a reload of the page left unsent, to the unit they were meant for. */
  resendInterrupted: () => Promise<void>;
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
  resendInterrupted: async () => {},
  pickFiles: async () => {},
  dragging: false,
  droppedPaths: null,
  clearDropped: () => {},
});

const UploadProgressContext = createContext<ProgressStore>(createProgressStore());

export function UploadQueueProvider({ children }: { children?: ReactNode }) {
  const notify = useNotify();
  const { navigate, bumpRefresh } = useView();
  const { refreshStorage } = useDeviceData();
  const { settings } = useSettings();
  const { connected, connectedNow, playerLostNow, demoMode } = useConnection();
  const tray = useTray();
  // What a page that went away left of its queue, read once.
  const [restored] = useState(() => {
    const saved = loadSavedQueue();
    const items = saved && restoredItems(saved);
    return saved && items ? { memUnit: saved.memUnit, paths: saved.items.map((item) => item.path), items } : null;
  });
  const [uploading, setUploading] = useState(false);
  const [uploadFiles, setUploadFiles] = useState<readonly UploadItem[]>(() => restored?.items ?? []);
  const [progress] = useState(createProgressStore);
  const [dragging, setDragging] = useState(false);
  const [droppedPaths, setDroppedPaths] = useState<string[] | null>(null);

  const running = useRef(false);
  const currentIndex = useRef(0);
  const settingsRef = useRef(settings);
  settingsRef.current = settings;
  const lingerTimer = useRef<number | undefined>(undefined);
  // The list's files and unit, beside the items, for the session storage and "重新发送".
  const queuePaths = useRef<readonly string[]>(restored?.paths ?? []);
  const queueUnit = useRef(restored?.memUnit ?? 0);
  const listRef = useRef(uploadFiles);
  listRef.current = uploadFiles;
  // The size that the progress events gave the file on its way, which the list itself learns
  // only when the file ends.
  const savedTotal = useRef<{ index: number; total: number } | null>(null);
  const persist = useCallback((items: readonly UploadItem[]) => {
    const known = savedTotal.current;
    const withTotal = known && items[known.index]?.total === 0 ? items.map((item, i) => (i === known.index ? { ...item, total: known.total } : item)) : items;
    saveQueue(items.length === 0 ? null : savedQueueOf(queueUnit.current, queuePaths.current, withTotal));
  }, []);

  // The list as it changes goes to the session storage; an empty one leaves nothing there.
  useEffect(() => persist(uploadFiles), [uploadFiles, persist]);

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
    const onProgress = (payload: TransferProgress) => {
      if (!running.current) return;
      const index = currentIndex.current;
      progress.record(index, payload);
      // The size of the file on its way is kept too: after a reload it tells the song apart.
      if (savedTotal.current?.index !== index || savedTotal.current.total !== payload.total) {
        savedTotal.current = { index, total: payload.total };
        persist(listRef.current);
      }
    };
    const stops = [listen("upload-progress", onProgress), listen("download-progress", onProgress)];
    return () => stops.forEach((stop) => stop());
  }, [progress, persist]);

  // The tray tooltip follows the queue: [finished items, all items]. Files finish in order and
  // progress events change no count, so the pair is told whenever one of its numbers changes.
  const reportTray = useCallback((finished: number, count: number) => tray.transfer([finished, count]), [tray]);

  // An empty list keeps nothing of its queue: a folder of thousands of files would otherwise
  // stay in its paths for the life of the page.
  const emptyList = useCallback(() => {
    setUploadFiles([]);
    progress.reset();
    queuePaths.current = [];
    savedTotal.current = null;
  }, [progress]);

  // A queue with failures leaves its list, so the user can still read which files failed and why.
  const finish = useCallback(
    (keepList: boolean) => {
      lingerTimer.current = window.setTimeout(() => {
        running.current = false;
        setUploading(false);
        if (!keepList) emptyList();
        tray.transfer(null);
      }, QUEUE_LINGER_MS);
    },
    [emptyList, tray],
  );

  const closeList = useCallback(() => {
    if (!running.current) emptyList();
  }, [emptyList]);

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
        const list = await callCommand("expand_paths", { paths });
        if (list.length === 0) {
          notify("没有找到 MP3 文件");
          running.current = false;
          setUploading(false);
          setUploadFiles([]);
          return;
        }
        currentIndex.current = 0;
        queuePaths.current = list;
        queueUnit.current = memUnit;
        savedTotal.current = null;
        setUploadFiles(pendingItems(list));
        reportTray(0, list.length);
        let success = 0;
        const startedConnected = connectedNow();
        // A player that left is said by its own notice, which the files' failures do not replace.
        const lost = () => startedConnected && playerLostNow();
        for (let index = 0; index < list.length; index += 1) {
          if (startedConnected && !connectedNow()) {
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
            if (!lost()) notify(result.notice);
          }
          reportTray(index + 1, list.length);
        }
        if (!lost()) notify(queueEndNotice(success, failed));
        await refreshStorage();
        bumpRefresh();
      } catch (error) {
        notify(`上传失败：${errorText(error)}`);
      }
      finish(failed > 0);
    },
    [notify, navigate, refreshStorage, bumpRefresh, finish, reportTray, progress, connectedNow, playerLostNow],
  );

  const resendInterrupted = useCallback(async () => {
    if (running.current) return;
    const paths = interruptedIndexes(listRef.current).map((index) => queuePaths.current[index]);
    if (paths.length > 0) await pickFiles(paths, queueUnit.current);
  }, [pickFiles]);

  // The file that was on its way when the page went away: once a player is connected, its unit
  // is listed (after the upload that may still run has let the player go) and the list shows
  // what the player answered.
  useEffect(() => {
    if (!connected || demoMode) return;
    const index = uploadFiles.findIndex((item) => item.status === "checking");
    if (index < 0) return;
    let gone = false;
    const asked = uploadFiles;
    const memUnit = queueUnit.current;
    void (async () => {
      // Waits behind whatever holds the player, that upload first.
      await callCommand("get_storage", { memUnit }).catch(() => {});
      let answered: UploadItem;
      try {
        answered = checkedItem(asked[index], withUnit(await callCommand("list_songs", { memUnit }), memUnit));
      } catch (error) {
        answered = { ...asked[index], status: "interrupted", error: `无法确认是否已传完：${errorText(error)}` };
      }
      if (!gone) setUploadFiles((current) => (current === asked ? current.map((item, i) => (i === index ? answered : item)) : current));
    })();
    return () => {
      gone = true;
    };
  }, [connected, demoMode, uploadFiles]);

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
        if (!running.current) setDroppedPaths(event.paths);
      }
    });
  }, [connected]);

  const clearDropped = useCallback(() => setDroppedPaths(null), []);

  const value = useMemo<UploadQueue>(
    () => ({ uploading, uploadFiles, closeList, resendInterrupted, pickFiles, dragging, droppedPaths, clearDropped }),
    [uploading, uploadFiles, closeList, resendInterrupted, pickFiles, dragging, droppedPaths, clearDropped],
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

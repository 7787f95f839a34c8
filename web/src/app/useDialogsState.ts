// The views that any page may open over itself: the confirm card, the player bar, the detail
// dialog and the force-add dialog.

import { useCallback, useMemo, useState } from "react";
import { callCommand } from "./commandBridge";
import type { ConfirmRequest, DialogActions, DialogState, Notify } from "./appContexts";
import { errorText, type SongEntry } from "../screens/shared/types";

export interface DialogsState {
  actions: DialogActions;
  state: DialogState;
  confirmRequest: ConfirmRequest | null;
  closeConfirm: () => void;
}

export function useDialogsState(notify: Notify): DialogsState {
  const [playingSong, setPlayingSong] = useState<SongEntry | null>(null);
  const [detailSong, setDetailSong] = useState<SongEntry | null>(null);
  const [confirmRequest, setConfirmRequest] = useState<ConfirmRequest | null>(null);
  const [forceAddOpen, setForceAddOpen] = useState(false);

  const playSong = useCallback(
    async (song: SongEntry) => {
      setPlayingSong(song);
      try {
        await callCommand("play_song", { fileNo: song.file_no, memUnit: song.mem_unit });
      } catch (error) {
        notify(`播放失败：${errorText(error)}`);
        // Only hide the bar when no other song has been started meanwhile.
        setPlayingSong((current) => (current === song ? null : current));
      }
    },
    [notify],
  );

  // Made once: every member is a state setter or a stable callback.
  const actions = useMemo<DialogActions>(
    () => ({
      confirm: setConfirmRequest,
      playSong,
      closePlayer: () => setPlayingSong(null),
      showDetail: setDetailSong,
      closeDetail: () => setDetailSong(null),
      openForceAdd: () => setForceAddOpen(true),
      closeForceAdd: () => setForceAddOpen(false),
    }),
    [playSong],
  );
  const state = useMemo<DialogState>(() => ({ playingSong, detailSong, forceAddOpen }), [playingSong, detailSong, forceAddOpen]);
  const closeConfirm = useCallback(() => setConfirmRequest(null), []);
  return { actions, state, confirmRequest, closeConfirm };
}

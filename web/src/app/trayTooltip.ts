// The tray tooltip says two things: whether a player is connected, and how far the upload queue
// has come. Each has one source (the connection state, the queue) and both meet here, so that
// one never overwrites the other: a change of either sends both as they stand.

import { useEffect, useState } from "react";
import type { ArgsOf } from "../native/commands";
import { callCommand } from "./commandBridge";

export type TrayArgs = ArgsOf<"update_tray_tooltip">;
/** Finished files and all files of the queue, or null when no queue runs. */
export type TransferCounts = NonNullable<TrayArgs["transferring"]>;

export interface TrayTooltip {
  connection: (connected: boolean) => void;
  transfer: (counts: TransferCounts | null) => void;
}

// Sends the tooltip's figures whenever they change; the same figures again send nothing.
export function createTrayTooltip(send: (args: TrayArgs) => void): TrayTooltip {
  let connected = false;
  let transferring: TransferCounts | null = null;
  let sent: string | null = null;
  const flush = () => {
    const args: TrayArgs = { connected, transferring };
    const text = JSON.stringify(args);
    if (text === sent) return;
    sent = text;
    send(args);
  };
  return {
    connection(on) {
      connected = on;
      flush();
    },
    transfer(counts) {
      transferring = counts;
      flush();
    },
  };
}

// Once at start, and then whenever the connection flag or the queue's counts change; a failure
// to set the tooltip changes nothing else.
export function useTrayTooltip(connected: boolean): TrayTooltip {
  const [tray] = useState(() => createTrayTooltip((args) => void callCommand("update_tray_tooltip", args).catch(() => {})));
  useEffect(() => tray.connection(connected), [tray, connected]);
  return tray;
}

import { useRef } from "react";

// A number raised on every change of the connection: work started under an earlier one
// compares it to the number it began with and drops its late answers.
export type ConnectionEpoch = { readonly current: number };

export function useConnectionEpoch(): { epoch: ConnectionEpoch; raise: () => void } {
  const epoch = useRef(0);
  const raise = useRef(() => void (epoch.current += 1)).current;
  return { epoch, raise };
}

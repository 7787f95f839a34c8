import { useEffect, useState } from "react";
import { appWindow } from "../native";

// Whether the window is maximised: read at once and again after every resize; failures ignored.
export function useMaximized(): boolean {
  const [maximized, setMaximized] = useState(false);
  useEffect(() => {
    let gone = false;
    const read = () =>
      appWindow
        .isMaximized()
        .then((value) => !gone && setMaximized(value))
        .catch(() => {});
    void read();
    const unlisten = appWindow.onResized(() => void read());
    return () => {
      gone = true;
      unlisten();
    };
  }, []);
  return maximized;
}

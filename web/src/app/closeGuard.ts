import { appWindow } from "../native";

// Destroys the window at once; when that fails, falls back to a close request. Failures of both
// are ignored: there is nothing left to tell the user.
export async function forceCloseWindow(): Promise<void> {
  try {
    await appWindow.destroy();
  } catch {
    await appWindow.close().catch(() => {});
  }
}

// Registers the close-requested handler: while `transferring()` it holds the close back and calls
// `onHeld`; otherwise the close goes on.
export function guardClose(transferring: boolean, onHeld: () => void): () => void {
  return appWindow.onCloseRequested((event) => {
    if (transferring) {
      event.preventDefault();
      onHeld();
    }
  });
}

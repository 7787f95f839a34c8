import { AppProvider, useApp } from "./AppContext";
import { ConnectedFrame } from "./ConnectedFrame";
import { DebugPanel, useDebugShortcut } from "./DebugPanel";
import { ResizeEdges } from "./ResizeEdges";
import { ConnectScreen, UploadQueueProvider, useUploadQueue } from "./screens";
import { TitleBar } from "./TitleBar";
import { transferRuns } from "./titleText";

interface QueueView {
  uploading: boolean;
  uploadFiles?: readonly { status: string }[];
}

// The root view: the title bar, then the connect screen or the connected frame.
export function RootView() {
  const { connected, mobile, route } = useApp();
  const queue = useUploadQueue() as QueueView;
  const transferring = transferRuns(queue.uploading, queue.uploadFiles);
  useDebugShortcut();
  return (
    <div className={`app-root${mobile ? " mobile" : ""}${connected ? " connected" : ""}`}>
      {!mobile && <TitleBar route={connected ? route : null} transferring={transferring} />}
      {connected ? (
        <ConnectedFrame uploading={queue.uploading} />
      ) : (
        <div className="connect-host">
          <ConnectScreen />
          <DebugPanel />
        </div>
      )}
      {!mobile && <ResizeEdges />}
    </div>
  );
}

export function App() {
  return (
    <AppProvider>
      <UploadQueueProvider>
        <RootView />
      </UploadQueueProvider>
    </AppProvider>
  );
}

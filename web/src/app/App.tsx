import { useEffect } from "react";
import { AppProvider, useConnection, useView } from "./AppContext";
import { preloadAfterFirstFrames } from "./connectedFrameChunk";
import { ConnectedFrameHost } from "./ConnectedFrameHost";
import { DebugPanel, useDebugShortcut } from "./DebugPanel";
import { ConnectScreen, UploadQueueProvider, useUploadQueue } from "./firstScreen";
import { ResizeEdges } from "./ResizeEdges";
import { TitleBar } from "./TitleBar";
import { isTransferRunning } from "../screens/upload/queueModel";

// The root view: the title bar, then the connect screen or the connected frame.
export function RootView() {
  const { connected } = useConnection();
  const { mobile, route } = useView();
  const queue = useUploadQueue();
  const transferring = isTransferRunning(queue.uploading, queue.uploadFiles);
  useDebugShortcut();
  useEffect(() => preloadAfterFirstFrames(), []);
  return (
    <div className={`app-root${mobile ? " mobile" : ""}${connected ? " connected" : ""}`}>
      {!mobile && <TitleBar route={connected ? route : null} transferring={transferring} />}
      {connected ? (
        <ConnectedFrameHost uploading={queue.uploading} />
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

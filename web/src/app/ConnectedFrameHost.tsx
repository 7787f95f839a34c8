// Hosts the connected frame, whose script loads after the first screen: the frame itself once
// the script is in, meanwhile the frame's empty bars, and should it fail a way to try again or
// out (back to the connect screen, or closing the program), so the user is never stuck there.

import { Component, lazy, Suspense, useMemo, useState, type ComponentProps, type ReactNode } from "react";
import { appWindow } from "../native";
import { errorText } from "../screens/shared/types";
import { useConnection, useView } from "./AppContext";
import { loadConnectedFrame, loadedConnectedFrame, type FrameModule } from "./connectedFrameChunk";

type FrameProps = ComponentProps<FrameModule["ConnectedFrame"]>;

// The frame's bars while its script is still loading, so the window keeps its layout.
function FrameWhileLoading({ mobile, children }: { mobile: boolean; children?: ReactNode }) {
  return (
    <>
      {!mobile && <div className="top-bar loading" />}
      <div className="launcher">{children}</div>
    </>
  );
}

interface BoundaryProps {
  mobile: boolean;
  onRetry: () => void;
  onDisconnect: () => void;
  children: ReactNode;
}

// A script that failed to load leaves the bars and says so, instead of an empty window.
class LoadFailureBoundary extends Component<BoundaryProps, { error: string | null }> {
  state = { error: null as string | null };

  static getDerivedStateFromError(error: unknown) {
    return { error: errorText(error) };
  }

  render() {
    if (this.state.error === null) return this.props.children;
    return (
      <FrameWhileLoading mobile={this.props.mobile}>
        <div className="content-area">
          <div className="home-hint">
            <div className="home-hint-title">界面加载失败</div>
            <div className="home-hint-sub">{this.state.error}</div>
            <div className="load-failure-actions">
              <button type="button" className="batch-btn primary" onClick={this.props.onRetry}>
                重试
              </button>
              <button type="button" className="batch-btn" onClick={this.props.onDisconnect}>
                断开并返回
              </button>
              {/* A close request: the close guard still asks while a transfer runs. */}
              <button type="button" className="batch-btn" onClick={() => void appWindow.close().catch(() => {})}>
                关闭程序
              </button>
            </div>
          </div>
        </div>
      </FrameWhileLoading>
    );
  }
}

export function ConnectedFrameHost({ load = loadConnectedFrame, ...props }: FrameProps & { load?: () => Promise<FrameModule> }) {
  const { mobile } = useView();
  const { disconnect } = useConnection();
  const [attempt, setAttempt] = useState(0);
  // The frame as soon as its script is in, else a lazy one that suspends; a new one per attempt,
  // as a lazy component that failed stays failed. Chosen here, where nothing suspends, so a
  // frame once built is not built again.
  const Frame = useMemo(() => {
    const ready = loadedConnectedFrame();
    return ready ? ready.ConnectedFrame : lazy(() => load().then((module) => ({ default: module.ConnectedFrame })));
  }, [load, attempt]);
  return (
    <LoadFailureBoundary key={attempt} mobile={mobile} onRetry={() => setAttempt((n) => n + 1)} onDisconnect={() => void disconnect()}>
      <Suspense fallback={<FrameWhileLoading mobile={mobile} />}>
        <Frame {...props} />
      </Suspense>
    </LoadFailureBoundary>
  );
}

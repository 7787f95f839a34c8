import { useDialogState, useView } from "./AppContext";
import { ContentArea } from "./ContentArea";
import { DebugPanel } from "./DebugPanel";
import { MobileTabBar } from "./MobileTabBar";
import { NoticeToast } from "./NoticeToast";
import { DetailDialogScreen, DropOverlay, PlayerBarScreen } from "./screens";
import { StorageStatusBar } from "./StorageStatusBar";
import { TopBar } from "./TopBar";

export function ConnectedFrame({ uploading }: { uploading: boolean }) {
  const { mobile } = useView();
  const { playingSong, detailSong } = useDialogState();
  return (
    <>
      {!mobile && <TopBar uploading={uploading} />}
      <div className="launcher">
        <ContentArea />
        {PlayerBarScreen && playingSong && <PlayerBarScreen />}
        <NoticeToast />
        <StorageStatusBar />
        <DropOverlay />
        {DetailDialogScreen && detailSong && <DetailDialogScreen />}
        <DebugPanel />
      </div>
      {mobile && <MobileTabBar uploading={uploading} />}
    </>
  );
}

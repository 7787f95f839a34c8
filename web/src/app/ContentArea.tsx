import type { ComponentType } from "react";
import { useView } from "./AppContext";
import type { Route } from "./routes";
import {
  AboutPage,
  DevicePage,
  PlaylistsPage,
  SettingsPage,
  SongsPage,
  SyncPage,
  TransmissionPage,
  UploadPage,
  UploadTransferPage,
} from "./screens";

const PAGES: Record<Route, ComponentType> = {
  songs: SongsPage,
  playlists: PlaylistsPage,
  upload: UploadPage,
  sync: SyncPage,
  "device-info": DevicePage,
  transmission: TransmissionPage,
  settings: SettingsPage,
  about: AboutPage,
};

export function pageFor(route: Route, mobile: boolean): ComponentType {
  // The mobile layout has one tab for both the upload and the transmission page.
  if (mobile && (route === "upload" || route === "transmission")) return UploadTransferPage;
  return PAGES[route];
}

export function ContentArea() {
  const { route, mobile } = useView();
  if (!route) {
    return (
      <div className="content-area">
        <div className="home-hint">
          <div className="home-hint-title">选择上方功能开始操作</div>
          <div className="home-hint-sub">提示：可直接拖拽 MP3 文件或文件夹到任意位置上传</div>
        </div>
      </div>
    );
  }
  const Page = pageFor(route, mobile);
  // Keyed by route, so every change of page builds the page afresh.
  return (
    <div className="content-area">
      <div className="page-view" key={route}>
        <Page />
      </div>
    </div>
  );
}

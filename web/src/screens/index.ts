// The screens that hang in the root view. Each page takes no props and reads the root view's
// state through the hooks of app/appContexts.ts; the upload queue wraps the connected frame.
export { ConnectScreen } from "./connect/ConnectScreen";
export { SongsPage } from "./songs/SongsPage";
export { PlayerBar } from "./songs/PlayerBar";
export { DetailDialog } from "./songs/DetailDialog";
export { PlaylistsPage } from "./playlists/PlaylistsPage";
export { DevicePage } from "./device/DevicePage";
export { UploadPage } from "./upload/UploadPage";
export { TransmissionPage } from "./upload/TransmissionPage";
export { UploadTransferPage } from "./upload/UploadTransferPage";
export { UploadQueueProvider, useUploadQueue } from "./upload/UploadQueueProvider";
export { DropOverlay } from "./upload/DropOverlay";
export { SyncPage } from "./sync/SyncPage";
export { SettingsPage } from "./settings/SettingsPage";
export { AboutPage } from "./about/AboutPage";

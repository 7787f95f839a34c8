// What the page shows before a player is connected, and the upload queue that wraps every
// screen; the connected frame and its screens load after the first screen (connectedFrameChunk).
export { ConnectScreen } from "../screens/connect/ConnectScreen";
export { UploadQueueProvider, useUploadQueue } from "../screens/upload/UploadQueueProvider";

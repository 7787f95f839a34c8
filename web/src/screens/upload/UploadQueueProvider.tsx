import { createContext, useContext, type ReactNode } from "react";

export interface UploadQueue {
  uploading: boolean;
}

const UploadQueueContext = createContext<UploadQueue>({ uploading: false });

export function UploadQueueProvider({ children }: { children?: ReactNode }) {
  return <UploadQueueContext.Provider value={{ uploading: false }}>{children}</UploadQueueContext.Provider>;
}

export function useUploadQueue(): UploadQueue {
  return useContext(UploadQueueContext);
}

// Renders screens inside the real root-view provider, with the shell replaced by the fake one.

import { act, render } from "@testing-library/react";
import type { ReactNode } from "react";
import { AppProvider } from "../../app/AppContext";
import { useAppProbe, type AppProbeValue } from "./appProbe";
import { UploadQueueProvider, useUploadQueue, type UploadQueue } from "../upload/UploadQueueProvider";

export interface Probe {
  app: AppProbeValue;
  queue: UploadQueue;
}

export async function settle(ms = 0): Promise<void> {
  await act(async () => {
    await new Promise((resolve) => setTimeout(resolve, ms));
  });
}

export async function renderWithApp(children: ReactNode): Promise<Probe> {
  const probe = {} as Probe;
  function Spy() {
    probe.app = useAppProbe();
    probe.queue = useUploadQueue();
    return null;
  }
  render(
    <AppProvider>
      <UploadQueueProvider>
        {children}
        <Spy />
      </UploadQueueProvider>
    </AppProvider>,
  );
  await settle();
  return probe;
}

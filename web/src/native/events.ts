// Every event the back-end broadcasts to the page: its name and its payload, read once as it
// arrives. The names are those of the back-end's own table of events; a payload that cannot be
// one of its event is dropped, as if it had not come.

import type { ListingProgress, RenameProgress, TransferProgress } from "./records";
import { count, isCount, isFields, text } from "./decode";

/** The payload of "device-removed" carries nothing. */
export type DeviceRemoved = Record<string, never>;

export interface EventMap {
  "upload-progress": TransferProgress;
  "download-progress": TransferProgress;
  "rename-progress": RenameProgress;
  "device-removed": DeviceRemoved;
  "listing-progress": ListingProgress;
}

export type EventName = keyof EventMap;

function transferProgress(raw: unknown): TransferProgress | null {
  if (!isFields(raw) || !Number.isFinite(raw.transferred) || !Number.isFinite(raw.total)) return null;
  return { transferred: raw.transferred as number, total: raw.total as number };
}

function renameProgress(raw: unknown): RenameProgress | null {
  if (!isFields(raw)) return null;
  return { current: count(raw.current), total: count(raw.total), current_title: text(raw.current_title), phase: text(raw.phase) };
}

// A walk of no slots tells nothing.
function listingProgress(raw: unknown): ListingProgress | null {
  if (!isFields(raw)) return null;
  const { mem_unit, read, total } = raw;
  if (!isCount(mem_unit) || !isCount(read) || !isCount(total) || total === 0) return null;
  return { mem_unit, read, total };
}

const eventDecoders: { [E in EventName]: (raw: unknown) => EventMap[E] | null } = {
  "upload-progress": transferProgress,
  "download-progress": transferProgress,
  "rename-progress": renameProgress,
  "device-removed": () => ({}),
  "listing-progress": listingProgress,
};

export const EVENT_NAMES = Object.keys(eventDecoders) as readonly EventName[];

// The event's payload as its type, or null when it cannot be one.
export function decodeEvent<E extends EventName>(name: E, raw: unknown): EventMap[E] | null {
  return (eventDecoders[name] as (raw: unknown) => EventMap[E] | null)(raw);
}

// Which news are new to the player: the rail's marker on News. An item is new when a watermark is
// set, the item is not marked read, and it came out after the watermark and within the last two
// weeks. Opening the News screen moves the watermark up to the newest item; reading an item marks
// it read. Read marks older than 30 days are dropped whenever the record changes.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { guardedStorage } from "../prefs/store";

const DAY_MS = 86_400_000;
export const NEW_FOR_MS = 14 * DAY_MS;
export const READ_KEPT_MS = 30 * DAY_MS;

export type NewsSeen = {
  /** The newest publication time seen on the News screen, in milliseconds; null until it was first opened. */
  watermark: number | null;
  /** News item id to the time it was read, in milliseconds. */
  read: Record<string, number>;
};

export type NewsStamp = { id: string; publishedAt: string };

function published(item: NewsStamp): number {
  const at = Date.parse(item.publishedAt);
  return Number.isFinite(at) ? at : Number.NaN;
}

export function isNewsNew(item: NewsStamp, seen: NewsSeen, now: number): boolean {
  if (seen.watermark === null || seen.read[item.id] !== undefined) return false;
  const at = published(item);
  return at > seen.watermark && at > now - NEW_FOR_MS;
}

export function hasUnseenNews(items: readonly NewsStamp[], seen: NewsSeen, now: number): boolean {
  return items.some((item) => isNewsNew(item, seen, now));
}

function keptReads(read: Record<string, number>, now: number): Record<string, number> {
  const kept: Record<string, number> = {};
  for (const [id, at] of Object.entries(read)) if (at >= now - READ_KEPT_MS) kept[id] = at;
  return kept;
}

/** The record after the News screen showed `items`: the watermark never moves back. */
export function advancedWatermark(items: readonly NewsStamp[], seen: NewsSeen, now: number): NewsSeen {
  const times = items.map(published).filter(Number.isFinite);
  const newest = times.length > 0 ? Math.max(...times) : null;
  const watermark = newest === null ? seen.watermark : Math.max(seen.watermark ?? newest, newest);
  return { watermark, read: keptReads(seen.read, now) };
}

export function withRead(id: string, seen: NewsSeen, now: number): NewsSeen {
  return { watermark: seen.watermark, read: keptReads({ ...seen.read, [id]: now }, now) };
}

type NewsSeenStore = NewsSeen & {
  sawNews(items: readonly NewsStamp[], now?: number): void;
  markRead(id: string, now?: number): void;
};

export function createNewsSeenStore(storage: () => Storage | undefined = () => globalThis.localStorage) {
  return create<NewsSeenStore>()(
    persist(
      (set, get) => ({
        watermark: null,
        read: {},
        sawNews: (items, now = Date.now()) => {
          const next = advancedWatermark(items, get(), now);
          if (next.watermark !== get().watermark || Object.keys(next.read).length !== Object.keys(get().read).length) set(next);
        },
        markRead: (id, now = Date.now()) => {
          if (get().read[id] === undefined) set(withRead(id, get(), now));
        },
      }),
      {
        name: "zr.newsSeen",
        version: 1,
        storage: guardedStorage<NewsSeen>(storage),
        partialize: (state) => ({ watermark: state.watermark, read: state.read }),
        merge: (stored, current) => {
          const kept = (stored ?? {}) as Partial<NewsSeen>;
          const read: Record<string, number> = {};
          if (typeof kept.read === "object" && kept.read !== null && !Array.isArray(kept.read))
            for (const [id, at] of Object.entries(kept.read)) if (typeof at === "number" && Number.isFinite(at)) read[id] = at;
          return {
            ...current,
            watermark: typeof kept.watermark === "number" && Number.isFinite(kept.watermark) ? kept.watermark : null,
            read,
          };
        },
      },
    ),
  );
}

export const useNewsSeen = createNewsSeenStore();

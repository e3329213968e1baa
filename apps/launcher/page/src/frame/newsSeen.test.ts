import { describe, expect, it } from "vitest";
import { advancedWatermark, createNewsSeenStore, hasUnseenNews, isNewsNew, withRead, type NewsSeen } from "./newsSeen";

const DAY = 86_400_000;
const now = Date.parse("2026-12-17T12:00:00Z");
const item = (id: string, daysAgo: number) => ({ id, publishedAt: new Date(now - daysAgo * DAY).toISOString() });
const seen = (watermarkDaysAgo: number | null, read: Record<string, number> = {}): NewsSeen => ({
  watermark: watermarkDaysAgo === null ? null : now - watermarkDaysAgo * DAY,
  read,
});

describe("the news marker", () => {
  it.each([
    ["no watermark yet: nothing counts as new", item("a", 1), seen(null), false],
    ["published after the watermark, this week", item("a", 1), seen(3), true],
    ["published before the watermark", item("a", 4), seen(3), false],
    ["after the watermark but older than two weeks", item("a", 15), seen(20), false],
    ["marked read", item("a", 1), seen(3, { a: now - DAY }), false],
    ["an unreadable date", { id: "a", publishedAt: "soon" }, seen(3), false],
  ])("%s", (_name, news, record, expected) => {
    expect(isNewsNew(news, record, now)).toBe(expected);
    expect(hasUnseenNews([item("old", 30), news], record, now)).toBe(expected);
  });

  it("moves the watermark up to the newest item and never back", () => {
    const items = [item("a", 5), item("b", 2), { id: "c", publishedAt: "?" }];
    expect(advancedWatermark(items, seen(null), now).watermark).toBe(now - 2 * DAY);
    expect(advancedWatermark(items, seen(1), now).watermark).toBe(now - DAY);
    // an empty list leaves an unset watermark unset
    expect(advancedWatermark([], seen(null), now).watermark).toBeNull();
  });

  it("drops read marks older than 30 days whenever the record changes", () => {
    const record = seen(3, { old: now - 31 * DAY, recent: now - 29 * DAY });
    expect(Object.keys(withRead("new", record, now).read).sort()).toEqual(["new", "recent"]);
    expect(Object.keys(advancedWatermark([item("x", 1)], record, now).read)).toEqual(["recent"]);
  });

  it("keeps its record in local storage and reads a damaged one as empty", () => {
    const memory = new Map<string, string>();
    const storage = {
      getItem: (key: string) => memory.get(key) ?? null,
      setItem: (key: string, value: string) => void memory.set(key, value),
      removeItem: (key: string) => void memory.delete(key),
    } as Storage;
    const store = createNewsSeenStore(() => storage);
    store.getState().sawNews([item("a", 2)], now);
    store.getState().markRead("b", now);
    expect(JSON.parse(memory.get("zr.newsSeen")!)).toEqual({ state: { watermark: now - 2 * DAY, read: { b: now } }, version: 1 });
    memory.set("zr.newsSeen", JSON.stringify({ state: { watermark: "x", read: { a: "y", b: 5 } }, version: 1 }));
    expect(createNewsSeenStore(() => storage).getState()).toMatchObject({ watermark: null, read: { b: 5 } });
    memory.set("zr.newsSeen", "{broken");
    expect(createNewsSeenStore(() => storage).getState()).toMatchObject({ watermark: null, read: {} });
  });
});

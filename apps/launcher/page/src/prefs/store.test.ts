import { describe, expect, it } from "vitest";
import { createPrefsStore, DEFAULT_PREFS, PREFS_KEY } from "./store";

function memoryStorage(initial: Record<string, string> = {}): Storage {
  const data = new Map(Object.entries(initial));
  return {
    get length() {
      return data.size;
    },
    clear: () => data.clear(),
    getItem: (key) => data.get(key) ?? null,
    key: (index) => [...data.keys()][index] ?? null,
    removeItem: (key) => void data.delete(key),
    setItem: (key, value) => void data.set(key, String(value)),
  };
}

const stored = (state: object, version: number) => ({ [PREFS_KEY]: JSON.stringify({ state, version }) });

describe("preferences", () => {
  it.each([
    ["v2 Turkish pick becomes automatic", { language: "tr" }, 2, { language: "auto" }],
    ["v2 English pick stays", { language: "en" }, 2, { language: "en" }],
    ["v3 drops closeToTray and quits on close", { closeToTray: true, closeBehavior: "tray" }, 3, { closeBehavior: "quit" }],
    ["v4 without overlay and emoji loses dialog focus", { inGameOverlay: false, chatEmoji: false }, 4, { dialogFocus: false }],
    ["v4 with overlay keeps dialog focus", { inGameOverlay: true, chatEmoji: false }, 4, { dialogFocus: true }],
    ["v5 is taken as it is", { language: "tr", closeBehavior: "tray" }, 5, { language: "tr", closeBehavior: "tray" }],
  ])("%s, written back at once as version 5", (_name, state, version, expected) => {
    const storage = memoryStorage(stored(state, version));
    const prefs = createPrefsStore(() => storage);
    expect(prefs.getState()).toMatchObject(expected);
    const written = JSON.parse(storage.getItem(PREFS_KEY)!);
    expect(written.version).toBe(5);
    expect(written.state).toMatchObject(expected);
    expect(written.state).not.toHaveProperty("closeToTray");
    expect(written.state).not.toHaveProperty("set");
  });

  it("lays stored fields over the defaults and writes every change", () => {
    const storage = memoryStorage(stored({ sounds: false }, 5));
    const prefs = createPrefsStore(() => storage);
    expect(prefs.getState().sounds).toBe(false);
    expect(prefs.getState().soundVolume).toBe(35);
    prefs.getState().setPerformanceMode(true);
    prefs.getState().setAutoJoinRoute("a", 1);
    prefs.getState().setAutoJoinRoute("b", 2);
    prefs.getState().setAutoJoinRoute("a", null);
    const written = JSON.parse(storage.getItem(PREFS_KEY)!).state;
    expect(written).toMatchObject({ performanceMode: true, perfTouched: true, autoJoinRoutes: { b: 2 } });
    expect(Object.keys(written).sort()).toEqual(Object.keys(DEFAULT_PREFS).sort());
  });

  it("keeps working in memory when storage fails or holds rubbish", () => {
    const broken = memoryStorage();
    broken.getItem = () => {
      throw new Error("SecurityError");
    };
    broken.setItem = () => {
      throw new Error("QuotaExceededError");
    };
    const prefs = createPrefsStore(() => broken);
    prefs.getState().set("language", "en");
    expect(prefs.getState().language).toBe("en");

    const rubbish = createPrefsStore(() => memoryStorage({ [PREFS_KEY]: "{not json" }));
    expect(rubbish.getState().language).toBe("auto");
    const missing = createPrefsStore(() => undefined);
    expect(missing.getState().closeBehavior).toBe("quit");
  });
});

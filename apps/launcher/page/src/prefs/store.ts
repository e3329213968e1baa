// The player's page preferences, kept in local storage under "zr.prefs".
import { create } from "zustand";
import { persist, type PersistStorage, type StorageValue } from "zustand/middleware";

export type LanguagePick = "auto" | "tr" | "en";

export type Prefs = {
  performanceMode: boolean;
  perfTouched: boolean;
  perfAdvice: string;
  reduceMotion: boolean;
  particles: boolean;
  sounds: boolean;
  soundVolume: number;
  language: LanguagePick;
  selectedInstanceId: string | null;
  autoJoin: boolean;
  autoJoinRoutes: Record<string, unknown>;
  onGameStart: string;
  startOnBoot: boolean;
  closeBehavior: string;
  desktopNotifications: boolean;
  copyScreenshots: boolean;
  inGameOverlay: boolean;
  legacyOffered: boolean;
  onboarded: boolean;
  trayHintShown: boolean;
  packOffersSeen: unknown[];
  cleanupRemindedAt: number | null;
  chatEmoji: boolean;
  dialogFocus: boolean;
  fastPacks: boolean;
  iasSync: boolean;
  updateChannel: string;
  autoDownloadUpdates: boolean;
  discordEnabled: boolean;
  discordShowServer: boolean;
  discordShowAddress: boolean;
  discordShowCrew: boolean;
  discordShowCrewCount: boolean;
  discordShowCrewName: boolean;
  discordShowPack: boolean;
  discordShowElapsed: boolean;
  concurrentDownloads: number;
  verifyOnLaunch: boolean;
  backgroundPrepare: boolean;
  defaultMaxMemoryMb: number | null;
  defaultJvmArgs: string;
  showSnapshots: boolean;
  cleanupSetDays: number;
  cleanupRemindedBytes: number;
};

export const PREFS_KEY = "zr.prefs";
export const PREFS_VERSION = 5;

export const DEFAULT_PREFS: Prefs = {
  performanceMode: false,
  perfTouched: false,
  perfAdvice: "todo",
  reduceMotion: false,
  particles: true,
  sounds: true,
  soundVolume: 35,
  language: "auto",
  selectedInstanceId: null,
  autoJoin: true,
  autoJoinRoutes: {},
  onGameStart: "minimize",
  startOnBoot: false,
  closeBehavior: "quit",
  desktopNotifications: true,
  copyScreenshots: false,
  inGameOverlay: true,
  legacyOffered: false,
  onboarded: false,
  trayHintShown: false,
  packOffersSeen: [],
  cleanupRemindedAt: null,
  chatEmoji: true,
  dialogFocus: true,
  fastPacks: true,
  iasSync: true,
  updateChannel: "stable",
  autoDownloadUpdates: true,
  discordEnabled: true,
  discordShowServer: true,
  discordShowAddress: false,
  discordShowCrew: true,
  discordShowCrewCount: true,
  discordShowCrewName: true,
  discordShowPack: true,
  discordShowElapsed: true,
  concurrentDownloads: 16,
  verifyOnLaunch: false,
  backgroundPrepare: true,
  defaultMaxMemoryMb: null,
  defaultJvmArgs: "",
  showSnapshots: false,
  cleanupSetDays: 60,
  cleanupRemindedBytes: 0,
};

export type PrefsActions = {
  set<K extends keyof Prefs>(field: K, value: Prefs[K]): void;
  selectInstance(id: string | null): void;
  setAutoJoin(on: boolean): void;
  setAutoJoinRoute(key: string, value: unknown): void;
  setPerformanceMode(on: boolean): void;
};

export type PrefsState = Prefs & PrefsActions;

/** Brings a stored record of an older version up to the current one. */
export function migratePrefs(stored: unknown, version: number): Partial<Prefs> {
  const state: Record<string, unknown> =
    typeof stored === "object" && stored !== null && !Array.isArray(stored) ? { ...stored } : {};
  if (version < 3) state.language = state.language === "en" ? "en" : "auto";
  if (version < 4) {
    delete state.closeToTray;
    state.closeBehavior = "quit";
  }
  if (version < 5 && state.inGameOverlay === false && state.chatEmoji === false) state.dialogFocus = false;
  return state as Partial<Prefs>;
}

/**
 * Local storage that never throws: when storage is unavailable or its record unreadable, the
 * store keeps working in memory for the page's lifetime.
 */
export function guardedStorage<S>(storage: () => Storage | undefined): PersistStorage<S> {
  const target = () => {
    try {
      return storage();
    } catch {
      return undefined;
    }
  };
  return {
    getItem(name) {
      try {
        const text = target()?.getItem(name);
        if (!text) return null;
        const value = JSON.parse(text) as StorageValue<S>;
        if (typeof value !== "object" || value === null) return null;
        return { state: value.state, version: typeof value.version === "number" ? value.version : 0 };
      } catch {
        return null;
      }
    },
    setItem(name, value) {
      try {
        target()?.setItem(name, JSON.stringify(value));
      } catch {
        // storage full or refused: the preferences stay in memory
      }
    },
    removeItem(name) {
      try {
        target()?.removeItem(name);
      } catch {
        // nothing to do
      }
    },
  };
}

function dataOnly(state: PrefsState): Prefs {
  const data: Record<string, unknown> = {};
  for (const key of Object.keys(DEFAULT_PREFS)) data[key] = state[key as keyof Prefs];
  return data as Prefs;
}

export function createPrefsStore(storage: () => Storage | undefined = () => globalThis.localStorage) {
  return create<PrefsState>()(
    persist(
      (set) => ({
        ...DEFAULT_PREFS,
        set: (field, value) => set({ [field]: value } as Partial<Prefs>),
        selectInstance: (id) => set({ selectedInstanceId: id }),
        setAutoJoin: (on) => set({ autoJoin: on }),
        setAutoJoinRoute: (key, value) =>
          set((state) => {
            const routes = { ...state.autoJoinRoutes };
            if (value === null) delete routes[key];
            else routes[key] = value;
            return { autoJoinRoutes: routes };
          }),
        setPerformanceMode: (on) => set({ performanceMode: on, perfTouched: true }),
      }),
      {
        name: PREFS_KEY,
        version: PREFS_VERSION,
        storage: guardedStorage<Prefs>(storage),
        partialize: dataOnly,
        migrate: (stored, version) => migratePrefs(stored, version) as PrefsState,
      },
    ),
  );
}

/** The page's one preferences store, loaded synchronously when this module is evaluated. */
export const usePrefs = createPrefsStore();

// The shapes of backend values that the page reads, for the catalogue types whose generated
// form does not spell out their fields yet. The real backend's answers are read as these; the
// types the catalogue does spell out are the generated ones.
import type {
  AccountView,
  AdoptedGameView as GeneratedAdoptedGameView,
  InstanceView,
  LaunchSettings,
  WorldOpenView,
} from "../generated/bindings";
import type { AppLink } from "../links";

export type { AccountView, InstanceView, LaunchSettings, WorldOpenView };
/** A launcher link as the backend sends it: the same form the page's own link reader gives. */
export type DeepLink = AppLink;

export type AppInfo = {
  version: string;
  startMinimized: boolean;
  [key: string]: unknown;
};

export type GameAccount = { id: string; name: string };

export type ProgressView = {
  stage: string;
  percent: number;
  doneFiles: number;
  totalFiles: number;
  bytesPerSec: number;
  etaSecs: number | null;
};

export type CrashView = {
  title: string;
  hint: string;
  actions: string[];
  mods: string[];
  logFile: string | null;
  crashReport: string | null;
  kind: string;
};

export type LaunchEventView =
  | ({ type: "progress" } & ProgressView)
  | { type: "offline" }
  | { type: "launching" }
  | { type: "started"; pid: number | null; game: number; firstStart: boolean; account: GameAccount }
  | { type: "windowShown" }
  | { type: "exited"; code: number | null; runtimeSecs: number }
  | ({ type: "crashed" } & CrashView)
  | { type: "error"; code: string; message: string; details: string }
  | { type: "cancelled" }
  | { type: "packUpdated"; name: string; version: string; changelog: string | null; changedFiles: number }
  | { type: "modsNotice"; [key: string]: unknown }
  | { type: "packVersionDropped"; minecraft: string; recommended: string | null }
  | { type: "worldFromTitle"; mods: string[] }
  | { type: "modsBlocked"; [key: string]: unknown }
  | { type: "modsAutoFixed"; [key: string]: unknown }
  | { type: "javaMismatch"; [key: string]: unknown }
  | { type: "modsWarning"; [key: string]: unknown }
  | { type: "keyClash"; [key: string]: unknown }
  | { type: "newScreenshots"; count: number; recent: string[] }
  | { type: "screenshotNotCopied" };

/** A game an earlier start left running; the catalogue leaves its account's fields open. */
export type AdoptedGameView = Omit<GeneratedAdoptedGameView, "account"> & { account: GameAccount | null };


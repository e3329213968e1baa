// Placeholder for the bindings generated from the command schema; the generator overwrites this
// file. It carries only the commands the page's start-up and its first clients call.
import { invoke, invokeResult, Channel, type Result, type CmdError } from "../bridge/core";

export type { Result, CmdError };
export { Channel };

export type AppInfo = {
  version: string;
  startMinimized: boolean;
  [key: string]: unknown;
};

export type DeepLink = { url: string; [key: string]: unknown };

export type InstanceSummary = {
  id: string;
  name: string;
  gameVersion: string;
  loader: string | null;
  iconPath?: string | null;
  iconUrl?: string | null;
  [key: string]: unknown;
};

export type AccountView = { id: string; name: string; kind: string; active: boolean; [key: string]: unknown };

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

export type LaunchSettings = {
  concurrentDownloads: number;
  verifyFiles: boolean;
  ignoreModIssues?: boolean;
  quickPlay?: unknown;
  java?: "install" | "tryAnyway" | null;
  copyScreenshots?: boolean;
  overlay?: boolean | null;
  emoji?: boolean | null;
  tweaks?: { dialogFocus: boolean } | null;
  account?: string | null;
  route?: string | null;
};

export type AdoptedGameView = { game: number; instanceId: string; sinceMs: number; account: GameAccount | null };
export type WorldOpenView = { open: boolean; account: string | null };

export const commands = {
  appInfo(): Promise<AppInfo> {
    return invoke("app_info", {});
  },
  appSetLanguage(lang: string, pick: string | null): Promise<null> {
    return invoke("app_set_language", { lang, pick });
  },
  telemetryPageError(message: string, source: string, line: number, column: number): Promise<null> {
    return invoke("telemetry_page_error", { message, source, line, column });
  },
  telemetryPageReady(): Promise<null> {
    return invoke("telemetry_page_ready", {});
  },
  deepLinkPending(): Promise<DeepLink[]> {
    return invoke("deep_link_pending", {});
  },
  accountsList(): Promise<AccountView[]> {
    return invoke("accounts_list", {});
  },
  instancesList(): Promise<Result<InstanceSummary[]>> {
    return invokeResult("instances_list", {});
  },
  desktopNotify(title: string, body: string | null, id: number, tag: string | null, popup: boolean): Promise<boolean> {
    return invoke("desktop_notify", { title, body, id, tag, popup });
  },
  desktopNotifyClear(tag: string): Promise<null> {
    return invoke("desktop_notify_clear", { tag });
  },
  launchInstance(
    instanceId: string,
    autoJoin: boolean,
    settings: LaunchSettings,
    onEvent: Channel<LaunchEventView>,
  ): Promise<Result<null>> {
    return invokeResult("launch_instance", { instanceId, autoJoin, settings, onEvent });
  },
  launchCancel(): Promise<null> {
    return invoke("launch_cancel", {});
  },
  gameMemoryFits(instanceId: string): Promise<Result<boolean>> {
    return invokeResult("game_memory_fits", { instanceId });
  },
  gameWorldOpen(instanceId: string, world: string): Promise<Result<WorldOpenView>> {
    return invokeResult("game_world_open", { instanceId, world });
  },
  gameAdopted(): Promise<AdoptedGameView[]> {
    return invoke("game_adopted", {});
  },
  launcherLeaveForGame(): Promise<null> {
    return invoke("launcher_leave_for_game", {});
  },
  windowBringForward(): Promise<null> {
    return invoke("window_bring_forward", {});
  },
};

export const COMMAND_NAMES = [
  "app_info",
  "app_set_language",
  "telemetry_page_error",
  "telemetry_page_ready",
  "deep_link_pending",
  "accounts_list",
  "instances_list",
  "desktop_notify",
  "desktop_notify_clear",
  "launch_instance",
  "launch_cancel",
  "game_memory_fits",
  "game_world_open",
  "game_adopted",
  "launcher_leave_for_game",
  "window_bring_forward",
] as const;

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
] as const;

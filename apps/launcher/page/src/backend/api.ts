// The page backend: what the screens call. Inside the launcher it is the real implementation over
// the commands; in a plain browser it is the demo implementation on sample data.
import type { AccountView, AppInfo, DeepLink, InstanceSummary } from "../generated/bindings";

export type { AccountView, AppInfo, DeepLink, InstanceSummary };

export type PageFault = { message: string; source: string; line: number; column: number };

export type TelemetryClient = {
  pageReady(): Promise<void>;
  pageError(fault: PageFault): Promise<void>;
};

export type PageBackend = {
  /** "real" inside the launcher, "demo" in a plain browser. */
  readonly kind: "real" | "demo";
  appInfo(): Promise<AppInfo>;
  setLanguage(lang: "tr" | "en", pick: "tr" | "en" | null): Promise<void>;
  instances(): Promise<InstanceSummary[]>;
  accounts(): Promise<AccountView[]>;
  takePendingDeepLink(): Promise<DeepLink[]>;
  onDeepLink(callback: (link: DeepLink) => void): Promise<() => void>;
  openUrl(url: string): Promise<void>;
  telemetry: TelemetryClient;
};

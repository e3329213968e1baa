// The page backend: what the screens call. Inside the launcher it is the real implementation over
// the commands; in a plain browser it is the demo implementation on sample data.
import type { Channel, Result } from "../bridge/core";
import type {
  AccountView,
  AdoptedGameView,
  AppInfo,
  WorldOpenView,
  DeepLink,
  InstanceView,
  LaunchEventView,
  LaunchSettings,
} from "./types";
import type { Countdown, DizEvent } from "./diz";
import type { CleanupClient } from "./cleanup";
import type { DirectMembers } from "./direct";
import type { ContentClient } from "./content";
import type { ModCenterClient, ModSetsClient } from "./modCenter";
import type { SkinsClient } from "./skins";
import type { DataClient } from "./data";
import type { HelpClient } from "./help";
import type { ImporterClient } from "./importer";
import type { JavaClient } from "./java";
import type { LibraryClient } from "./library";
import type { ModHealthClient } from "./modHealth";
import type { TelemetryClient } from "./telemetry";

export type { AccountView, AdoptedGameView, AppInfo, DeepLink, InstanceView, LaunchEventView, LaunchSettings, WorldOpenView };

export type { Countdown, DizEvent };

export type PageFault = { message: string; source: string; line: number; column: number };


export type PageBackend = DirectMembers & {
  /** "real" inside the launcher, "demo" in a plain browser. */
  readonly kind: "real" | "demo";
  appInfo(): Promise<AppInfo>;
  setLanguage(lang: "tr" | "en", pick: "tr" | "en" | null): Promise<void>;
  instances(): Promise<InstanceView[]>;
  accounts(): Promise<AccountView[]>;
  takePendingDeepLink(): Promise<DeepLink | null>;
  onDeepLink(callback: (link: DeepLink) => void): Promise<() => void>;
  /** The maker's content changed; the callback also runs once when the subscription is ready. */
  onContentChanged(callback: () => void): Promise<() => void>;
  onContentStatus(callback: (status: unknown) => void): Promise<() => void>;
  /** Something about the DIZ accounts changed; called at most once per frame. */
  onDizChange(callback: () => void): Promise<() => void>;
  onDizDialog(callback: (accountId: string, event: DizEvent) => void): Promise<() => void>;
  /** The reconnect countdown an account announced, with when it was announced. */
  dizCountdown(accountId: string): Countdown | undefined;
  /** The window went to the tray; `hint` names which hint fits. */
  onWindowClosed(callback: (payload: { hint?: string | null }) => void): Promise<() => void>;
  openUrl(url: string): Promise<void>;
  launch(instanceId: string, autoJoin: boolean, settings: LaunchSettings, onEvent: Channel<LaunchEventView>): Promise<Result<null>>;
  cancelLaunch(): Promise<void>;
  /** Whether another game of the instance fits in free memory; throws when that is unknown. */
  memoryFits(instanceId: string): Promise<boolean>;
  /** Whether a game holds the world open; throws when that is unknown. */
  worldOpen(instanceId: string, world: string): Promise<boolean>;
  adoptedGames(): Promise<AdoptedGameView[]>;
  leaveForGame(): Promise<void>;
  bringForward(): Promise<void>;
  telemetry: TelemetryClient;
  java: JavaClient;
  library: LibraryClient;
  data: DataClient;
  cleanup: CleanupClient;
  modHealth: ModHealthClient;
  importer: ImporterClient;
  help: HelpClient;
  content: ContentClient;
  skins: SkinsClient;
  modCenter: ModCenterClient;
  modSets: ModSetsClient;
};

// The page backend over the launcher's commands. It is built over the demo object and replaces
// every one of its members, so that sample data can never answer inside the launcher.
import { invoke, type Channel } from "../bridge/core";
import { commands, type LaunchEventView } from "../generated/bindings";
import type { AdoptedGameView, AppInfo, DeepLink, PageBackend } from "./api";
import { BackendError, unwrap, withPageDefaults } from "./errors";
import { createDizEvents } from "./diz";
import { createRealCleanup } from "./cleanup";
import { createRealDirect } from "./direct";
import { createRealContent } from "./content";
import { createRealModCenter, createRealModSets } from "./modCenter";
import { createRealSkins } from "./skins";
import { createRealData } from "./data";
import { createRealHelp } from "./help";
import { createRealImporter } from "./importer";
import { createRealJava } from "./java";
import { createRealLibrary } from "./library";
import { createRealModHealth } from "./modHealth";
import { createRealTelemetry } from "./telemetry";
import { events, type EventHub } from "./events";

export function createRealBackend(demo: PageBackend, hub: EventHub = events): PageBackend {
  const diz = createDizEvents(hub);
  return {
    ...demo,
    ...createRealDirect(),
    kind: "real",
    appInfo: async () => (await commands.appInfo()) as AppInfo,
    setLanguage: async (lang, pick) => {
      await commands.appSetLanguage(lang, pick);
    },
    instances: async () => (await unwrap(commands.instancesList(), BackendError)).map(withPageDefaults),
    accounts: () => commands.accountsList(),
    takePendingDeepLink: async () => (await commands.deepLinkPending()) as DeepLink | null,
    onDeepLink: (callback) => hub.subscribe<DeepLink>("deep-link", callback),
    onContentChanged: async (callback) => {
      const unsubscribe = await hub.subscribe("content-changed", () => callback());
      callback();
      return unsubscribe;
    },
    onContentStatus: (callback) => hub.subscribe("content-status", callback),
    onDizChange: (callback) => diz.onDizChange(callback),
    onDizDialog: (callback) => diz.onDizDialog(callback),
    dizCountdown: (accountId) => diz.countdown(accountId),
    onWindowClosed: (callback) => hub.subscribe<{ hint?: string | null }>("window-closed", callback),
    openUrl: async (url) => {
      await invoke("plugin:opener|open_url", { url });
    },
    // the page reads the launch events through its own narrower type
    launch: (instanceId, autoJoin, settings, onEvent) =>
      commands.launchInstance(instanceId, autoJoin, settings, onEvent as unknown as Channel<LaunchEventView>),
    cancelLaunch: async () => {
      await commands.launchCancel();
    },
    memoryFits: (instanceId) => unwrap(commands.gameMemoryFits(instanceId), BackendError),
    worldOpen: async (instanceId, world) => (await unwrap(commands.gameWorldOpen(instanceId, world), BackendError)).open,
    // the catalogue leaves an adopted game's account open; the page reads it as the launch's account
    adoptedGames: async () => (await commands.gameAdopted()) as AdoptedGameView[],
    leaveForGame: async () => {
      await commands.launcherLeaveForGame();
    },
    bringForward: async () => {
      await commands.windowBringForward();
    },
    telemetry: createRealTelemetry(),
    java: createRealJava(hub),
    library: createRealLibrary(hub),
    data: createRealData(),
    cleanup: createRealCleanup(hub),
    modHealth: createRealModHealth(),
    importer: createRealImporter(),
    help: createRealHelp(),
    content: createRealContent(),
    skins: createRealSkins(),
    modCenter: createRealModCenter(),
    modSets: createRealModSets(),
  };
}

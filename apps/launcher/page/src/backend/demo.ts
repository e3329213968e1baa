// Sample data for the page in a plain browser. Switches under "zr.mock." in local storage, or
// the same names as query parameters, show particular situations:
//   instances=empty | error    no installations, or a failed read
//   memory=short               another game would not fit in memory
import type { Channel, Result } from "../bridge/core";
import type { InstanceView, LaunchEventView, PageBackend } from "./api";
import { BackendError } from "./errors";
import { createDemoCleanup } from "./cleanup";
import { createDemoDirect } from "./direct";
import { createDemoContent } from "./content";
import { createDemoModCenter, createDemoModSets } from "./modCenter";
import { createDemoData } from "./data";
import { createDemoHelp } from "./help";
import { createDemoJava } from "./java";
import { createDemoLibrary } from "./library";
import { createDemoModHealth } from "./modHealth";
import { createDemoTelemetry } from "./telemetry";
import { createDemoAccounts } from "./demo-accounts";
import { withLibraryDemo } from "./demo-library";

function sampleInstance(id: string, name: string, mcVersion: string, loader: InstanceView["loader"]): InstanceView {
  return {
    id,
    name,
    icon: "",
    mcVersion,
    loader,
    loaderVersion: null,
    managed: false,
    lastPlayedAt: null,
    playTimeSecs: 0,
    state: "ready",
    autoJoin: null,
    group: null,
    createdAt: "2026-01-01T00:00:00Z",
  };
}

const SAMPLE_INSTANCES: InstanceView[] = [
  sampleInstance("zorvanta-survival", "Zorvanta Survival", "1.21.4", "fabric"),
  sampleInstance("yaratici-1-20", "Yaratıcı Dünya", "1.20.1", "vanilla"),
  sampleInstance("teknik-paket", "Teknik Paket", "1.20.1", "neoForge"),
];

export function demoSwitch(name: string): string | null {
  try {
    const query = new URLSearchParams(window.location.search).get(name);
    if (query !== null) return query;
    return window.localStorage.getItem(`zr.mock.${name}`);
  } catch {
    return null;
  }
}

export function later<T>(value: () => T, delayMs: number): Promise<T> {
  return new Promise((resolve, reject) =>
    setTimeout(() => {
      try {
        resolve(value());
      } catch (error) {
        reject(error);
      }
    }, delayMs),
  );
}

const DEMO_STAGES = ["metadata", "java", "libraries", "assets", "client", "loader"];

/** A pretend launch: progress through the stages, then a game whose window shows. */
function demoLaunch(onEvent: Channel<LaunchEventView>, stepMs: number, cancelled: () => boolean): Promise<Result<null>> {
  let index = 0;
  const send = (event: LaunchEventView) => onEvent.receive({ index: index++, message: event });
  return new Promise((resolve) => {
    let percent = 0;
    const step = () => {
      if (cancelled()) {
        send({ type: "cancelled" });
        onEvent.receive({ end: index });
        resolve({ status: "ok", data: null });
        return;
      }
      if (percent < 100) {
        percent = Math.min(100, percent + 10);
        const stage = DEMO_STAGES[Math.min(DEMO_STAGES.length - 1, Math.floor(percent / 17))];
        send({ type: "progress", stage, percent, doneFiles: percent, totalFiles: 100, bytesPerSec: 4_200_000, etaSecs: null });
        setTimeout(step, stepMs);
        return;
      }
      send({ type: "launching" });
      send({ type: "started", pid: null, game: Date.now(), firstStart: false, account: { id: "demo-account", name: "Oyuncu" } });
      resolve({ status: "ok", data: null });
      setTimeout(() => send({ type: "windowShown" }), stepMs * 3);
    };
    setTimeout(step, stepMs);
  });
}

export function createDemoBackend(delayMs = 250): PageBackend {
  let cancelRequested = false;
  return withLibraryDemo({
    ...createDemoDirect(),
    kind: "demo",
    appInfo: () => later(() => ({ version: "2.2.9", startMinimized: false }), delayMs),
    setLanguage: async () => {},
    instances: () =>
      later(() => {
        const mode = demoSwitch("instances");
        if (mode === "error") {
          throw new BackendError({ code: "ORNEK", message: "örnek hata", details: null });
        }
        return mode === "empty" ? [] : SAMPLE_INSTANCES.map((instance) => ({ ...instance }));
      }, delayMs),
    takePendingDeepLink: async () => null,
    onDeepLink: async () => () => {},
    onContentChanged: async (callback) => {
      callback();
      return () => {};
    },
    onContentStatus: async () => () => {},
    onDizChange: async () => () => {},
    onDizDialog: async () => () => {},
    dizCountdown: () => undefined,
    onWindowClosed: async () => () => {},
    openUrl: async (url) => {
      window.open(url, "_blank", "noopener,noreferrer");
    },
    launch: (_instanceId, _autoJoin, _settings, onEvent) => {
      cancelRequested = false;
      return demoLaunch(onEvent, Math.max(delayMs / 2, 1), () => cancelRequested);
    },
    cancelLaunch: async () => {
      cancelRequested = true;
    },
    memoryFits: () => later(() => demoSwitch("memory") !== "short", delayMs),
    worldOpen: () => later(() => false, delayMs),
    adoptedGames: async () => [],
    leaveForGame: async () => {},
    bringForward: async () => {},
    telemetry: createDemoTelemetry(),
    java: createDemoJava(),
    library: createDemoLibrary(),
    data: createDemoData(),
    cleanup: createDemoCleanup(),
    modHealth: createDemoModHealth(),
    help: createDemoHelp(),
    content: createDemoContent(),
    modCenter: createDemoModCenter(),
    modSets: createDemoModSets(),
    ...createDemoAccounts(delayMs, demoSwitch),
  }, delayMs);
}

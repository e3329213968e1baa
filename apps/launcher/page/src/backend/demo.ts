// Sample data for the page in a plain browser. Switches under "zr.mock." in local storage, or
// the same names as query parameters, show particular situations:
//   instances=empty | error    no installations, or a failed read
import type { AccountView, InstanceSummary, PageBackend } from "./api";
import { BackendError } from "./errors";

const SAMPLE_INSTANCES: InstanceSummary[] = [
  { id: "zorvanta-survival", name: "Zorvanta Survival", gameVersion: "1.21.4", loader: "fabric" },
  { id: "yaratici-1-20", name: "Yaratıcı Dünya", gameVersion: "1.20.1", loader: null },
  { id: "teknik-paket", name: "Teknik Paket", gameVersion: "1.20.1", loader: "neoforge" },
];

const SAMPLE_ACCOUNTS: AccountView[] = [{ id: "demo-account", name: "Oyuncu", kind: "offline", active: true }];

export function demoSwitch(name: string): string | null {
  try {
    const query = new URLSearchParams(window.location.search).get(name);
    if (query !== null) return query;
    return window.localStorage.getItem(`zr.mock.${name}`);
  } catch {
    return null;
  }
}

function later<T>(value: () => T, delayMs: number): Promise<T> {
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

export function createDemoBackend(delayMs = 250): PageBackend {
  return {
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
    accounts: () => later(() => SAMPLE_ACCOUNTS.map((account) => ({ ...account })), delayMs),
    takePendingDeepLink: async () => [],
    onDeepLink: async () => () => {},
    openUrl: async (url) => {
      window.open(url, "_blank", "noopener,noreferrer");
    },
    telemetry: {
      pageReady: async () => {},
      pageError: async () => {},
    },
  };
}

// The Java client: the runtimes the launcher knows, their updates and an instance's own Java.
import { commands } from "../generated/bindings";
import type { JavaCheckView, JavaOverviewView } from "../generated/bindings";
import { pickPaths } from "./dialogs";
import { JavaError, unwrap } from "./errors";
import type { EventHub } from "./events";

export type JavaProgress = { id: string; percent: number };

export type JavaClient = {
  overview(rescan?: boolean): Promise<JavaOverviewView>;
  check(instanceId: string, path: string): Promise<JavaCheckView>;
  /** Asks the player for a Java executable and checks it; nothing when the dialog is cancelled. */
  pickExecutable(instanceId: string): Promise<{ path: string; check: JavaCheckView } | null>;
  update(component: string, platform: string): Promise<void>;
  remove(component: string, platform: string): Promise<number>;
  switchToAuto(instanceIds: string[]): Promise<number>;
  openFolder(id: string): Promise<void>;
  onChange(callback: () => void): Promise<() => void>;
  onProgress(callback: (progress: JavaProgress) => void): Promise<() => void>;
};

export function readJavaProgress(payload: unknown): JavaProgress {
  const value = (typeof payload === "object" && payload !== null ? payload : {}) as Record<string, unknown>;
  const percent = Number(value.percent);
  return { id: String(value.id ?? ""), percent: Number.isFinite(percent) ? percent : 0 };
}

export function createRealJava(hub: Pick<EventHub, "subscribe">): JavaClient {
  return {
    overview: (rescan = false) => unwrap(commands.javaOverview(rescan), JavaError),
    check: (instanceId, path) => unwrap(commands.javaCheck(instanceId, path), JavaError),
    pickExecutable: async (instanceId) => {
      const [path] = await pickPaths({});
      if (path === undefined) return null;
      return { path, check: await unwrap(commands.javaCheck(instanceId, path), JavaError) };
    },
    update: async (component, platform) => {
      await unwrap(commands.javaRuntimeUpdate(component, platform), JavaError);
    },
    remove: (component, platform) => unwrap(commands.javaRuntimeRemove(component, platform), JavaError),
    switchToAuto: (instanceIds) => unwrap(commands.javaUseAuto(instanceIds), JavaError),
    openFolder: async (id) => {
      await unwrap(commands.javaOpenFolder(id), JavaError);
    },
    onChange: (callback) => hub.subscribe("java-changed", () => callback()),
    onProgress: (callback) => hub.subscribe("java-progress", (payload) => callback(readJavaProgress(payload))),
  };
}

export function createDemoJava(): JavaClient {
  const overview: JavaOverviewView = {
    javas: [
      {
        id: "managed:java-runtime-delta/linux",
        kind: "managed",
        path: "/demo/runtimes/java-runtime-delta/linux/bin/java",
        version: "21.0.3",
        vendor: "Mojang",
        major: 21,
        arch: "x86_64",
        component: "java-runtime-delta",
        platform: "linux",
        staged: null,
        problem: null,
        users: [{ instanceId: "demo", instanceName: "Demo", fit: null }],
      },
    ],
  };
  return {
    overview: async () => structuredClone(overview),
    check: async (_instanceId, path) => ({
      path,
      problem: null,
      fit: null,
      need: 21,
      have: 21,
      version: "21.0.3",
      vendor: "Mojang",
    }),
    pickExecutable: async () => null,
    update: async () => {},
    remove: async () => 0,
    switchToAuto: async (instanceIds) => instanceIds.length,
    openFolder: async () => {},
    onChange: async () => () => {},
    onProgress: async () => () => {},
  };
}

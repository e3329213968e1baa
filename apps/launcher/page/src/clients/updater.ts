// The launcher's own updates: one store that checks, downloads and applies, and the beta gate.
import { createStore } from "zustand/vanilla";
import { Channel, type Result } from "../bridge/core";
import { commands, type BetaAccess, type UpdateProgress, type UpdateStatus, type UpdateStep } from "../generated/bindings";
import { PageError } from "../backend/errors";
import { isInShell } from "../bridge/core";

export class UpdateError extends PageError {}

export type UpdateBackend = {
  check(channel: string): Promise<Result<UpdateStatus>>;
  download(channel: string, onProgress: (progress: unknown) => void): Promise<Result<boolean>>;
  apply(route: string | null, onStep: (step: UpdateStep) => void): Promise<Result<null>>;
  betaJoin(): Promise<Result<BetaAccess>>;
  betaKeep(): Promise<Result<BetaAccess>>;
};

export type UpdatePhase = "idle" | "checking" | "checked" | "downloading" | "downloaded" | "applying" | "failed";

export type UpdaterState = {
  phase: UpdatePhase;
  status: UpdateStatus | null;
  progress: unknown;
  beta: BetaAccess | null;
  error: UpdateError | null;
};

export function createUpdater(backend: UpdateBackend) {
  const store = createStore<UpdaterState>(() => ({ phase: "idle", status: null, progress: null, beta: null, error: null }));
  const fail = (error: UpdateError) => {
    store.setState({ phase: "failed", error });
    throw error;
  };
  async function settle<T>(result: Promise<Result<T>>): Promise<T> {
    const settled = await result;
    if (settled.status === "error") return fail(new UpdateError(settled.error));
    return settled.data;
  }
  let checking: Promise<UpdateStatus> | null = null;
  return {
    store,
    /** One check at a time; a second call while one runs shares its answer. */
    check: (channel: string) =>
      (checking ??= (async () => {
        store.setState({ phase: "checking", error: null });
        try {
          const status = await settle(backend.check(channel));
          store.setState({ phase: "checked", status });
          return status;
        } finally {
          checking = null;
        }
      })()),
    download: async (channel: string) => {
      store.setState({ phase: "downloading", progress: null, error: null });
      const done = await settle(backend.download(channel, (progress) => store.setState({ progress })));
      store.setState({ phase: done ? "downloaded" : "checked" });
      return done;
    },
    apply: async (route: string | null = null) => {
      store.setState({ phase: "applying", error: null });
      await settle(backend.apply(route, (progress) => store.setState({ progress })));
    },
    betaJoin: async () => {
      const beta = await settle(backend.betaJoin());
      store.setState({ beta });
      return beta;
    },
    betaKeep: async () => {
      const beta = await settle(backend.betaKeep());
      store.setState({ beta });
      return beta;
    },
  };
}

const realBackend: UpdateBackend = {
  check: (channel) => commands.updateCheck(channel),
  download: (channel, onProgress) => commands.updateDownload(channel, new Channel<UpdateProgress>(onProgress)),
  apply: (route, onStep) => commands.updateApply(route, new Channel(onStep)),
  betaJoin: () => commands.updateBetaJoin(),
  betaKeep: () => commands.updateBetaKeep(),
};

const DEMO_BETA: BetaAccess = { verdict: "allowed", apply: "https://zorvanta.example/basvuru" };

const demoBackend: UpdateBackend = {
  check: async () => ({ status: "ok", data: { state: "upToDate", current: "2.2.9", version: "2.2.9", notes: null } }),
  download: async () => ({ status: "ok", data: false }),
  apply: async () => ({ status: "ok", data: null }),
  betaJoin: async () => ({ status: "ok", data: DEMO_BETA }),
  betaKeep: async () => ({ status: "ok", data: DEMO_BETA }),
};

export const updater = createUpdater(isInShell() ? realBackend : demoBackend);

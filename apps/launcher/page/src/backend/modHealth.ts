// The mod health client: the mod check, its repairs and a clean reinstall.
import { Channel } from "../bridge/core";
import { commands, type ReinstallProgressView, type RepairProgressView, type RepairScope } from "../generated/bindings";
import { ModHealthError, unwrapper } from "./errors";

const run = unwrapper(ModHealthError);

export function createRealModHealth() {
  return {
    check: (instanceId: string) => run(commands.modsCheck(instanceId)),
    repair: (instanceId: string, scope: RepairScope, jobId: string, onProgress: (progress: unknown) => void) =>
      run(commands.modsRepair(instanceId, scope, jobId, new Channel<RepairProgressView>(onProgress))),
    reinstallPreview: (instanceId: string) => run(commands.modsReinstallPreview(instanceId)),
    reinstall: (instanceId: string, jobId: string, onProgress: (progress: unknown) => void) =>
      run(commands.modsReinstall(instanceId, jobId, new Channel<ReinstallProgressView>(onProgress))),
    cancel: (jobId: string) => commands.contentCancel(jobId),
    fixKeys: (instanceId: string) => run(commands.modsFixKeys(instanceId)),
    undoKeys: (instanceId: string, backup: string) => run(commands.modsUndoKeys(instanceId, backup)),
    undoDuplicates: (instanceId: string, files: string[]) => run(commands.modsUndoDuplicates(instanceId, files)),
    setMaxMemory: (instanceId: string, maxMb: number) => run(commands.instanceSetMaxMemory(instanceId, maxMb)),
    setJvmArgs: (instanceId: string, jvmArgs: string) => run(commands.instanceSetJvmArgs(instanceId, jvmArgs)),
  };
}

export type ModHealthClient = ReturnType<typeof createRealModHealth>;

export function createDemoModHealth(): ModHealthClient {
  return {
    check: async () => ({ issues: [], ok: true }),
    repair: async () => ({ steps: [], check: { issues: [], ok: true } }),
    reinstallPreview: async () => ({ files: [] }),
    reinstall: async () => ({ check: { issues: [], ok: true } }),
    cancel: async () => null,
    fixKeys: async () => ({ fixed: 0, backup: null }),
    undoKeys: async () => null,
    undoDuplicates: async () => null,
    setMaxMemory: async () => null,
    setJvmArgs: async () => null,
  } as unknown as ModHealthClient;
}

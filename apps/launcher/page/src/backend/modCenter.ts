// The mod centre and mod set clients: an instance's mods, the maker's ready sets, versions and
// moving an instance to another game version.
import { Channel } from "../bridge/core";
import { commands, type JobProgressView, type ModSelectionInput, type SetInstanceRequest } from "../generated/bindings";
import { ModCenterError, ModSetsError, unwrapper } from "./errors";

type Progress = (progress: unknown) => void;

export function createRealModCenter() {
  const run = unwrapper(ModCenterError);
  return {
    view: (instanceId: string) => run(commands.modCenter(instanceId)),
    preview: (instanceId: string, selection: ModSelectionInput) => run(commands.modCenterPreview(instanceId, selection)),
    apply: (instanceId: string, selection: ModSelectionInput, jobId: string, onProgress: Progress) =>
      run(commands.modCenterApply(instanceId, selection, jobId, new Channel<JobProgressView>(onProgress))),
    markSeen: (instanceId: string) => run(commands.modCenterMarkSeen(instanceId)),
    itemVersions: (instanceId: string, itemId: string) => run(commands.packItemVersions(instanceId, itemId)),
    setVersion: (instanceId: string, itemId: string, versionId: string | null, jobId: string, onProgress: Progress) =>
      run(commands.packItemUseVersion(instanceId, itemId, versionId, jobId, new Channel<JobProgressView>(onProgress))),
    versions: (instanceId: string, includeSnapshots: boolean) => run(commands.instanceVersions(instanceId, includeSnapshots)),
    switchPreview: (instanceId: string, minecraft: string) => run(commands.instanceSwitchPreview(instanceId, minecraft)),
    switchVersion: (instanceId: string, minecraft: string, jobId: string, onProgress: Progress) =>
      run(commands.instanceSwitchVersion(instanceId, minecraft, jobId, new Channel<JobProgressView>(onProgress))),
    restoreTrashedSet: (instanceId: string, trashId: string) => run(commands.instanceRestoreTrashedSet(instanceId, trashId)),
    migrationCheck: (instanceId: string, fromMinecraft: string, toMinecraft: string) =>
      run(commands.modsMigrationCheck(instanceId, fromMinecraft, toMinecraft)),
    migrationPlan: (instanceId: string, fromMinecraft: string | null, toMinecraft: string) =>
      run(commands.modsMigrationPlan(instanceId, fromMinecraft, toMinecraft)),
    migrate: (instanceId: string, toMinecraft: string, versionIds: string[], jobId: string, onProgress: Progress) =>
      run(commands.modsMigrate(instanceId, toMinecraft, versionIds, jobId, new Channel<JobProgressView>(onProgress))),
  };
}

export type ModCenterClient = ReturnType<typeof createRealModCenter>;

export function createDemoModCenter(): ModCenterClient {
  return {
    view: async () => ({ items: [], sets: [] }),
    preview: async () => ({ changes: [] }),
    apply: async () => null,
    markSeen: async () => null,
    itemVersions: async () => [],
    setVersion: async () => null,
    versions: async () => [],
    switchPreview: async () => ({ changes: [] }),
    switchVersion: async () => null,
    restoreTrashedSet: async () => null,
    migrationCheck: async () => ({ ready: true }),
    migrationPlan: async () => ({ steps: [] }),
    migrate: async () => null,
  } as unknown as ModCenterClient;
}

export function createRealModSets() {
  const run = unwrapper(ModSetsError);
  return {
    catalog: () => run(commands.modSetsCatalog()),
    instance: (instanceId: string) => run(commands.modSetsInstance(instanceId)),
    preview: (instanceId: string, setId: string, selection: ModSelectionInput | null) =>
      run(commands.modSetPreview(instanceId, setId, selection)),
    apply: (instanceId: string, setId: string, selection: ModSelectionInput | null, jobId: string, onProgress: Progress) =>
      run(commands.modSetApply(instanceId, setId, selection, jobId, new Channel<JobProgressView>(onProgress))),
    remove: (instanceId: string, setId: string, jobId: string, onProgress: Progress) =>
      run(commands.modSetRemove(instanceId, setId, jobId, new Channel<JobProgressView>(onProgress))),
    markSeen: (instanceId: string, setId: string) => run(commands.modSetMarkSeen(instanceId, setId)),
    createInstance: (request: SetInstanceRequest, jobId: string, onProgress: Progress) =>
      run(commands.instanceCreateFromSet(request, jobId, new Channel<JobProgressView>(onProgress))),
    cancel: (jobId: string) => commands.contentCancel(jobId),
  };
}

export type ModSetsClient = ReturnType<typeof createRealModSets>;

export function createDemoModSets(): ModSetsClient {
  const catalog = [{ id: "performans", name: "Performans", description: "FPS'i artıran modlar", mods: 6 }];
  return {
    catalog: async () => structuredClone(catalog),
    instance: async () => [],
    preview: async () => ({ changes: [] }),
    apply: async () => null,
    remove: async () => null,
    markSeen: async () => null,
    createInstance: async () => null,
    cancel: async () => null,
  } as unknown as ModSetsClient;
}

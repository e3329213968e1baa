// The cleanup client: old mod sets, shared files, leftovers, the launcher's trash.
import { Channel } from "../bridge/core";
import { commands, type CleanupProgressView, type LeftoverKindView, type SetRef } from "../generated/bindings";
import { CleanupError, unwrapper } from "./errors";
import type { EventHub } from "./events";

const run = unwrapper(CleanupError);

export function createRealCleanup(hub: Pick<EventHub, "subscribe">, nextFrame: (work: () => void) => void = requestAnimationFrame) {
  return {
    status: () => run(commands.cleanupStatus()),
    summary: (olderThanDays: number) => run(commands.cleanupSummary(olderThanDays)),
    oldSets: (olderThanDays: number) => run(commands.cleanupOldSets(olderThanDays)),
    removeSets: (sets: SetRef[], olderThanDays: number) => run(commands.cleanupRemoveSets(sets, olderThanDays)),
    restoreSets: (trashIds: string[]) => run(commands.cleanupRestoreSets(trashIds)),
    sharedFiles: () => run(commands.cleanupSharedFiles()),
    deleteShared: (ids: string[], onProgress: (progress: unknown) => void) =>
      run(commands.cleanupDeleteShared(ids, new Channel<CleanupProgressView>(onProgress))),
    leftovers: () => run(commands.cleanupLeftovers()),
    cleanLeftovers: (kinds: LeftoverKindView[]) => run(commands.cleanupCleanLeftovers(kinds)),
    trash: () => run(commands.cleanupTrash()),
    emptyTrash: () => run(commands.cleanupEmptyTrash()),
    deleteTrashedSet: (trashId: string) => run(commands.cleanupDeleteTrashedSet(trashId)),
    restoreTrashed: (instanceId: string, id: string) => run(commands.trashRestore(instanceId, id)),
    auto: () => run(commands.cleanupAuto()),
    setAuto: (on: boolean) => run(commands.cleanupSetAuto(on)),
    /** The cleanup status changed; called at most once per frame. */
    onStatusChanged: (callback: () => void) => {
      let pending = false;
      return hub.subscribe("cleanup-status-changed", () => {
        if (pending) return;
        pending = true;
        nextFrame(() => {
          pending = false;
          callback();
        });
      });
    },
  };
}

export type CleanupClient = ReturnType<typeof createRealCleanup>;

export function createDemoCleanup(): CleanupClient {
  return {
    status: async () => ({ reclaimableBytes: 1_288_490_188, busy: false }),
    summary: async () => ({ sets: 2, bytes: 412_000_000 }),
    oldSets: async () => ({ sets: [] }),
    removeSets: async () => ({ removed: [] }),
    restoreSets: async () => ({ restored: [] }),
    sharedFiles: async () => ({ files: [] }),
    deleteShared: async () => ({ freedBytes: 0 }),
    leftovers: async () => [],
    cleanLeftovers: async () => ({ freedBytes: 0 }),
    trash: async () => ({ entries: [] }),
    emptyTrash: async () => ({ freedBytes: 0 }),
    deleteTrashedSet: async () => null,
    restoreTrashed: async () => null,
    auto: async () => false,
    setAuto: async () => null,
    onStatusChanged: async () => () => {},
  } as unknown as CleanupClient;
}

// The import client: other launchers found on this computer and bringing their instances over.
import { Channel } from "../bridge/core";
import { commands, type ImportProgress, type ImportRequest } from "../generated/bindings";
import { ImportError, unwrapper } from "./errors";

const run = unwrapper(ImportError);

export function createRealImporter() {
  return {
    scan: () => run(commands.importScan()),
    measure: (sourceId: string) => run(commands.importMeasure(sourceId)),
    start: (request: ImportRequest, jobId: string, onProgress: (progress: ImportProgress) => void) =>
      run(commands.importStart(request, jobId, new Channel(onProgress))),
    cancel: (jobId: string) => commands.contentCancel(jobId),
    undoSettings: (instanceId: string, backup: string) => run(commands.importUndoSettings(instanceId, backup)),
  };
}

export type ImporterClient = ReturnType<typeof createRealImporter>;

export function createDemoImporter(): ImporterClient {
  return {
    scan: async () => ({ sources: [], freeBytes: null, reserveBytes: 0, zorvantaSettingsFrom: null, zorvantaRemoved: false }),
    measure: async (sourceId: string) => ({ sourceId, shared: null, profiles: [] }),
    start: async () => ({ outcomes: [], cancelled: false, created: [], officialId: null, settings: null }),
    cancel: async () => null,
    undoSettings: async () => false,
  };
}

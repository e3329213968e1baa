// The import client: other launchers found on this computer and bringing their instances over.
import { Channel } from "../bridge/core";
import { commands, type ImportRequest } from "../generated/bindings";
import { ImportError, unwrapper } from "./errors";

const run = unwrapper(ImportError);

export function createRealImporter() {
  return {
    scan: () => run(commands.importScan()),
    measure: (sourceId: string) => run(commands.importMeasure(sourceId)),
    start: (request: ImportRequest, jobId: string, onProgress: (progress: unknown) => void) =>
      run(commands.importStart(request, jobId, new Channel(onProgress))),
    cancel: (jobId: string) => commands.contentCancel(jobId),
    undoSettings: (instanceId: string, backup: string) => run(commands.importUndoSettings(instanceId, backup)),
  };
}

export type ImporterClient = ReturnType<typeof createRealImporter>;

export function createDemoImporter(): ImporterClient {
  return {
    scan: async () => ({ sources: [] }),
    measure: async () => ({ bytes: 0 }),
    start: async () => ({ imported: [] }),
    cancel: async () => null,
    undoSettings: async () => null,
  } as unknown as ImporterClient;
}

// The data client: the data folder, moving it, the support bundle and the reset.
import { Channel, invoke } from "../bridge/core";
import { commands, type MoveProgressView } from "../generated/bindings";
import { pickPaths } from "./dialogs";
import { DataError, unwrapper } from "./errors";

const run = unwrapper(DataError);

async function pickFolder(): Promise<string | null> {
  const [path] = await pickPaths({ directory: true });
  return path ?? null;
}

export function createRealData() {
  return {
    overview: () => run(commands.dataOverview()),
    openFolder: () => run(commands.dataOpenFolder()),
    createSupportBundle: () => run(commands.dataSupportBundle()),
    pickFolder,
    planMove: (picked: string) => run(commands.dataMovePlan(picked)),
    move: (picked: string, onProgress: (progress: MoveProgressView) => void) =>
      run(commands.dataMoveStart(picked, new Channel(onProgress))),
    cancelMove: () => commands.dataMoveCancel(),
    reset: () => run(commands.dataReset()),
    revealFile: async (path: string) => {
      await invoke("plugin:opener|reveal_item_in_dir", { path });
    },
  };
}

export type DataClient = ReturnType<typeof createRealData>;

const DEMO_ROOT = "/home/oyuncu/.local/share/zorvanta-launcher";

export function createDemoData(): DataClient {
  return {
    overview: async () => ({
      root: DEMO_ROOT,
      cacheBytes: 12_884_901_888,
      logsBytes: 52_428_800,
      freeBytes: 96_636_764_160,
      movable: true,
      unreachable: null,
    }),
    openFolder: async () => null,
    createSupportBundle: async () => ({ path: "/home/oyuncu/zorvanta-destek.zip", fileName: "zorvanta-destek.zip", folder: "home" }),
    pickFolder: async () => null,
    planMove: async (picked: string) => ({
      from: DEMO_ROOT,
      target: picked,
      totalBytes: 0,
      fileCount: 0,
      freeBytes: null,
      enoughSpace: true,
    }),
    move: async () => null,
    cancelMove: async () => null,
    reset: async () => null,
    revealFile: async () => {},
  };
}

// The library client: worlds and their backups, screenshots, logs, servers, graphics, the trash.
import { Channel } from "../bridge/core";
import { commands, type BackupProgress, type GraphicsPreset, type LogSource, type ServerEdit } from "../generated/bindings";
import { LibraryError, newJobId, unwrapper } from "./errors";
import type { EventHub } from "./events";

const run = unwrapper(LibraryError);

export type GameLogLine = { instanceId: string; line: unknown };

export function createRealLibrary(hub: Pick<EventHub, "subscribe">) {
  return {
    worlds: (instanceId: string) => run(commands.worldsList(instanceId)),
    deleteWorld: (instanceId: string, folder: string) => run(commands.worldDelete(instanceId, folder)),
    backups: (instanceId: string) => run(commands.worldBackups(instanceId)),
    backupWorld: (instanceId: string, folder: string, jobId: string, onProgress: (progress: BackupProgress) => void) =>
      run(commands.worldBackup(instanceId, folder, jobId, new Channel(onProgress))),
    restoreBackup: (
      instanceId: string,
      fileName: string,
      replace: boolean,
      jobId: string,
      onProgress: (progress: BackupProgress) => void,
    ) => run(commands.worldRestore(instanceId, fileName, replace, jobId, new Channel(onProgress))),
    deleteBackup: (instanceId: string, fileName: string) => run(commands.worldBackupDelete(instanceId, fileName)),
    cancelJob: (jobId: string) => commands.libraryCancel(jobId),
    /** The instance's disk use; aborting the signal stops the count. */
    diskUsage: (instanceId: string, signal?: AbortSignal) => {
      const requestId = newJobId();
      signal?.addEventListener("abort", () => void commands.instanceDiskUsageCancel(requestId).catch(() => {}), {
        once: true,
      });
      return run(commands.instanceDiskUsage(instanceId, requestId));
    },
    screenshots: (instanceId: string) => run(commands.screenshotsList(instanceId)),
    screenshotThumb: (instanceId: string, fileName: string) => run(commands.screenshotThumbnail(instanceId, fileName)),
    openScreenshot: (instanceId: string, fileName: string) => run(commands.screenshotOpen(instanceId, fileName)),
    copyScreenshot: (instanceId: string, fileName: string) => run(commands.screenshotCopy(instanceId, fileName)),
    deleteScreenshot: (instanceId: string, fileName: string) => run(commands.screenshotDelete(instanceId, fileName)),
    trash: (instanceId: string) => run(commands.trashList(instanceId)),
    restoreFromTrash: (instanceId: string, id: string) => run(commands.trashRestore(instanceId, id)),
    deleteFromTrash: (instanceId: string, id: string) => run(commands.trashDelete(instanceId, id)),
    logSessions: (instanceId: string) => run(commands.gameLogs(instanceId)),
    readLog: (instanceId: string, fileName: string, source: LogSource | null) =>
      run(commands.gameLogRead(instanceId, fileName, source)),
    shareLog: (instanceId: string, fileName: string, source: LogSource | null) =>
      run(commands.gameLogShare(instanceId, fileName, source)),
    revealLog: (instanceId: string, fileName: string | null, source: LogSource | null) =>
      run(commands.gameLogReveal(instanceId, fileName, source)),
    onGameLog: (callback: (line: GameLogLine) => void) => hub.subscribe<GameLogLine>("game-log", callback),
    runningInstances: () => commands.gameRunning(),
    pingServer: (name: string | null, address: string | null) => commands.serverStatus(name, address),
    editServers: (instanceId: string, edit: ServerEdit) => run(commands.instanceServersEdit(instanceId, edit)),
    graphics: (instanceId: string) => run(commands.instanceGraphics(instanceId)),
    setGraphics: (instanceId: string, preset: GraphicsPreset) => run(commands.instanceSetGraphics(instanceId, preset)),
    switchGraphics: (instanceId: string, preset: GraphicsPreset) =>
      run(commands.instanceSwitchGraphics(instanceId, preset)),
    undoGraphics: (instanceId: string, backup: string) => run(commands.instanceUndoGraphics(instanceId, backup)),
    shader: (instanceId: string) => run(commands.instanceShader(instanceId)),
    setShader: (instanceId: string, on: boolean) => run(commands.instanceSetShader(instanceId, on)),
    setGroup: (instanceId: string, group: string | null) => run(commands.instanceSetGroup(instanceId, group)),
    revealFile: (instanceId: string, folder: string, fileName: string) =>
      run(commands.instanceRevealFile(instanceId, folder, fileName)),
  };
}

export type LibraryClient = ReturnType<typeof createRealLibrary>;

export function createDemoLibrary(): LibraryClient {
  const worlds = [{ folder: "Yeni Dünya", name: "Yeni Dünya", gameMode: "survival", lastPlayedAt: "2026-12-01T18:30:00Z" }];
  return {
    worlds: async () => structuredClone(worlds),
    deleteWorld: async () => null,
    backups: async () => [],
    backupWorld: async () => null,
    restoreBackup: async () => null,
    deleteBackup: async () => null,
    cancelJob: async () => null,
    diskUsage: async () => ({ totalBytes: 734_003_200, parts: [] }),
    screenshots: async () => [],
    screenshotThumb: async () => "",
    openScreenshot: async () => null,
    copyScreenshot: async () => null,
    deleteScreenshot: async () => null,
    trash: async () => [],
    restoreFromTrash: async () => null,
    deleteFromTrash: async () => null,
    logSessions: async () => [],
    readLog: async () => ({ lines: [] }),
    shareLog: async () => "https://paste.example/demo",
    revealLog: async () => null,
    onGameLog: async () => () => {},
    runningInstances: async () => [],
    pingServer: async () => ({ online: true, players: 128, max: 500 }),
    editServers: async () => null,
    graphics: async () => ({ preset: "balanced" }),
    setGraphics: async () => null,
    switchGraphics: async () => null,
    undoGraphics: async () => null,
    shader: async () => null,
    setShader: async () => null,
    setGroup: async () => null,
    revealFile: async () => null,
  } as unknown as LibraryClient;
}

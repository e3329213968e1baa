// Sample data of the library and the instance screen for the page in a plain browser: a few
// installations with groups, play times, servers and logs, kept in memory so that removing,
// undoing, grouping and copying behave as they would in the launcher.
import type {
  DropResultView,
  DroppedFileView,
  DroppedKind,
  GameLogSessionView,
  GameLogView,
  InstanceDetailView,
  InstanceView,
  LoaderKind,
  McVersionView,
  PackPreview,
  ServerEditView,
  ServerListEntry,
  ServerStatusView,
  ServerView,
} from "../generated/bindings";
import type { PageBackend } from "./api";
import { demoSwitch, later } from "./demo";
import { BackendError } from "./errors";

export function demoInstance(
  id: string,
  name: string,
  mcVersion: string,
  loader: LoaderKind,
  extra: Partial<InstanceView> = {},
): InstanceView {
  return {
    id,
    name,
    icon: "grass",
    mcVersion,
    loader,
    loaderVersion: loader === "vanilla" ? null : loader === "fabric" ? "0.16.10" : "21.1.77",
    managed: false,
    lastPlayedAt: null,
    playTimeSecs: 0,
    state: "ready",
    autoJoin: null,
    group: null,
    createdAt: "2026-01-01T00:00:00Z",
    ...extra,
  };
}

export const DEMO_LIBRARY: InstanceView[] = [
  demoInstance("zorvanta-survival", "Zorvanta Survival", "1.21.4", "fabric", {
    managed: true,
    lastPlayedAt: "2026-12-16T19:40:00Z",
    playTimeSecs: 187_200,
    autoJoin: "oyna.zorvanta.example",
    createdAt: "2026-03-02T10:00:00Z",
  }),
  demoInstance("yaratici-1-20", "Yaratıcı Dünya", "1.20.1", "vanilla", {
    lastPlayedAt: "2026-11-30T14:05:00Z",
    playTimeSecs: 21_600,
    createdAt: "2026-05-11T09:30:00Z",
  }),
  demoInstance("teknik-paket", "Teknik Paket", "1.20.1", "neoForge", {
    group: "Modlu",
    playTimeSecs: 54_000,
    lastPlayedAt: "2026-12-10T20:00:00Z",
    createdAt: "2026-07-20T18:00:00Z",
  }),
  demoInstance("isik-gölge", "Işık ve Gölge", "1.21.4", "fabric", { group: "modlu", createdAt: "2026-12-01T12:00:00Z" }),
  demoInstance("cicek-bahcesi", "Çiçek Bahçesi", "1.21.1", "quilt", { group: "Arkadaşlar", createdAt: "2026-09-09T09:00:00Z" }),
];

const SERVERS: ServerView[] = [
  { name: "Zorvanta", address: "oyna.zorvanta.example", iconUrl: null },
  { name: "<b>Kalın</b> Sunucu", address: "127.0.0.1:25566", iconUrl: null },
];

const MC_VERSIONS: McVersionView[] = [
  { id: "1.21.4", kind: "release", releaseTime: "2024-12-03T10:12:57Z", recommended: true },
  { id: "1.21.1", kind: "release", releaseTime: "2024-08-08T12:24:45Z", recommended: false },
  { id: "1.20.1", kind: "release", releaseTime: "2023-06-12T13:25:51Z", recommended: false },
  { id: "25w02a", kind: "snapshot", releaseTime: "2025-01-08T14:00:00Z", recommended: false },
];

const LOG_SESSIONS: GameLogSessionView[] = [
  { fileName: "latest.log", source: "game", startedAt: "2026-12-16T19:40:00Z", updatedAt: "2026-12-16T21:10:00Z", sizeBytes: 48_213, live: false },
  { fileName: "2026-12-10-1.log.gz", source: "game", startedAt: "2026-12-10T00:00:00Z", updatedAt: "2026-12-10T22:00:00Z", sizeBytes: 12_004, live: false },
  { fileName: "launcher.2026-12-16.log", source: "launcher", startedAt: "2026-12-16T19:39:00Z", updatedAt: "2026-12-16T21:10:00Z", sizeBytes: 6_120, live: false },
];

const LOG: GameLogView = {
  lines: [
    { time: "19:40:02", level: "info", thread: "main", logger: "Minecraft", message: "Setting user: Oyuncu" },
    { time: "19:40:09", level: "info", thread: "Render thread", logger: "Minecraft", message: "Backend library: LWJGL version 3.3.3" },
    { time: "19:40:15", level: "warn", thread: "Render thread", logger: "SoundSystem", message: "Missing sound for event: minecraft:item.goat_horn.play" },
    { time: "19:41:30", level: "info", thread: "Render thread", logger: "ChatComponent", message: "[CHAT] <Ece> <script>alert(1)</script> selam!" },
    { time: "21:10:00", level: "info", thread: "Render thread", logger: "Minecraft", message: "Stopping!" },
  ],
  truncated: false,
  sizeBytes: 48_213,
};

function kindOf(name: string): DroppedKind {
  const lower = name.toLowerCase();
  if (lower.endsWith(".mrpack")) return "modpack";
  if (lower.endsWith(".jar")) return "mod";
  if (lower.includes("shader") && lower.endsWith(".zip")) return "shaderPack";
  if (lower.endsWith(".zip")) return "resourcePack";
  return "unknown";
}

/** The library's demo members; they replace the plainer ones of the demo backend. */
export function createLibraryDemo(delayMs = 250): Partial<PageBackend> {
  let list = DEMO_LIBRARY.map((entry) => ({ ...entry }));
  const trash = new Map<string, InstanceView>();
  const servers = new Map<string, ServerListEntry[]>();
  const serverList = (id: string) => {
    if (!servers.has(id)) servers.set(id, SERVERS.map((server) => ({ name: server.name, ip: server.address, icon: null, acceptTextures: null, hidden: false })));
    return servers.get(id)!;
  };
  const views = (id: string): ServerView[] => serverList(id).map((entry) => ({ name: entry.name, address: entry.ip, iconUrl: null }));
  const find = (id: string) => {
    const found = list.find((entry) => entry.id === id);
    if (!found) throw new BackendError({ code: "KURULUM-YOK", message: "Kurulum bulunamadı", details: id });
    return found;
  };

  const detail = (id: string): InstanceDetailView => {
    const entry = find(id);
    return {
      ...entry,
      settings: {
        javaMode: "auto",
        javaPath: null,
        minMemoryMb: 512,
        maxMemoryMb: 4_096,
        memoryAuto: true,
        jvmArgs: "",
        width: 1280,
        height: 720,
        fullscreen: false,
        preLaunch: "",
        postExit: "",
        wrapper: "",
        notes: "",
      },
      mods:
        entry.loader === "vanilla"
          ? []
          : [
              { fileName: "sodium-fabric-0.6.5.jar", name: "Sodium", version: "0.6.5", authors: ["JellySquid"], description: "Görüntü motorunu hızlandırır", enabled: true, iconUrl: null, fromPack: entry.managed } as never,
              { fileName: "iris-1.8.1.jar", name: "Iris", version: "1.8.1", authors: ["coderbot"], description: "Gölgelendirici desteği", enabled: false, iconUrl: null, fromPack: false } as never,
            ],
      resourcePacks: [],
      shaderPacks: [],
      worlds: [{ folder: "Yeni Dünya", name: "Yeni Dünya", gameMode: "survival", lastPlayedAt: "2026-12-16T21:00:00Z", sizeBytes: 52_428_800, iconUrl: null }],
      screenshots: [{ fileName: "2026-12-16_20.11.04.png", path: "/tmp/2026-12-16_20.11.04.png", takenAt: "2026-12-16T20:11:04Z" }],
      servers: views(id),
      systemMemoryMb: 16_384,
      autoMemoryMb: 4_096,
    };
  };
  const demo = {
    instances: () =>
      later(() => {
        const mode = demoSwitch("instances");
        if (mode === "error") throw new BackendError({ code: "ORNEK", message: "örnek hata", details: null });
        return mode === "empty" ? [] : list.map((entry) => ({ ...entry }));
      }, delayMs),
    instance: (id: string) => later(() => detail(id), delayMs),
    createInstance: (request: { name: string; mcVersion: string; loader: LoaderKind }) =>
      later(() => {
        const made = demoInstance(`demo-${Date.now()}`, request.name, request.mcVersion, request.loader, { createdAt: new Date().toISOString() });
        list = [...list, made];
        return made;
      }, delayMs * 2),
    duplicateInstance: (id: string) =>
      later(() => {
        const source = find(id);
        const copy = { ...source, id: `${source.id}-kopya-${Date.now()}`, name: `${source.name} (kopya)`, managed: false, createdAt: new Date().toISOString() };
        list = [...list, copy];
        return copy;
      }, delayMs * 4),
    deleteInstance: (id: string) =>
      later(() => {
        const gone = find(id);
        const trashId = `trash-${id}-${Date.now()}`;
        trash.set(trashId, gone);
        list = list.filter((entry) => entry.id !== id);
        return trashId;
      }, delayMs),
    restoreInstance: (trashId: string) =>
      later(() => {
        const back = trash.get(trashId);
        if (!back) throw new BackendError({ code: "COP-YOK", message: "Çöp kutusunda yok", details: trashId });
        trash.delete(trashId);
        list = [...list, back];
        return back;
      }, delayMs),
    minecraftVersions: () => later(() => MC_VERSIONS.map((version) => ({ ...version })), delayMs),
    loaderVersions: (loader: LoaderKind) =>
      later(
        () =>
          loader === "fabric" || loader === "quilt"
            ? [{ version: "0.16.10", stable: true }, { version: "0.16.9", stable: true }]
            : [{ version: "21.1.77", stable: true }, { version: "21.1.80-beta", stable: false }],
        delayMs,
      ),
    ensureOfficialInstance: () =>
      later(() => {
        const made = demoInstance("zorvanta-resmi", "Zorvanta", "1.21.4", "fabric", { managed: true, createdAt: new Date().toISOString() });
        if (!list.some((entry) => entry.id === made.id)) list = [...list, made];
        return made;
      }, delayMs * 2),
    classifyFiles: async (paths: string[]): Promise<DroppedFileView[]> =>
      paths.map((path) => ({ path, name: path.split(/[\\/]/u).pop() ?? path, kind: kindOf(path) })),
    dropFiles: (instanceId: string, paths: string[]) =>
      later((): DropResultView => {
        const target = find(instanceId);
        const files = paths.map((path) => ({ path, name: path.split(/[\\/]/u).pop() ?? path, kind: kindOf(path) }));
        const mods = files.filter((file) => file.kind === "mod");
        return {
          added: files.filter((file) => file.kind === "resourcePack" || file.kind === "shaderPack" || (file.kind === "mod" && target.loader !== "vanilla")),
          existing: [],
          unknown: files.filter((file) => file.kind === "unknown"),
          needsLoader: target.loader === "vanilla" ? mods : [],
          busy: [],
          modpacks: files.filter((file) => file.kind === "modpack"),
          failed: [],
        };
      }, delayMs),
    resumeTarget: (id: string) =>
      later(
        () => ({
          kind: "world" as const,
          name: "Yeni Dünya",
          lastPlayedAt: find(id).lastPlayedAt,
          iconUrl: null,
          quickPlay: { kind: "singleplayer" as const, world: "Yeni Dünya" },
        }),
        delayMs,
      ),
  };
  const libraryClient = {
    setGroup: (id: string, group: string | null) =>
      later(() => {
        list = list.map((entry) => (entry.id === id ? { ...entry, group } : entry));
        return null;
      }, delayMs),
    logSessions: () => later(() => LOG_SESSIONS.map((session) => ({ ...session })), delayMs),
    readLog: () => later(() => structuredClone(LOG), delayMs),
    shareLog: () => later(() => "https://paste.zorvanta.example/k3J9x", delayMs),
    revealLog: async () => null,
    pingServer: (name: string | null, address: string | null) =>
      later(
        (): ServerStatusView =>
          address?.startsWith("127.")
            ? { name: name ?? "", address: address ?? "", online: false, players: 0, maxPlayers: 0, latencyMs: null, motd: null, iconUrl: null }
            : {
                name: name ?? "",
                address: address ?? "",
                online: true,
                players: 128,
                maxPlayers: 500,
                latencyMs: 24,
                motd: "§6Zorvanta §7— <img src=x onerror=alert(1)> Kış etkinliği başladı!",
                iconUrl: null,
              },
        delayMs * 2,
      ),
    editServers: (id: string, edit: { kind: string; index?: number; name?: string; address?: string; server?: ServerListEntry }) =>
      later((): ServerEditView => {
        const entries = serverList(id);
        let removed: ServerListEntry | null = null;
        if (edit.kind === "add") entries.push({ name: edit.name ?? "", ip: edit.address ?? "", icon: null, acceptTextures: null, hidden: false });
        if (edit.kind === "remove" && edit.index !== undefined) removed = entries.splice(edit.index, 1)[0] ?? null;
        if (edit.kind === "restore" && edit.index !== undefined && edit.server) entries.splice(edit.index, 0, edit.server);
        return { servers: views(id), removed };
      }, delayMs),
    graphics: () => later(() => ({ kind: "preset" as const, preset: "balanced" as const }), delayMs),
    diskUsage: () => later(() => ({ bytes: 734_003_200, files: 4_210 }), delayMs * 3),
  };
  const content = {
    importPack: (request: { path: string; name?: string | null }) =>
      later(() => {
        const made = demoInstance(`pack-${Date.now()}`, request.name || (request.path.split(/[\\/]/u).pop() ?? "Paket").replace(/\.(mrpack|zip)$/u, ""), "1.21.1", "fabric", {
          createdAt: new Date().toISOString(),
        });
        list = [...list, made];
        return { instance: made, manualMods: [], manualCount: 0 };
      }, delayMs * 3),
    previewPack: (path: string) =>
      later(
        (): Partial<PackPreview> => ({
          format: "mrpack" as never,
          name: (path.split(/[\\/]/u).pop() ?? "Paket").replace(/\.(mrpack|zip)$/u, ""),
          packVersion: "1.4.0",
          summary: "Örnek mod paketi",
          author: "Zorvanta",
          mcVersion: "1.21.1",
          loader: "fabric",
          loaderVersion: "0.16.10",
          downloadFiles: 84,
          downloadBytes: 215_000_000,
          bundledFiles: 12,
          bundledBytes: 3_400_000,
        }),
        delayMs,
      ),
  };
  const modSets = {
    catalog: () =>
      later(
        () => ({
          unavailable: false,
          sets: [
            {
              id: "performans",
              name: "Performans",
              nameEn: "Performance",
              summary: "FPS'i artıran, oyunu hafifleten modlar",
              summaryEn: "Mods that raise the frame rate and lighten the game",
              purpose: "performance",
              variants: [{ minecraft: "1.21.4", loader: "fabric", loaderVersion: "0.16.10", items: [], mods: 6, resourcePacks: 0, shaderPacks: 0, downloadBytes: 9_800_000 }],
            },
            {
              id: "gorsel",
              name: "Görsel Şölen",
              nameEn: "Visual Feast",
              summary: "Gölgelendiriciler ve kaynak paketleriyle daha güzel bir dünya",
              summaryEn: "A finer world with shaders and resource packs",
              purpose: "visuals",
              variants: [{ minecraft: "1.21.1", loader: "fabric", loaderVersion: "0.16.10", items: [], mods: 3, resourcePacks: 1, shaderPacks: 1, downloadBytes: 61_000_000 }],
            },
          ],
        }),
        delayMs,
      ),
    createInstance: (request: { name: string; minecraft: string }) =>
      later(() => {
        const made = demoInstance(`set-${Date.now()}`, request.name, request.minecraft, "fabric", { createdAt: new Date().toISOString() });
        list = [...list, made];
        return made;
      }, delayMs * 3),
  };
  return { ...demo, libraryClient, contentOverrides: content, modSetsOverrides: modSets } as unknown as Partial<PageBackend>;
}

/** The demo backend with the library's sample members in place of the plainer ones. */
export function withLibraryDemo(backend: PageBackend, delayMs = 250): PageBackend {
  const { libraryClient, contentOverrides, modSetsOverrides, ...members } = createLibraryDemo(delayMs) as Record<string, unknown> & {
    libraryClient: object;
    contentOverrides: object;
    modSetsOverrides: object;
  };
  return {
    ...backend,
    ...(members as Partial<PageBackend>),
    library: { ...backend.library, ...libraryClient } as PageBackend["library"],
    content: { ...backend.content, ...contentOverrides } as PageBackend["content"],
    modSets: { ...backend.modSets, ...modSetsOverrides } as PageBackend["modSets"],
  };
}

// The content client: mods, resource and shader packs, modpacks and data packs, and Modrinth.
import { Channel } from "../bridge/core";
import {
  commands,
  type ContentSearchRequest,
  type ImportKind,
  type JobProgressView,
  type ModpackExportRequest,
  type ModpackImportRequest,
} from "../generated/bindings";
import { pickPaths, pickSavePath, type FileFilter } from "./dialogs";
import { ContentError, unwrapper } from "./errors";

const run = unwrapper(ContentError);
type Progress = (progress: unknown) => void;

export function createRealContent() {
  return {
    scan: (instanceId: string, kind: ImportKind, checkUpdates: boolean) =>
      run(commands.contentScan(instanceId, kind, checkUpdates)),
    addFiles: (instanceId: string, kind: ImportKind, paths: string[]) =>
      run(commands.contentAddFiles(instanceId, kind, paths)),
    install: (instanceId: string, kind: ImportKind, projectId: string, versionId: string | null, jobId: string, onProgress: Progress) =>
      run(commands.contentInstall(instanceId, kind, projectId, versionId, jobId, new Channel<JobProgressView>(onProgress))),
    update: (instanceId: string, kind: ImportKind, fileNames: string[], jobId: string, onProgress: Progress) =>
      run(commands.contentUpdate(instanceId, kind, fileNames, jobId, new Channel<JobProgressView>(onProgress))),
    remove: (instanceId: string, kind: ImportKind, fileName: string) =>
      run(commands.contentRemove(instanceId, kind, fileName)),
    cancel: (jobId: string) => commands.contentCancel(jobId),
    search: (request: ContentSearchRequest) => run(commands.modrinthSearch(request)),
    categories: () => run(commands.modrinthCategories()),
    project: (id: string) => run(commands.modrinthProject(id)),
    projectBriefs: (ids: string[]) => run(commands.modrinthProjectBriefs(ids)),
    versions: (projectId: string, instanceId: string | null, kind: ImportKind | null) =>
      run(commands.modrinthVersions(projectId, instanceId, kind)),
    previewPack: (path: string) => run(commands.modpackPreview(path)),
    importPack: (request: ModpackImportRequest, jobId: string, onProgress: Progress) =>
      run(commands.modpackImport(request, jobId, new Channel<JobProgressView>(onProgress))),
    installModpack: (
      projectId: string,
      versionId: string | null,
      name: string | null,
      icon: string,
      jobId: string,
      onProgress: Progress,
    ) => run(commands.modpackInstall(projectId, versionId, name, icon, jobId, new Channel<JobProgressView>(onProgress))),
    exportPack: (instanceId: string, request: ModpackExportRequest, jobId: string, onProgress: Progress) =>
      run(commands.modpackExport(instanceId, request, jobId, new Channel<JobProgressView>(onProgress))),
    modpackInfo: (instanceId: string) => run(commands.modpackInfo(instanceId)),
    modpackUpdateCheck: (instanceId: string) => run(commands.modpackUpdateCheck(instanceId)),
    modpackUpdatePlan: (instanceId: string, versionId: string, jobId: string, onProgress: Progress) =>
      run(commands.modpackUpdatePlan(instanceId, versionId, jobId, new Channel<JobProgressView>(onProgress))),
    modpackUpdateApply: (instanceId: string, versionId: string, jobId: string, onProgress: Progress) =>
      run(commands.modpackUpdateApply(instanceId, versionId, jobId, new Channel<JobProgressView>(onProgress))),
    datapacks: (instanceId: string, world: string) => run(commands.datapacksList(instanceId, world)),
    installDatapack: (instanceId: string, world: string, projectId: string, jobId: string, onProgress: Progress) =>
      run(commands.datapackInstall(instanceId, world, projectId, jobId, new Channel<JobProgressView>(onProgress))),
    removeDatapack: (instanceId: string, world: string, fileName: string) =>
      run(commands.datapackRemove(instanceId, world, fileName)),
    pickFiles: (filters?: FileFilter[]) => pickPaths({ multiple: true, filters }),
    pickSavePath: (defaultPath?: string, filters?: FileFilter[]) => pickSavePath({ defaultPath, filters }),
  };
}

export type ContentClient = ReturnType<typeof createRealContent>;

export function createDemoContent(): ContentClient {
  const project = { id: "sodium", slug: "sodium", title: "Sodium", description: "Oyunun görüntü motorunu hızlandırır", downloads: 74_000_000 };
  return {
    scan: async () => ({ items: [] }),
    addFiles: async () => ({ added: [] }),
    install: async () => null,
    update: async () => null,
    remove: async () => null,
    cancel: async () => null,
    search: async () => ({ hits: [project], total: 1 }),
    categories: async () => [],
    project: async () => project,
    projectBriefs: async () => [project],
    versions: async () => [],
    previewPack: async () => ({ name: "Örnek Paket", mods: 0 }),
    importPack: async () => null,
    installModpack: async () => null,
    exportPack: async () => null,
    modpackInfo: async () => null,
    modpackUpdateCheck: async () => null,
    modpackUpdatePlan: async () => null,
    modpackUpdateApply: async () => null,
    datapacks: async () => [],
    installDatapack: async () => null,
    removeDatapack: async () => null,
    pickFiles: async () => [],
    pickSavePath: async () => null,
  } as unknown as ContentClient;
}

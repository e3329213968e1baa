// Files dropped on the window: what they are, where they go and what the player is told.
import { createStore } from "zustand/vanilla";
import type { DropResultView, DroppedFileView, DroppedKind } from "../../generated/bindings";

export type InstanceTab = "mods" | "resourcePacks" | "shaders";

const TAB_OF: Partial<Record<DroppedKind, InstanceTab>> = {
  mod: "mods",
  resourcePack: "resourcePacks",
  shaderPack: "shaders",
};

export type DropNotice =
  | { kind: "added"; instanceId: string; count: number; tab: InstanceTab }
  | { kind: "existing" | "unknown" | "needsLoader" | "busy" | "failed"; instanceId: string; names: string[] }
  | { kind: "noTarget"; count: number }
  | { kind: "error"; message: string };

export type DropDeps = {
  classify(paths: string[]): Promise<DroppedFileView[]>;
  drop(instanceId: string, paths: string[]): Promise<DropResultView>;
  /** Opens the create dialog on a modpack file. */
  openModpack(path: string): void;
  notice(notice: DropNotice): void;
};

/** The tab that holds most of the added files. */
export function tabFor(files: DroppedFileView[]): InstanceTab {
  const counts = new Map<InstanceTab, number>();
  for (const file of files) {
    const tab = TAB_OF[file.kind];
    if (tab) counts.set(tab, (counts.get(tab) ?? 0) + 1);
  }
  let best: InstanceTab = "mods";
  let most = 0;
  for (const [tab, count] of counts) {
    if (count > most) {
      best = tab;
      most = count;
    }
  }
  return best;
}

/**
 * Adds dropped files to the instance under the pointer, else to the current one. A modpack
 * opens the create dialog with that file instead of being copied anywhere.
 */
export async function handleDrop(
  paths: string[],
  target: string | null,
  deps: DropDeps,
  known: DroppedFileView[] | null = null,
): Promise<void> {
  if (paths.length === 0) return;
  try {
    const files = known ?? (await deps.classify(paths));
    const packs = files.filter((file) => file.kind === "modpack");
    const rest = paths.filter((path) => !packs.some((pack) => pack.path === path));
    if (packs.length > 0) deps.openModpack(packs[0].path);
    if (rest.length === 0) return;
    if (target === null) {
      deps.notice({ kind: "noTarget", count: rest.length });
      return;
    }
    const result = await deps.drop(target, rest);
    if (result.added.length > 0) {
      deps.notice({ kind: "added", instanceId: target, count: result.added.length, tab: tabFor(result.added) });
    }
    for (const kind of ["existing", "unknown", "needsLoader", "busy", "failed"] as const) {
      if (result[kind].length > 0) deps.notice({ kind, instanceId: target, names: result[kind].map((file) => file.name) });
    }
    if (packs.length === 0 && result.modpacks.length > 0) deps.openModpack(result.modpacks[0].path);
  } catch (error) {
    deps.notice({ kind: "error", message: error instanceof Error ? error.message : String(error) });
  }
}

/** The modpack file the create dialog opens with, handed over by the drop zone. */
export const pendingModpack = createStore<{ path: string | null }>(() => ({ path: null }));

// The smaller clients of the main window: the in-game overlay, crew discovery, fast packs,
// background preparation, item pictures and the community skin service.
import { commands, type OverlayConfig, type ZorvantaSkinSave } from "../generated/bindings";
import { PageError, unwrapper } from "../backend/errors";
import { events, type EventHub } from "../backend/events";
import { pickPaths } from "../backend/dialogs";
import { choose, noSubscription } from "./choose";
import { createDemoSkinServiceClient } from "./demo-skin-service";

export class OverlayError extends PageError {}
export class DiscoveryError extends PageError {}
export class ServiceError extends PageError {}
export class SkinServiceError extends PageError {}

type Hub = Pick<EventHub, "subscribe">;
const on = (hub: Hub, name: string) => (callback: (payload: unknown) => void) => hub.subscribe(name, callback);

export function createRealOverlay(hub: Hub) {
  return {
    configure: (config: OverlayConfig) => commands.overlayConfigure(config),
    state: () => commands.overlayState(),
    onStatus: on(hub, "overlay-status"),
    onEnabled: on(hub, "overlay-enabled"),
    onPeople: on(hub, "overlay-people"),
    onEmoji: on(hub, "overlay-emoji"),
    onTweaks: on(hub, "overlay-tweaks"),
  };
}
export type OverlayClient = ReturnType<typeof createRealOverlay>;
export function createDemoOverlay(): OverlayClient {
  return {
    configure: async () => null,
    state: async () => ({ status: "idle", enabled: true, people: [] }),
    onStatus: noSubscription,
    onEnabled: noSubscription,
    onPeople: noSubscription,
    onEmoji: noSubscription,
    onTweaks: noSubscription,
  } as unknown as OverlayClient;
}

export function createRealDiscovery() {
  const run = unwrapper(DiscoveryError);
  return {
    list: (etag: string | null) => run(commands.socialDiscoverList(etag)),
    join: (team: string) => run(commands.socialDiscoverJoin(team)),
    status: (team: string) => run(commands.socialDiscoverStatus(team)),
    set: (team: string, text: string, tags: string[]) => run(commands.socialDiscoverSet(team, text, tags)),
    off: (team: string) => run(commands.socialDiscoverOff(team)),
  };
}
export type DiscoveryClient = ReturnType<typeof createRealDiscovery>;
export function createDemoDiscovery(): DiscoveryClient {
  return {
    list: async () => ({ etag: "demo", crews: [] }),
    join: async () => ({ joined: false, requested: true }),
    status: async () => ({ listed: false }),
    set: async () => ({ listed: true }),
    off: async () => null,
  } as unknown as DiscoveryClient;
}

export function createRealFastPacks() {
  const run = unwrapper(ServiceError);
  return {
    configure: (enabled: boolean) => commands.fastPacksConfigure(enabled),
    state: (instanceId: string | null) => run(commands.fastPacksState(instanceId)),
  };
}
export type FastPacksClient = ReturnType<typeof createRealFastPacks>;
export function createDemoFastPacks(): FastPacksClient {
  return { configure: async () => null, state: async () => ({ enabled: true, ready: [] }) } as unknown as FastPacksClient;
}

export function createRealPrepare(hub: Hub) {
  return {
    configure: (enabled: boolean, instanceId: string | null, version: string | null) =>
      commands.prepareConfigure(enabled, instanceId, version),
    status: () => commands.prepareStatus(),
    onStatus: on(hub, "prepare-status"),
  };
}
export type PrepareClient = ReturnType<typeof createRealPrepare>;
export function createDemoPrepare(): PrepareClient {
  return {
    configure: async () => null,
    status: async () => ({ state: "idle", percent: 0 }),
    onStatus: noSubscription,
  } as unknown as PrepareClient;
}

/** A value fetched once and shared; a failed fetch leaves it empty instead of failing its users. */
export function fetchedOnce<T>(fetch: () => Promise<T>): () => Promise<T | null> {
  let shared: Promise<T | null> | null = null;
  return () => (shared ??= fetch().catch(() => null));
}

export function createRealItems() {
  const run = unwrapper(ServiceError);
  return {
    atlas: fetchedOnce(() => run(commands.itemsAtlas(null))),
    overlay: fetchedOnce(() => run(commands.itemsOverlay())),
  };
}
export type ItemsClient = ReturnType<typeof createRealItems>;
export function createDemoItems(): ItemsClient {
  return { atlas: async () => null, overlay: async () => null };
}

export function createRealSkinService(hub: Hub) {
  const run = unwrapper(SkinServiceError);
  const readFile = (path: string) => run(commands.zorvantaSkinPickFile(path));
  return {
    overview: () => run(commands.zorvantaSkinOverview()),
    state: (accountId: string) => run(commands.zorvantaSkinState(accountId)),
    defaultLook: (accountId: string) => run(commands.zorvantaSkinDefault(accountId)),
    readFile,
    pickFile: async () => {
      const [path] = await pickPaths({ filters: [{ name: "PNG", extensions: ["png"] }] });
      return path === undefined ? null : readFile(path);
    },
    lookup: (accountId: string, name: string) => run(commands.zorvantaSkinLookup(accountId, name)),
    save: (accountId: string, save: ZorvantaSkinSave) => run(commands.zorvantaSkinSave(accountId, save)),
    cancel: (jobId: string) => run(commands.zorvantaSkinCancel(jobId)),
    link: (accountId: string, pin: string) => run(commands.zorvantaLink(accountId, pin)),
    unlink: () => run(commands.zorvantaUnlink()),
    linkCheck: () => run(commands.zorvantaLinkCheck()),
    onChange: on(hub, "zorvanta-skin-changed"),
  };
}
export type SkinServiceClient = ReturnType<typeof createRealSkinService>;
export const createDemoSkinService = createDemoSkinServiceClient;

export const overlay = choose(() => createRealOverlay(events), createDemoOverlay);
export const discovery = choose(createRealDiscovery, createDemoDiscovery);
export const fastPacks = choose(createRealFastPacks, createDemoFastPacks);
export const prepare = choose(() => createRealPrepare(events), createDemoPrepare);
export const items = choose(createRealItems, createDemoItems);
export const skinService = choose(() => createRealSkinService(events), createDemoSkinService);

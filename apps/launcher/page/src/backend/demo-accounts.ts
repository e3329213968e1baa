// The demo's accounts, skins and first-start facts: a small in-memory account store that signs in,
// adds, removes and takes back accounts the way the launcher does, and the switches that show the
// onboarding's optional steps:
//   legacy=found   the earlier launcher's data is on this computer
//   import=found   another launcher's data is on this computer
import type {
  AccountView,
  AppearanceView,
  HomeView,
  Cape,
  ImportProgress,
  ImportRequest,
  ImportScanView,
  LegacyImportRequest,
  LoginStep,
  SessionCheck,
  MicrosoftLoginResult,
  SkinVariant,
} from "../generated/bindings";
import { createDemoImporter } from "./importer";
import { createDemoSkins } from "./skins";
import { demoSkinHistory } from "./demo-skin-history";
import { BackendError, SkinError } from "./errors";
import { later as after } from "./demo";

type DemoSwitch = (name: string) => string | null;

const LOGIN_STEPS: LoginStep[] = ["openingBrowser", "waitingForBrowser", "microsoft", "xboxLive", "xsts", "minecraft", "profile", "done"];

function account(id: string, kind: AccountView["kind"], username: string, active: boolean, extra: Partial<AccountView> = {}): AccountView {
  return {
    id,
    kind,
    username,
    uuid: id.replace(/-/g, "").padEnd(32, "0").slice(0, 32),
    active,
    skinUrl: kind === "microsoft" ? `https://textures.example/skin/${username}` : null,
    headUrl: null,
    addedAt: "2026-03-14T18:20:00Z",
    lastUsedAt: active ? "2026-12-16T21:04:00Z" : null,
    needsRelogin: false,
    pinned: false,
    avatar: null,
    ...extra,
  };
}

/** The player-name rule the launcher applies to username accounts, with its texts. */
function nameProblem(name: string, taken: boolean): { en: string; tr: string } | null {
  if (name === "") return { en: "Type a player name.", tr: "Bir oyuncu adı yaz." };
  if (!/^[A-Za-z0-9_]+$/.test(name))
    return {
      en: "A player name can only use the letters A to Z, numbers and underscores (_), with no spaces or special letters.",
      tr: "Oyuncu adında yalnızca İngilizce harf, rakam ve alt çizgi (_) kullanılabilir. Boşluk ve Türkçe harf kullanılamaz.",
    };
  if (name.length < 3) return { en: "A player name needs at least 3 characters.", tr: "Oyuncu adı en az 3 karakter olmalı." };
  if (name.length > 16) return { en: "A player name can have at most 16 characters.", tr: "Oyuncu adı en fazla 16 karakter olabilir." };
  if (taken) return { en: "You already have an account with this name.", tr: "Bu adla bir hesabın zaten var." };
  return null;
}

const pageLanguage = () => (typeof document !== "undefined" && document.documentElement.lang === "en" ? "en" : "tr");

/** A skin texture drawn in the page: a plain player in the launcher's colours. */
function drawnTexture(kind: "skin" | "cape", seed: number): string {
  const blank = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";
  if (typeof document === "undefined") return blank;
  const canvas = document.createElement("canvas");
  canvas.width = 64;
  canvas.height = kind === "skin" ? 64 : 32;
  const g = canvas.getContext("2d");
  if (!g) return blank;
  const fill = (color: string, x: number, y: number, w: number, h: number) => {
    g.fillStyle = color;
    g.fillRect(x, y, w, h);
  };
  if (kind === "cape") {
    fill(["#7b2fbe", "#c0392b", "#1f7a8c"][seed % 3], 1, 1, 10, 16);
    fill("#f0a63a", 4, 5, 4, 4);
    return canvas.toDataURL("image/png");
  }
  const shirt = ["#2e86de", "#27ae60", "#8e44ad"][seed % 3];
  // every face of each part, so that the turning model is covered all round
  fill("#c8956d", 0, 0, 32, 16); // head
  fill("#4a2f1b", 8, 0, 8, 8); // hair on top
  fill("#4a2f1b", 0, 8, 32, 2);
  fill("#4a2f1b", 24, 8, 8, 8); // the back of the head
  fill(shirt, 16, 16, 24, 16); // body
  fill(shirt, 40, 16, 16, 6); // right arm: sleeve, then the hand
  fill("#c8956d", 40, 22, 16, 10);
  fill(shirt, 32, 48, 16, 6); // left arm
  fill("#c8956d", 32, 54, 16, 10);
  fill("#34495e", 0, 16, 16, 16); // right leg
  fill("#34495e", 16, 48, 16, 16); // left leg
  fill("#ffffff", 9, 12, 2, 1); // the face
  fill("#ffffff", 13, 12, 2, 1);
  fill("#3b5bdb", 10, 12, 1, 1);
  fill("#3b5bdb", 14, 12, 1, 1);
  fill("#8d5a3b", 11, 14, 2, 1);
  return canvas.toDataURL("image/png");
}

/** The maker's home content as the demo shows it: a winter season, its hero and two news items. */
function demoHome(): HomeView {
  const news = (id: string, title: string, category: string, publishedAt: string, body: string) => ({
    id,
    title,
    summary: body.split("\n")[0].replace(/[#*_]/g, "").trim(),
    body,
    coverPath: null,
    category,
    publishedAt,
    pinned: false,
    featured: id === "kis-sezonu",
    ctaLabel: null,
    ctaUrl: null,
    fromFeed: false,
    sourceUrl: "https://zorvanta.example/haber/" + id,
  });
  return {
    hero: { imagePath: null, videoPath: null, title: "Kış Sezonu", subtitle: "Karlı haritalar ve yeni görevler", newsId: "kis-sezonu", ctaLabel: null, ctaUrl: null, particles: "snow" },
    season: { season: "winter", until: "2027-02-28T21:00:00Z" },
    banners: [],
    events: [],
    news: [
      news(
        "kis-sezonu",
        "Kış Sezonu başladı",
        "event",
        "2026-12-15T18:00:00Z",
        "## Karlı haritalar geldi\n\nBu hafta sonu **çift XP** var. Yeni görevler _her gün_ yenileniyor.\n\n- Buz Kalesi haritası\n- Kar topu savaşı etkinliği\n- Yeni pelerin: [Kurallar](https://zorvanta.example/kurallar)",
      ),
      news("guncelleme-2-2-9", "Başlatıcı 2.2.9", "update", "2026-12-10T09:30:00Z", "Oyun açılışı daha hızlı.\n\n1. Daha az bekleme\n2. Daha az bellek"),
    ],
    minecraft: [],
    maintenance: null,
    status: null,
    packNotes: null,
    patchNotesId: null,
    links: { website: "https://zorvanta.example", discord: null, store: null, support: null, custom: [], community: [] },
    socNext: false,
    packEdit: false,
    serverAccounts: false,
    iasSync: true,
    offline: false,
    fromCache: false,
  };
}

export function createDemoAccounts(delayMs: number, demoSwitch: DemoSwitch) {
  const later = <T>(value: () => T, ms = delayMs) => after(value, ms);
  let list: AccountView[] = [
    // the demo launch plays as "demo-account", so the first account is that one
    account("demo-account", "microsoft", "ZorvantaOyuncu", true, { uuid: "0b6f2c1e4d1a4c559d1e7a3f0c2b9e11" }),
    account("5e1d8a73-2b44-4f0e-8c2a-1d9b7e6f3a20", "offline", "Madenci_Ali", false),
    account("9c2e4b81-7f3d-4a6b-b1c5-2e8d0f4a7c32", "offline", "KaziciAyse", false),
  ];
  const removed = new Map<string, { entry: AccountView; index: number }>();
  const forgotten: string[] = [];
  const looks = new Map<string, { variant: SkinVariant; capes: Cape[]; seed: number }>();
  let pendingLogin: (() => void) | null = null;
  let logins = 0;
  if (typeof window !== "undefined") (window as unknown as { __zrDemoAccounts: unknown }).__zrDemoAccounts = { forgotten };

  const fail = (code: string, texts: { en: string; tr: string }) => {
    throw new BackendError({ code, message: texts[pageLanguage()], details: null });
  };
  const find = (id: string) => list.find((entry) => entry.id === id) ?? fail("HESAP-YOK", { en: "That account is not saved any more.", tr: "Bu hesap artık kayıtlı değil." });
  const activate = (id: string) => {
    list = list.map((entry) => ({ ...entry, active: entry.id === id, lastUsedAt: entry.id === id ? new Date().toISOString() : entry.lastUsedAt }));
  };
  const look = (id: string) => {
    let found = looks.get(id);
    if (!found) {
      found = {
        variant: "classic",
        seed: looks.size,
        capes: [
          { id: "cape-kurucu", name: "Kurucu", url: "https://textures.example/cape/kurucu", active: true },
          { id: "cape-migrator", name: "Migrator", url: "https://textures.example/cape/migrator", active: false },
        ],
      };
      looks.set(id, found);
    }
    return found;
  };
  const appearance = (id: string): AppearanceView => {
    const entry = list.find((candidate) => candidate.id === id);
    if (!entry || entry.kind !== "microsoft")
      throw new SkinError({ code: "SKIN-MS", message: pageLanguage() === "en" ? "Skins need a Microsoft account." : "Kostüm için Microsoft hesabı gerekir.", details: null });
    const state = look(id);
    return {
      accountId: id,
      username: entry.username,
      skin: { url: `https://textures.example/skin/${entry.username}/${state.seed}`, variant: state.variant, isDefault: false },
      capes: state.capes.map((cape) => ({ ...cape })),
      stale: false,
    };
  };

  const skins = {
    ...createDemoSkins(),
    appearance: (id: string) => later(() => appearance(id)),
    texture: (url: string) => later(() => drawnTexture(url.includes("/cape/") ? "cape" : "skin", [...url].reduce((sum, char) => sum + char.charCodeAt(0), 0)), delayMs / 2),
    setVariant: (id: string, variant: SkinVariant) =>
      later(() => {
        look(id).variant = variant;
        return appearance(id);
      }),
    setCape: (id: string, capeId: string | null) =>
      later(() => {
        const state = look(id);
        state.capes = state.capes.map((cape) => ({ ...cape, active: cape.id === capeId }));
        return appearance(id);
      }),
    reset: (id: string) =>
      later(() => {
        const state = look(id);
        state.seed = (state.seed + 1) % 3;
        state.variant = "classic";
        return appearance(id);
      }),
    pickFile: async () => ({
      path: "/home/oyuncu/İndirilenler/yeni-kostum.png",
      preview: { path: "/home/oyuncu/İndirilenler/yeni-kostum.png", name: "yeni-kostum.png", dataUrl: drawnTexture("skin", 2), width: 64, height: 64 },
    }),
    upload: (id: string, _path: string, variant: SkinVariant) =>
      later(() => {
        const state = look(id);
        state.seed = (state.seed + 1) % 3;
        state.variant = variant;
        return appearance(id);
      }, delayMs * 3),
    ...demoSkinHistory({ look, appearance, later, language: pageLanguage }),
  } as unknown as ReturnType<typeof createDemoSkins>;

  const scanFound = demoSwitch("import") === "found";
  const importer = {
    ...createDemoImporter(),
    undoSettings: () => later(() => true),
    scan: () =>
      later(
        (): ImportScanView => ({
          sources: scanFound
            ? [
                {
                  id: "minecraft",
                  kind: "minecraft",
                  path: "/home/oyuncu/.minecraft",
                  shared: { options: true, servers: 6, worlds: 4, resourcePacks: 3, shaderPacks: 1, screenshots: 57 },
                  profiles: [
                    {
                      id: "version:1.21.4",
                      name: "1.21.4",
                      minecraft: "1.21.4",
                      loader: "vanilla",
                      loaderVersion: null,
                      unsupported: null,
                      withoutOptifine: false,
                      ownFolder: false,
                      modFiles: 0,
                      hasOptions: true,
                    },
                  ] as ImportScanView["sources"][number]["profiles"],
                  offlineName: "Kalekapi_Mert",
                  lastUsedMs: Date.parse("2026-12-01T19:00:00Z"),
                },
              ]
            : [],
          freeBytes: 84_000_000_000,
          reserveBytes: 2_000_000_000,
          zorvantaSettingsFrom: null,
          zorvantaRemoved: false,
        }),
      ),
    start: (request: ImportRequest, _jobId: string, onProgress: (progress: ImportProgress) => void) =>
      new Promise((resolve) => {
        let done = 0;
        const total = 4;
        const tick = () => {
          done += 1;
          onProgress({ stage: done < total ? "copying" : "finishing", doneBytes: done * 40_000_000, totalBytes: total * 40_000_000, doneItems: done, totalItems: total, current: null });
          if (done < total) setTimeout(tick, delayMs);
          else
            resolve({
              outcomes: [],
              cancelled: false,
              created: request.sources.flatMap((source) => (source.profiles ?? []).map((id) => ({ id: `ithal-${id.replace(/\W/g, "-")}`, name: id.split(":").pop() ?? id }))),
              officialId: null,
              settings: null,
            });
        };
        setTimeout(tick, delayMs);
      }),
  } as unknown as ReturnType<typeof createDemoImporter>;

  return {
    accounts: () => later(() => list.map((entry) => ({ ...entry }))),
    addOfflineAccount: (name: string) =>
      later(() => {
        const trimmed = name.trim();
        const same = list.find((entry) => entry.kind === "offline" && entry.username.toLowerCase() === trimmed.toLowerCase());
        if (same && same.username === trimmed) {
          activate(same.id);
          return { ...find(same.id) };
        }
        const problem = nameProblem(trimmed, same !== undefined);
        if (problem) fail("AD-" + (same ? "VAR" : "GECERSIZ"), problem);
        const added = account(crypto.randomUUID(), "offline", trimmed, false);
        list = [...list, added];
        activate(added.id);
        return { ...find(added.id) };
      }),
    addOfflineAccounts: (names: string[]) =>
      later(() => {
        const added: AccountView[] = [];
        for (const name of names.slice(0, 50)) {
          const trimmed = name.trim();
          if (nameProblem(trimmed, list.some((entry) => entry.kind === "offline" && entry.username.toLowerCase() === trimmed.toLowerCase()))) continue;
          const entry = account(crypto.randomUUID(), "offline", trimmed, false);
          list = [...list, entry];
          added.push({ ...entry });
        }
        return added;
      }),
    removeAddedAccounts: (ids: string[]) =>
      later(() => {
        list = list.filter((entry) => !ids.includes(entry.id) || entry.kind !== "offline");
        if (!list.some((entry) => entry.active) && list.length > 0) activate(list[0].id);
        return { activeId: list.find((entry) => entry.active)?.id ?? null };
      }),
    loginMicrosoft: (onStep: (step: LoginStep) => void, relogin: string | null = null) =>
      new Promise<MicrosoftLoginResult>((resolve, reject) => {
        let index = 0;
        let timer: ReturnType<typeof setTimeout>;
        pendingLogin = () => {
          clearTimeout(timer);
          pendingLogin = null;
          reject(new BackendError({ code: "IPTAL", message: pageLanguage() === "en" ? "Sign-in cancelled." : "Giriş iptal edildi.", details: null }));
        };
        const next = () => {
          onStep(LOGIN_STEPS[index]);
          index += 1;
          // the browser takes a while; the services answer quickly
          if (index < LOGIN_STEPS.length) timer = setTimeout(next, index === 2 ? delayMs * 6 : delayMs * 2);
          else {
            pendingLogin = null;
            const existing = relogin ? list.find((entry) => entry.id === relogin) : undefined;
            if (existing) {
              list = list.map((entry) => (entry.id === relogin ? { ...entry, needsRelogin: false } : entry));
              activate(existing.id);
              resolve({ account: { ...find(existing.id) }, outcome: "relogged" });
              return;
            }
            logins += 1;
            const added = account(crypto.randomUUID(), "microsoft", `Elmas_${logins}`, false);
            list = [...list, added];
            activate(added.id);
            resolve({ account: { ...find(added.id) }, outcome: "added" });
          }
        };
        timer = setTimeout(next, delayMs / 2);
      }),
    cancelLogin: async () => {
      pendingLogin?.();
      return null;
    },
    setActiveAccount: (id: string) =>
      later(() => {
        find(id);
        activate(id);
        return null;
      }),
    removeAccount: (id: string) =>
      later(() => {
        const index = list.findIndex((entry) => entry.id === id);
        const entry = find(id);
        removed.set(id, { entry, index });
        list = list.filter((candidate) => candidate.id !== id);
        if (entry.active && list.length > 0) activate(list[0].id);
        return { activeId: list.find((candidate) => candidate.active)?.id ?? null };
      }),
    undoRemoveAccount: (id: string) =>
      later(() => {
        const kept = removed.get(id) ?? fail("HESAP-YOK", { en: "That account is not saved any more.", tr: "Bu hesap artık kayıtlı değil." });
        removed.delete(id);
        const back = { ...kept.entry, active: false };
        list = [...list.slice(0, kept.index), back, ...list.slice(kept.index)];
        return { ...back };
      }),
    forgetRemovedAccount: async (id: string) => {
      removed.delete(id);
      forgotten.push(id);
      return null;
    },
    renameAccount: (id: string, name: string) =>
      later(() => {
        const entry = find(id);
        if (entry.kind !== "offline")
          fail("VERI-BICIM", { en: "The server sent an unexpected answer. Try again.", tr: "Sunucudan beklenmedik bir yanıt geldi. Tekrar dene." });
        const trimmed = name.trim();
        if (trimmed === entry.username) return { ...entry };
        const taken = list.some((other) => other.id !== id && other.kind === "offline" && other.username.toLowerCase() === trimmed.toLowerCase());
        const problem = nameProblem(trimmed, taken);
        if (problem) fail("AD-" + (taken ? "VAR" : "GECERSIZ"), problem);
        list = list.map((other) => (other.id === id ? { ...other, username: trimmed, headUrl: null } : other));
        return { ...find(id) };
      }),
    setAccountPinned: (id: string, pinned: boolean) =>
      later(() => {
        const entry = find(id);
        if (entry.pinned === pinned) return { ...entry };
        const index = list.indexOf(entry);
        const rest = list.filter((other) => other.id !== id);
        const changed = { ...entry, pinned };
        if (pinned) {
          let last = -1;
          rest.forEach((other, at) => other.pinned && (last = at));
          rest.splice(last + 1, 0, changed);
        } else rest.splice(index, 0, changed);
        list = rest;
        return { ...changed };
      }),
    reorderPinnedAccounts: (ids: string[]) =>
      later(() => {
        const pinned = list.filter((entry) => entry.pinned);
        const named = ids.flatMap((id) => pinned.filter((entry) => entry.id === id)).filter((entry, at, all) => all.indexOf(entry) === at);
        list = [...named, ...pinned.filter((entry) => !named.includes(entry)), ...list.filter((entry) => !entry.pinned)];
        return null;
      }),
    setAccountAvatar: (id: string, avatar: string | null) =>
      later(() => {
        const entry = find(id);
        if (entry.kind !== "offline" || (avatar !== null && !/^preset:[a-z0-9-]{1,32}$/.test(avatar)))
          fail("VERI-BICIM", { en: "The server sent an unexpected answer. Try again.", tr: "Sunucudan beklenmedik bir yanıt geldi. Tekrar dene." });
        list = list.map((other) => (other.id === id ? { ...other, avatar } : other));
        return { ...find(id) };
      }),
    checkSession: async (): Promise<SessionCheck> => "valid",
    homeContent: () => later(demoHome),
    ensureHeads: async () => 0,
    legacyScan: () =>
      later(() =>
        demoSwitch("legacy") === "found"
          ? {
              found: true,
              hasPremium: true,
              nickname: "Madenci_Ali",
              dizAccounts: 2,
              hasDizClient: true,
              worlds: 3,
              worldsBytes: 1_250_000_000,
              screenshots: 41,
              resourcePacks: 2,
              shaderPacks: 1,
              freeBytes: 84_000_000_000,
            }
          : { found: false, hasPremium: false, nickname: null, dizAccounts: 0, hasDizClient: false, worlds: 0, worldsBytes: 0, screenshots: 0, resourcePacks: 0, shaderPacks: 0, freeBytes: null },
      ),
    legacyImport: (request: LegacyImportRequest) =>
      later(
        () => ({
          premiumImported: request.premium,
          nickname: request.nickname ? "Madenci_Ali" : null,
          dizAccounts: request.diz ? 2 : 0,
          dizClient: request.diz,
          instanceId: request.gameData ? "zorvanta-resmi" : null,
          copiedFiles: 212,
          linkedFiles: 18,
          settings: request.gameData ? { instanceId: "zorvanta-resmi", backup: "eski-baslatici-2026-12-17" } : null,
          notes: [],
        }),
        delayMs * 4,
      ),
    ensureOfficialInstance: () =>
      later(
        () => ({
          id: "zorvanta-resmi",
          name: "Zorvanta",
          icon: "",
          mcVersion: "1.21.4",
          loader: "fabric" as const,
          loaderVersion: "0.16.9",
          managed: true,
          lastPlayedAt: null,
          playTimeSecs: 0,
          state: "needsInstall",
          autoJoin: "oyna.zorvanta.example",
          group: null,
          createdAt: new Date().toISOString(),
        }),
        delayMs * 2,
      ),
    skins,
    importer,
  };
}

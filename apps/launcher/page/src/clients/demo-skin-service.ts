// The demo's Zorvanta skin service: one Discord session linked to a username account, skins from
// a file, a premium player or the default, sent as jobs the service settles a moment later.
//   zskin=signedOut | off | unreachable | session   the panel as it is without a working service
import { backend } from "../backend";
import { demoSwitch } from "../backend/demo";
import type {
  SkinVariant,
  ZorvantaLink,
  ZorvantaSkin,
  ZorvantaSkinAccess,
  ZorvantaSkinChoice,
  ZorvantaSkinJob,
  ZorvantaSkinOutcome,
  ZorvantaSkinSave,
  ZorvantaSkinView,
} from "../generated/bindings";
import type { SkinServiceClient } from "./services";

type Kept = { skin: ZorvantaSkin | null; previous: ZorvantaSkin | null; job: ZorvantaSkinJob | null; lastJob: ZorvantaSkinJob | null };

const ACCESS: readonly ZorvantaSkinAccess[] = ["signedOut", "off", "unreachable", "session", "ready"];
const SETTLE_MS = 1_500;

export function createDemoSkinServiceClient(): SkinServiceClient {
  const picture = (seed: string) => backend.skins.texture(`https://textures.example/skin/zorvanta/${seed}`);
  const access = (): ZorvantaSkinAccess => {
    const wanted = demoSwitch("zskin");
    return ACCESS.find((word) => word === wanted) ?? "ready";
  };
  let link: ZorvantaLink = { state: "linked", name: "Madenci_Ali", at: Date.parse("2026-11-02T19:30:00Z"), checkedAt: Date.now() - 3_600_000 };
  let left = 2;
  let linkJob: ZorvantaSkinJob | null = null;
  const kept = new Map<string, Kept>();
  const choices = new Map<string, ZorvantaSkinChoice>();
  const listeners = new Set<(payload: unknown) => void>();
  const changed = () => listeners.forEach((listener) => listener(null));
  let jobs = 0;

  const nameOf = async (accountId: string) => {
    const account = (await backend.accounts()).find((entry) => entry.id === accountId);
    if (!account) throw new Error(document.documentElement.lang === "en" ? "Account not found." : "Hesap bulunamadı.");
    return account.username;
  };
  const keptOf = async (accountId: string, name: string) => {
    let found = kept.get(accountId);
    if (!found) {
      const own = link.name?.toLowerCase() === name.toLowerCase();
      found = {
        skin: own ? { kind: "png", variant: "classic", premium: null, at: Date.now() - 5 * 86_400_000, by: "launcher", picture: await picture("1") } : null,
        previous: own ? { kind: "default", variant: "classic", premium: null, at: 0, by: "launcher", picture: null } : null,
        job: null,
        lastJob: null,
      };
      kept.set(accountId, found);
    }
    return found;
  };
  const job = (kind: ZorvantaSkinJob["kind"], name: string | null, extra: Partial<ZorvantaSkinJob> = {}): ZorvantaSkinJob => ({
    id: `demo-job-${++jobs}`,
    kind,
    state: "queued",
    name,
    source: null,
    result: null,
    picture: null,
    variant: null,
    createdAtMs: Date.now(),
    updatedAtMs: Date.now(),
    ...extra,
  });
  const refused = (code: Extract<ZorvantaSkinOutcome, { status: "refused" }>["refusal"]["code"]): ZorvantaSkinOutcome => ({ status: "refused", refusal: { code } });

  const state = async (accountId: string): Promise<ZorvantaSkinView> => {
    const name = await nameOf(accountId);
    const now = access();
    const record = now === "signedOut" ? null : await keptOf(accountId, name);
    const linkedHere = link.state === "linked" && link.name?.toLowerCase() === name.toLowerCase();
    return {
      accountId,
      name,
      access: now,
      serverAway: false,
      link: now === "signedOut" ? { state: "unknown", name: null, at: null, checkedAt: null } : { ...link },
      skin: linkedHere ? (record?.skin ?? null) : null,
      job: record?.job ?? null,
      lastJob: record?.lastJob ?? null,
      linkJob,
      limits:
        now === "signedOut"
          ? { perDay: 0, left: 0, resetAt: 0, linkTriesLeft: 0, linkRetryAt: null }
          : { perDay: 3, left, resetAt: Math.floor(Date.now() / 1000) + 6 * 3600, linkTriesLeft: 5, linkRetryAt: null },
      blocked: null,
      limited: null,
      canUndo: linkedHere && record?.previous !== null && record?.previous !== undefined,
      onZorvanta: false,
    };
  };

  const save = async (accountId: string, wanted: ZorvantaSkinSave): Promise<ZorvantaSkinOutcome> => {
    if (access() !== "ready") return refused(access() === "signedOut" ? "session" : (access() as "off" | "unreachable" | "session"));
    const name = await nameOf(accountId);
    if (link.state !== "linked" || link.name?.toLowerCase() !== name.toLowerCase()) return refused("notLinked");
    const record = await keptOf(accountId, name);
    if (record.job) return refused("pending");
    if (left === 0) return refused("quota");
    let next: ZorvantaSkin;
    if (wanted.kind === "choice") {
      const choice = choices.get(wanted.id);
      if (!choice) return refused("choiceGone");
      next = { kind: choice.kind, variant: wanted.variant, premium: choice.kind === "premium" ? choice.name : null, at: Date.now(), by: "launcher", picture: choice.picture };
    } else if (wanted.kind === "default") {
      next = { kind: "default", variant: "classic", premium: null, at: Date.now(), by: "launcher", picture: null };
    } else {
      if (!record.previous) return refused("choiceGone");
      next = { ...record.previous, at: Date.now() };
    }
    const sent = job("skin", name, { source: next.kind, picture: next.picture, variant: next.variant });
    record.job = sent;
    setTimeout(() => {
      left = Math.max(0, left - 1);
      record.previous = record.skin;
      record.skin = next;
      record.job = null;
      record.lastJob = { ...sent, state: "done", result: { code: "applied" }, updatedAtMs: Date.now() };
      changed();
    }, SETTLE_MS);
    return { status: "sent", job: sent };
  };

  const choose = (choice: Omit<ZorvantaSkinChoice, "id">): ZorvantaSkinChoice => {
    const made = { ...choice, id: `demo-choice-${choices.size + 1}` };
    choices.set(made.id, made);
    return made;
  };

  return {
    overview: async () => ({ shown: true, service: { link: true, skins: true }, link: access() === "signedOut" ? null : { ...link } }),
    state,
    defaultLook: async () => ({ picture: await picture("steve"), variant: "classic" as SkinVariant, premium: false }),
    readFile: async (path: string) => ({
      status: "ready",
      choice: choose({ kind: "png", picture: await picture(path), name: path.split("/").at(-1) ?? path, variant: "classic", legacy: false, blackParts: false, own: false }),
    }),
    pickFile: async () => ({
      status: "ready",
      choice: choose({ kind: "png", picture: await picture("file"), name: "kis-kostumu.png", variant: "classic", legacy: false, blackParts: false, own: false }),
    }),
    lookup: async (accountId: string, name: string) => {
      const own = (await nameOf(accountId)).toLowerCase() === name.trim().toLowerCase();
      if (!/^[A-Za-z0-9_]{3,16}$/.test(name.trim())) return { status: "noAccount" };
      return { status: "found", choice: choose({ kind: "premium", picture: await picture(name), name: name.trim(), variant: "slim", legacy: false, blackParts: false, own }) };
    },
    save,
    cancel: async () => false,
    link: async (accountId: string, pin: string) => {
      if (access() !== "ready") return refused("session");
      if (!/^\d{6}$/.test(pin.trim())) return refused("invalidPin");
      const name = await nameOf(accountId);
      linkJob = job("link", name);
      setTimeout(() => {
        link = { state: "linked", name, at: Date.now(), checkedAt: Date.now() };
        linkJob = null;
        kept.delete(accountId);
        changed();
      }, SETTLE_MS);
      return { status: "sent", job: linkJob };
    },
    unlink: async () => {
      if (link.state !== "linked") return refused("notLinked");
      link = { state: "none", name: null, at: null, checkedAt: Date.now() };
      changed();
      return { status: "sent", job: job("unlink", null, { state: "done", result: { code: "unlinked" } }) };
    },
    linkCheck: async () => null,
    onChange: async (callback: (payload: unknown) => void) => {
      listeners.add(callback);
      return () => void listeners.delete(callback);
    },
  } as SkinServiceClient;
}

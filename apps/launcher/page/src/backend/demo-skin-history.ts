// The demo's skin history of a Microsoft account: the skins it wore, kept on this computer, with
// their pictures drawn on first look, favourites, wearing one again, and removal with its undo.
import type { AppearanceView, SkinHistoryEntryView, SkinHistoryView, SkinVariant } from "../generated/bindings";
import { SkinError } from "./errors";

type Look = { variant: SkinVariant; seed: number };

type Entry = SkinHistoryEntryView & { seed: number; removed: boolean };

const SHIRTS = ["#2e86de", "#27ae60", "#8e44ad", "#d35400"];

/** The front view of a demo skin, as the launcher draws a history picture. */
function drawnFront(seed: number, variant: SkinVariant): string {
  const blank = "data:image/png;base64,iVBORw0KGgoAAAANSUhEUgAAAAEAAAABCAQAAAC1HAwCAAAAC0lEQVR42mNkYAAAAAYAAjCB0C8AAAAASUVORK5CYII=";
  if (typeof document === "undefined") return blank;
  const canvas = document.createElement("canvas");
  canvas.width = 16;
  canvas.height = 32;
  const g = canvas.getContext("2d");
  if (!g) return blank;
  const fill = (color: string, x: number, y: number, w: number, h: number) => {
    g.fillStyle = color;
    g.fillRect(x, y, w, h);
  };
  const arm = variant === "slim" ? 3 : 4;
  fill("#c8956d", 4, 0, 8, 8);
  fill("#4a2f1b", 4, 0, 8, 2);
  fill("#ffffff", 5, 4, 2, 1);
  fill("#ffffff", 9, 4, 2, 1);
  fill(SHIRTS[seed % SHIRTS.length], 4, 8, 8, 12);
  fill(SHIRTS[seed % SHIRTS.length], 4 - arm, 8, arm, 5);
  fill(SHIRTS[seed % SHIRTS.length], 12, 8, arm, 5);
  fill("#c8956d", 4 - arm, 13, arm, 7);
  fill("#c8956d", 12, 13, arm, 7);
  fill("#34495e", 4, 20, 8, 12);
  return canvas.toDataURL("image/png");
}

const DAY = 86_400_000;

export function demoSkinHistory({
  look,
  appearance,
  later,
  language,
}: {
  look: (accountId: string) => Look;
  appearance: (accountId: string) => AppearanceView;
  later: <T>(value: () => T, ms?: number) => Promise<T>;
  language: () => "en" | "tr";
}) {
  const notInHistory = (): never => {
    const message = { en: "The skin is not in the account's skin history.", tr: "Bu kostüm hesabın kostüm geçmişinde yok." };
    throw new SkinError({ code: "SKIN-GECMIS", message: message[language()], details: null });
  };
  const histories = new Map<string, Entry[]>();
  const history = (accountId: string): Entry[] => {
    appearance(accountId); // a Microsoft account only
    let entries = histories.get(accountId);
    if (!entries) {
      const now = Date.now();
      const entry = (seed: number, variant: SkinVariant, seenDaysAgo: number, wornDaysAgo: number, favorite: boolean): Entry => ({
        id: `${"abcdef"[seed]}${accountId.length.toString(16)}`.padEnd(64, String(seed)),
        url: `https://textures.example/skin/history/${seed}`,
        variant,
        firstSeen: new Date(now - seenDaysAgo * DAY).toISOString(),
        lastWorn: new Date(now - wornDaysAgo * DAY).toISOString(),
        favorite,
        // the newest ones have no picture yet: preparing draws them
        thumbUrl: seed < 2 ? drawnFront(seed, variant) : null,
        seed,
        removed: false,
      });
      entries = [entry(0, "classic", 120, 0, false), entry(3, "slim", 30, 9, true), entry(1, "classic", 200, 41, false), entry(2, "slim", 16, 16, false)];
      histories.set(accountId, entries);
    }
    return entries;
  };
  const find = (accountId: string, entryId: string) =>
    history(accountId).find((entry) => entry.id === entryId && !entry.removed) ?? notInHistory();
  const view = (accountId: string): SkinHistoryView => {
    const current = look(accountId);
    const shown = history(accountId)
      .filter((entry) => !entry.removed)
      .sort((a, b) => Number(b.favorite) - Number(a.favorite) || b.lastWorn.localeCompare(a.lastWorn));
    return {
      entries: shown.map(({ seed: _seed, removed: _removed, ...entry }) => ({ ...entry })),
      currentId: shown.find((entry) => entry.seed === current.seed)?.id ?? null,
    };
  };

  return {
    history: (accountId: string) => later(() => view(accountId)),
    prepareHistory: (accountId: string) =>
      later(() => {
        let drawn = 0;
        for (const entry of history(accountId))
          if (entry.thumbUrl === null) {
            entry.thumbUrl = drawnFront(entry.seed, entry.variant);
            drawn += 1;
          }
        return drawn;
      }),
    wearFromHistory: (accountId: string, entryId: string) =>
      later(() => {
        const entry = find(accountId, entryId);
        const state = look(accountId);
        state.seed = entry.seed;
        state.variant = entry.variant;
        entry.lastWorn = new Date().toISOString();
        return appearance(accountId);
      }),
    setHistoryFavorite: (accountId: string, entryId: string, favorite: boolean) =>
      later(() => {
        find(accountId, entryId).favorite = favorite;
        return null;
      }),
    removeFromHistory: (accountId: string, entryId: string) =>
      later(() => {
        find(accountId, entryId).removed = true;
        return null;
      }),
    restoreToHistory: (accountId: string, entryId: string) =>
      later(() => {
        const entry = history(accountId).find((candidate) => candidate.id === entryId && candidate.removed) ?? notInHistory();
        entry.removed = false;
        return null;
      }),
  };
}

// The launcher's own pictures that a username account can show instead of its head, kept as
// "preset:<slug>". Each is a small pixel drawing: eight rows of eight cells, "." left empty and
// every other letter a colour of the picture's palette.
import type { AccountView } from "../generated/bindings";

type Drawing = { rows: readonly string[]; colours: Record<string, string>; back: string };

const DRAGON = ["a......a", "aa....aa", ".bbbbbb.", "bbwbbwbb", "bbkbbkbb", "bbbbbbbb", ".bcccbb.", "..bbbb.."];
const EARS = ["a......a", "aa....aa", "aaaaaaaa", "aeaaaaea", "aaaaaaaa", "aaannaaa", ".aaaaaa.", "..aaaa.."];
const SNOUT = ["a......a", "aa....aa", "aaaaaaaa", "akaaaaka", "wwaaaaww", "wwwnnwww", ".wwwwww.", "..wwww.."];

const PICTURES: Record<string, Drawing> = {
  "golden-dragon": { rows: DRAGON, back: "#3b2a12", colours: { a: "#fff1b0", b: "#e8b53a", w: "#ffffff", k: "#5a2d0c", c: "#b5791c" } },
  ninja: {
    back: "#2b2f3a",
    rows: ["kkkkkkkk", "krrrrrrk", "kkkkkkkk", "kssssssk", "kskssksk", "kkkkkkkk", "kkkkkkkk", ".kkkkkk."],
    colours: { k: "#1b1c22", r: "#d8453a", s: "#e2b48c" },
  },
  "van-cat": { rows: EARS, back: "#2b4a63", colours: { a: "#f4f1ea", e: "#3d8fd8", n: "#e58a9a" } },
  "baby-dragon": { rows: DRAGON, back: "#20402c", colours: { a: "#f1e3a8", b: "#6fcf7a", w: "#ffffff", k: "#1d3b23", c: "#3e9a4b" } },
  fox: { rows: SNOUT, back: "#47301f", colours: { a: "#e27a2e", k: "#2a1a10", w: "#fbeee0", n: "#2a1a10" } },
  knight: {
    back: "#34303f",
    rows: ["...rr...", ".gggggg.", "gggggggg", "gkkkkkkg", "gggggggg", "ggkggkgg", "gggggggg", ".gggggg."],
    colours: { r: "#d8453a", g: "#b9c0cc", k: "#3a3f4a" },
  },
  panda: {
    back: "#2f4a34",
    rows: ["kk....kk", "kkwwwwkk", "wwwwwwww", "wkkwwkkw", "wkewwekw", "wwwkkwww", ".wwwwww.", "..wwww.."],
    colours: { k: "#22232a", w: "#f4f4f2", e: "#f4f4f2" },
  },
  "frost-dragon": { rows: DRAGON, back: "#1d3350", colours: { a: "#ffffff", b: "#8fd3f4", w: "#ffffff", k: "#173a63", c: "#4d9fd0" } },
  inventor: {
    back: "#3f3326",
    rows: [".hhhhhh.", "hhhhhhhh", "bbbbbbbb", "bggbbggb", "ssssssss", "ssssssss", "ssmmmmss", ".ssssss."],
    colours: { h: "#6b4326", b: "#8a6a3a", g: "#7fe0e8", s: "#e8b990", m: "#9c5a45" },
  },
  owl: {
    back: "#2e2a44",
    rows: ["a......a", "aaaaaaaa", "awwaawwa", "awkaakwa", "awwaawwa", "aaaccaaa", ".abbbba.", "..abba.."],
    colours: { a: "#8a6440", w: "#f6e7c1", k: "#1f1712", c: "#f0a63a", b: "#c9a77a" },
  },
  wizard: {
    back: "#281f45",
    rows: ["...bb...", "..bybb..", ".bbbbbb.", "bbbbbbbb", ".ssssss.", ".skssks.", ".wwwwww.", "..wwww.."],
    colours: { b: "#5b3fc4", y: "#ffd35a", s: "#e8b990", k: "#1f1712", w: "#e9e9ef" },
  },
  potion: {
    back: "#2d2140",
    rows: ["...cc...", "...gg...", "..g..g..", ".gppppg.", "gppwpppg", "gppppppg", ".gppppg.", "..gggg.."],
    colours: { c: "#8a5a32", g: "#c7e3f0", p: "#d04fd8", w: "#ffffff" },
  },
  robot: {
    back: "#23343d",
    rows: ["...rr...", "...gg...", "gggggggg", "gccggccg", "gccggccg", "gggggggg", "gkkkkkkg", "gggggggg"],
    colours: { r: "#ff6b6b", g: "#a6b3bd", c: "#62e3ff", k: "#39424a" },
  },
  axolotl: {
    back: "#1f3d45",
    rows: ["r.pppp.r", "rppppppr", "pkppppkp", "pppppppp", "rppmmppr", ".pppppp.", "..pppp..", "........"],
    colours: { r: "#e0457b", p: "#f7a8c4", k: "#2a1a22", m: "#c0607f" },
  },
  "ember-dragon": { rows: DRAGON, back: "#3d1a16", colours: { a: "#ffd35a", b: "#d8452e", w: "#ffe8a3", k: "#2a0d08", c: "#8f2a1a" } },
  pirate: {
    back: "#1f3247",
    rows: [".kkkkkk.", "kkkwwkkk", "rrrrrrrr", "ssssssss", "skksswks", "ssssssss", "ssmmmmss", ".hhhhhh."],
    colours: { k: "#1d1d22", w: "#f2f2f2", r: "#c23b34", s: "#d9a27a", m: "#8c4a3a", h: "#5a3520" },
  },
  lantern: {
    back: "#262233",
    rows: ["...kk...", "..k..k..", ".kkkkkk.", ".kyyyyk.", ".kyowyk.", ".kyyyyk.", ".kkkkkk.", "..kkkk.."],
    colours: { k: "#4a4f5a", y: "#ffcf5a", o: "#ff8a2a", w: "#fff6cf" },
  },
  wolf: { rows: SNOUT, back: "#27303c", colours: { a: "#8d949e", k: "#1a1d22", w: "#e3e6ea", n: "#1a1d22" } },
  crystal: {
    back: "#20284a",
    rows: ["..cccc..", ".cwcccd.", "cwccccdd", "cccccddd", ".ccccdd.", "..ccdd..", "...cd...", "........"],
    colours: { c: "#6ff0e0", w: "#ffffff", d: "#2fb5a6" },
  },
  "dwarf-miner": {
    back: "#3a2e22",
    rows: ["..yyyy..", ".yywwyy.", "yyyyyyyy", "ssssssss", "skssssks", "hhhhhhhh", "hhhmmhhh", ".hhhhhh."],
    colours: { y: "#e8b53a", w: "#fff6cf", s: "#e3b08a", k: "#1f1712", h: "#b5652e", m: "#7a3a1e" },
  },
  compass: {
    back: "#2c3a2a",
    rows: ["..gggg..", ".gwwwwg.", "gwwwwrwg", "gwwwrwwg", "gwwkwwwg", "gwkwwwwg", ".gwwwwg.", "..gggg.."],
    colours: { g: "#c9a13a", w: "#efe9dc", r: "#d8453a", k: "#3a3f4a" },
  },
  bunny: {
    back: "#3a2f44",
    rows: [".a....a.", ".a....a.", ".aa..aa.", "aaaaaaaa", "akaaaaka", "aaannaaa", ".awwwwa.", "..aaaa.."],
    colours: { a: "#e9e2da", k: "#2a1a22", n: "#f08aa0", w: "#ffffff" },
  },
  spellbook: {
    back: "#2a2036",
    rows: [".bbbbbb.", ".byyyyb.", ".bbbbbb.", ".bbybbb.", ".bbyybb.", ".bbbybb.", ".bbbbbbw", ".wwwwwww"],
    colours: { b: "#7a2f4f", y: "#ffd35a", w: "#efe6d2" },
  },
  "elf-ranger": {
    back: "#1f3a2a",
    rows: ["..gggg..", ".gggggg.", "gggggggg", "ssssssss", "skssssks", "ssssssss", ".ssmmss.", "..ssss.."],
    colours: { g: "#3f8f4a", s: "#f0c8a0", k: "#1f3a2a", m: "#b5675a" },
  },
};

/** The slugs in the launcher's own order. */
export const AVATAR_SLUGS = [
  "golden-dragon",
  "ninja",
  "van-cat",
  "baby-dragon",
  "fox",
  "knight",
  "panda",
  "frost-dragon",
  "inventor",
  "owl",
  "wizard",
  "potion",
  "robot",
  "axolotl",
  "ember-dragon",
  "pirate",
  "lantern",
  "wolf",
  "crystal",
  "dwarf-miner",
  "compass",
  "bunny",
  "spellbook",
  "elf-ranger",
] as const;

export type AvatarSlug = (typeof AVATAR_SLUGS)[number];

/** The slug of a stored picture that this page knows, else null (the head is shown then). */
export function avatarSlug(account: Pick<AccountView, "kind" | "avatar"> | null): AvatarSlug | null {
  if (!account || account.kind !== "offline" || !account.avatar?.startsWith("preset:")) return null;
  const slug = account.avatar.slice("preset:".length);
  return (AVATAR_SLUGS as readonly string[]).includes(slug) ? (slug as AvatarSlug) : null;
}

/** The text key of a picture's name: the slug in camel case. */
export function avatarTextKey(slug: AvatarSlug): string {
  return slug.replace(/-([a-z])/g, (_dash, letter: string) => letter.toUpperCase());
}

export function AvatarPicture({ slug, size }: { slug: AvatarSlug; size: number }) {
  const picture = PICTURES[slug];
  return (
    <svg className="avatar-picture" data-slug={slug} width={size} height={size} viewBox="0 0 10 10" shapeRendering="crispEdges" aria-hidden="true">
      <rect width="10" height="10" rx="1.6" fill={picture.back} />
      {picture.rows.flatMap((row, y) =>
        [...row].map((cell, x) => (cell === "." ? null : <rect key={`${x}-${y}`} x={x + 1} y={y + 1} width="1" height="1" fill={picture.colours[cell]} />)),
      )}
    </svg>
  );
}

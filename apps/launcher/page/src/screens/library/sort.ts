// The library's order and sections: search, the kept sort and the player's groups, compared
// the way a Turkish reader expects.
import type { InstanceView } from "../../generated/bindings";

export type LibrarySort = "lastPlayed" | "name" | "playTime" | "created";
export const LIBRARY_SORTS: LibrarySort[] = ["lastPlayed", "name", "playTime", "created"];

// Made at the first comparison: the collation tables are read then, not while the page starts.
let collator: Intl.Collator | null = null;

export function compareNames(a: string, b: string): number {
  collator ??= new Intl.Collator("tr-TR", { sensitivity: "base", numeric: true });
  return collator.compare(a, b);
}

export function turkishLower(text: string): string {
  return text.toLocaleLowerCase("tr-TR");
}

function time(value: string | null): number {
  if (value === null) return Number.NEGATIVE_INFINITY;
  const at = Date.parse(value);
  return Number.isNaN(at) ? Number.NEGATIVE_INFINITY : at;
}

/** Instances whose name, game version, loader name or group holds every word of the query. */
export function searchInstances(
  instances: InstanceView[],
  query: string,
  loaderName: (loader: InstanceView["loader"]) => string,
): InstanceView[] {
  const words = turkishLower(query).split(/\s+/u).filter(Boolean);
  if (words.length === 0) return instances;
  return instances.filter((instance) => {
    const haystack = turkishLower(
      [instance.name, instance.mcVersion, loaderName(instance.loader), instance.loader, instance.group ?? ""].join(" "),
    );
    return words.every((word) => haystack.includes(word));
  });
}

/** Newest played first (never played last), most played first, newest made first; ties by name. */
export function sortInstances(instances: InstanceView[], sort: LibrarySort): InstanceView[] {
  const byName = (a: InstanceView, b: InstanceView) => compareNames(a.name, b.name);
  const rules: Record<LibrarySort, (a: InstanceView, b: InstanceView) => number> = {
    lastPlayed: (a, b) => time(b.lastPlayedAt) - time(a.lastPlayedAt) || byName(a, b),
    name: byName,
    playTime: (a, b) => b.playTimeSecs - a.playTimeSecs || byName(a, b),
    created: (a, b) => time(b.createdAt) - time(a.createdAt) || byName(a, b),
  };
  return [...instances].sort((a, b) => {
    const order = rules[sort](a, b);
    // equal infinities give NaN; those count as ties
    return Number.isNaN(order) ? byName(a, b) : order;
  });
}

export type LibrarySection =
  | { key: "official"; instances: InstanceView[] }
  | { key: `group:${string}`; title: string; instances: InstanceView[] }
  | { key: "rest"; instances: InstanceView[] };

/**
 * The official section (managed instances, listed even when empty so the offer can show), then
 * one section per group of the player's own instances (names that differ only in case are one
 * group) and then the rest. Instances keep their sorted order inside each section.
 */
export function librarySections(sorted: InstanceView[]): LibrarySection[] {
  const official = sorted.filter((instance) => instance.managed);
  const groups = new Map<string, { title: string; instances: InstanceView[] }>();
  const rest: InstanceView[] = [];
  for (const instance of sorted) {
    if (instance.managed) continue;
    const group = instance.group?.trim();
    if (!group) {
      rest.push(instance);
      continue;
    }
    const key = turkishLower(group);
    const entry = groups.get(key) ?? { title: group, instances: [] };
    entry.instances.push(instance);
    groups.set(key, entry);
  }
  const sections: LibrarySection[] = [{ key: "official", instances: official }];
  for (const [key, entry] of [...groups].sort(([, a], [, b]) => compareNames(a.title, b.title))) {
    sections.push({ key: `group:${key}`, title: entry.title, instances: entry.instances });
  }
  if (rest.length > 0) sections.push({ key: "rest", instances: rest });
  return sections;
}

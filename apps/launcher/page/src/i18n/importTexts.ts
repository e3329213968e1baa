// The import's sentences: Turkish names the source with a locative adjective before the object
// ("CurseForge'daki dünyalar"), English with "from" after it.
import { i18n, tidySentence, upperFirst } from "./index";

export type ImportSource = "curseForge" | "minecraft" | "modrinth" | "multiMc" | "polyMc" | "prism" | "skLauncher" | "tLauncher";
export type ImportWhat = "options" | "servers" | "worlds" | "resourcePacks" | "shaderPacks" | "screenshots";

export function importWhat(what: ImportWhat, source: ImportSource): string {
  return tidySentence(
    i18n.t(`import.what.${what}`, { at: i18n.t(`import.at.${source}`), from: i18n.t(`import.from.${source}`) }),
  );
}

export function importOutcome(outcome: "unreadable" | "failed", what: string): string {
  return tidySentence(i18n.t(`import.outcome.${outcome}`, { what, What: upperFirst(what) }));
}

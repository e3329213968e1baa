// The instance screen's tabs and how the address picks one.
export const INSTANCE_TABS = [
  "overview",
  "mods",
  "resourcePacks",
  "shaders",
  "worlds",
  "screenshots",
  "servers",
  "logs",
  "settings",
] as const;

export type InstanceTab = (typeof INSTANCE_TABS)[number];

/** The tab to show: "modcenter" and a mod browse mean mods, pack browses their tab, anything unknown the overview. */
export function resolveTab(tab: string | undefined, browse: string | undefined): InstanceTab {
  if (tab === "modcenter" || browse === "mod") return "mods";
  if (browse === "resourcePack") return "resourcePacks";
  if (browse === "shaderPack") return "shaders";
  return (INSTANCE_TABS as readonly string[]).includes(tab ?? "") ? (tab as InstanceTab) : "overview";
}

/** A server's message of the day as plain text: the game's colour and style codes taken out. */
export function plainMotd(motd: string | null): string {
  return (motd ?? "").replace(/§[0-9a-fk-orx]/giu, "").trim();
}

/** Only a PNG carried in the address itself is shown as a server's icon. */
export function safeIcon(url: string | null | undefined): string | null {
  return url && /^data:image\/png;base64,[A-Za-z0-9+/=]+$/u.test(url) ? url : null;
}

// Opening links: the launcher's own "zorvanta:" links go to the page's handlers, web links to
// the system's browser.
import { invoke, isInShell } from "./bridge/core";

export type AppLink =
  | { kind: "home" }
  | { kind: "play" }
  | { kind: "diz" }
  | { kind: "friend"; code: string }
  | { kind: "crew"; link: string }
  | { kind: "playInstance"; id: string }
  | { kind: "news"; id: string }
  | { kind: "instance"; id: string };

const CODE_ALPHABET = "0123456789ABCDEFGHJKMNPQRSTVWXYZ";
const ALPHABET_CLASS = "[0-9A-HJKMNP-TV-Z]";
const FRIEND_CODE = new RegExp(`^ZRV-${ALPHABET_CLASS}{4}-${ALPHABET_CLASS}{4}$`);

/** A friend code in its canonical form "ZRV-XXXX-XXXX", or null. */
export function readFriendCode(text: string): string | null {
  let upper = text.toUpperCase();
  const last = upper.lastIndexOf("ZRV");
  if (last > 0) upper = upper.slice(last);
  upper = upper.replace(/[^0-9A-Z]/g, "").replace(/^ZRV/, "");
  const chars = [...upper.replace(/[IL]/g, "1").replace(/O/g, "0")]
    .filter((c) => CODE_ALPHABET.includes(c))
    .slice(0, 8)
    .join("");
  if (!chars) return null;
  const form = `ZRV-${chars.slice(0, 4)}${chars.length > 4 ? `-${chars.slice(4)}` : ""}`;
  return FRIEND_CODE.test(form) ? form : null;
}

/** A crew link in its canonical form "XXXX-XXXX-XXXX", or null. */
export function readCrewLink(text: string): string | null {
  if (text.length > 40 || /^\s*(EKP|TKM|ZRV)[ _-]/i.test(text)) return null;
  const compact = text.replace(/[\s_-]/g, "").replace(/[a-z]/g, (c) => c.toUpperCase());
  if ([...compact].length !== 12) return null;
  const chars = compact.replace(/O/g, "0").replace(/[IL]/g, "1");
  if (![...chars].every((c) => CODE_ALPHABET.includes(c))) return null;
  return `${chars.slice(0, 4)}-${chars.slice(4, 8)}-${chars.slice(8)}`;
}

const ID = /^[A-Za-z0-9._-]{1,64}$/;

function readId(text: string): string | null {
  return ID.test(text) && text !== "." && text !== ".." ? text : null;
}

function decode(segment: string): string {
  try {
    return decodeURIComponent(segment);
  } catch {
    return segment;
  }
}

/** Reads a "zorvanta:" link; null for anything else. */
export function parseAppLink(text: string): AppLink | null {
  let url: URL;
  try {
    url = new URL(text);
  } catch {
    return null;
  }
  if (url.protocol !== "zorvanta:") return null;
  const words = [url.hostname, ...url.pathname.split("/")].filter((word) => word !== "").map(decode);
  if (words.length > 2) return null;
  const verb = (words[0] ?? "home").toLowerCase();
  const argument = words[1];
  if (argument === undefined) {
    if (verb === "home" || verb === "open") return { kind: "home" };
    if (verb === "play" || verb === "join" || verb === "oyna") return { kind: "play" };
    if (verb === "diz") return { kind: "diz" };
    return null;
  }
  switch (verb) {
    case "friend":
    case "arkadas": {
      const code = readFriendCode(argument);
      return code ? { kind: "friend", code } : null;
    }
    case "crew":
    case "ekip": {
      const link = readCrewLink(argument);
      return link ? { kind: "crew", link } : null;
    }
    case "play":
    case "oyna": {
      const id = readId(argument);
      return id ? { kind: "playInstance", id } : null;
    }
    case "news":
    case "haber": {
      const id = readId(argument);
      return id ? { kind: "news", id } : null;
    }
    case "instance":
    case "kurulum": {
      const id = readId(argument);
      return id ? { kind: "instance", id } : null;
    }
    default:
      return null;
  }
}

/** An https address with a host and no user name or password; plain http is not one. */
export function isWebLink(text: string): boolean {
  if (text !== text.trim()) return false;
  try {
    const url = new URL(text);
    return url.protocol === "https:" && url.hostname !== "" && url.username === "" && url.password === "";
  } catch {
    return false;
  }
}

export function canOpenLink(text: string): boolean {
  return text !== "" && (parseAppLink(text) !== null || isWebLink(text));
}

export function openWebLink(text: string): void {
  if (!isWebLink(text)) return;
  if (isInShell()) {
    void invoke("plugin:opener|open_url", { url: text }).catch(() => {});
  } else {
    window.open(text, "_blank", "noopener,noreferrer");
  }
}

type AppLinkHandler = (link: AppLink) => void;
const handlers = new Set<AppLinkHandler>();

export function onAppLink(handler: AppLinkHandler): () => void {
  const entry = (link: AppLink) => handler(link);
  handlers.add(entry);
  return () => handlers.delete(entry);
}

/** Hands an app link to every registered handler. */
export function dispatchAppLink(link: AppLink): void {
  for (const handler of [...handlers]) handler(link);
}

export function openLink(text: string): void {
  const link = parseAppLink(text);
  if (link) dispatchAppLink(link);
  else openWebLink(text);
}

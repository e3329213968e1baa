// The route lives in the address fragment; the document's own path and query stay as loaded.
import { createBrowserHistory, parseHref, type HistoryLocation, type RouterHistory } from "@tanstack/history";

export type FragmentLocation = { pathname: string; search: string; hash: string };

/** Reads a fragment ("#/library?create=true") as a route location. */
export function readFragment(fragment: string): FragmentLocation {
  let text = fragment.startsWith("#") ? fragment.slice(1) : fragment;
  text = text.replace(/[\t\n\r]/g, "");
  text = text.replace(/[\u0000-\u001f\u007f]/g, (c) => `%${c.charCodeAt(0).toString(16).toUpperCase().padStart(2, "0")}`);
  if (text === "") return { pathname: "/", search: "", hash: "" };
  text = text.replace(/^[/\\]*/, "/");
  const hashAt = text.indexOf("#");
  const beforeHash = hashAt < 0 ? text : text.slice(0, hashAt);
  const hash = hashAt < 0 ? "" : text.slice(hashAt);
  const queryAt = beforeHash.indexOf("?");
  return {
    pathname: queryAt < 0 ? beforeHash : beforeHash.slice(0, queryAt),
    search: queryAt < 0 ? "" : beforeHash.slice(queryAt),
    hash,
  };
}

export function createFragmentHistory(win: Window = window): RouterHistory {
  return createBrowserHistory({
    window: win,
    parseLocation: () => {
      const { pathname, search, hash } = readFragment(win.location.hash);
      const base = parseHref(pathname, win.history.state);
      return { ...base, href: `${pathname}${search}${hash}`, pathname, search, hash } as HistoryLocation;
    },
    createHref: (href) => `${win.location.pathname}${win.location.search}#${href}`,
  });
}

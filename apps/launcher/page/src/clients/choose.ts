// Every client has a real implementation over the launcher's commands and a demo one for a plain
// browser; the choice is made once, when the page loads.
import { isInShell } from "../bridge/core";

/** The real client inside the launcher, built over the demo one so that it has every member. */
export function choose<T extends object>(real: () => Partial<T>, demo: () => T): T {
  const base = demo();
  return isInShell() ? ({ ...base, ...real() } as T) : base;
}

/** A subscription that does nothing, for demo clients. */
export const noSubscription = async () => () => {};

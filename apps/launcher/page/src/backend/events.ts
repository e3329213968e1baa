// One shell listener per event name, shared by every subscriber of that name.
import { listen as shellListen, type Unlisten } from "../bridge/shell";

export type Listen = (event: string, callback: (payload: unknown) => void) => Promise<Unlisten>;

type Entry = {
  callbacks: Set<(payload: unknown) => void>;
  ready: Promise<Unlisten>;
  release?: ReturnType<typeof setTimeout>;
};

export type EventHubOptions = {
  listen?: Listen;
  /** How long a name's shell listener outlives its last subscriber; null keeps it for good. */
  releaseAfterMs?: number | null;
};

export function createEventHub({ listen = shellListen, releaseAfterMs = 5_000 }: EventHubOptions = {}) {
  const entries = new Map<string, Entry>();

  function dispatch(entry: Entry, payload: unknown): void {
    for (const callback of [...entry.callbacks]) {
      try {
        callback(payload);
      } catch (error) {
        setTimeout(() => {
          throw error;
        });
      }
    }
  }

  function unsubscribe(name: string, entry: Entry, callback: (payload: unknown) => void): void {
    if (!entry.callbacks.delete(callback) || entry.callbacks.size > 0 || releaseAfterMs === null) return;
    clearTimeout(entry.release);
    entry.release = setTimeout(() => {
      if (entry.callbacks.size > 0 || entries.get(name) !== entry) return;
      entries.delete(name);
      void entry.ready.then((unlisten) => unlisten()).catch(() => {});
    }, releaseAfterMs);
  }

  /** Resolves, with the function that ends the subscription, once the shell listener is ready. */
  async function subscribe<T>(name: string, callback: (payload: T) => void): Promise<() => void> {
    let entry = entries.get(name);
    if (!entry) {
      const created: Entry = { callbacks: new Set(), ready: Promise.resolve(() => {}) };
      created.ready = listen(name, (payload) => dispatch(created, payload));
      entries.set(name, created);
      entry = created;
    }
    clearTimeout(entry.release);
    entry.release = undefined;
    const own = (payload: unknown) => callback(payload as T);
    entry.callbacks.add(own);
    try {
      await entry.ready;
    } catch (error) {
      entry.callbacks.delete(own);
      if (entries.get(name) === entry) entries.delete(name);
      throw error;
    }
    const current = entry;
    let done = false;
    return () => {
      if (done) return;
      done = true;
      unsubscribe(name, current, own);
    };
  }

  return { subscribe, listening: (name: string) => entries.has(name) };
}

export type EventHub = ReturnType<typeof createEventHub>;

/** The page's shared subscription. */
export const events = createEventHub();

// The DIZ accounts' events: reconnect countdowns kept per account, screens told at most once per
// frame, and the game's dialogs handed to their own subscribers.
import type { EventHub } from "./events";

export type DizEvent = { accountId: string; kind: { type: string; data?: { secs?: number } & Record<string, unknown> } };
export type Countdown = { secs: number; at: number };

export function createDizEvents(
  hub: Pick<EventHub, "subscribe">,
  nextFrame: (work: () => void) => void = (work) => requestAnimationFrame(() => work()),
  now: () => number = () => Date.now(),
) {
  const countdowns = new Map<string, Countdown>();
  const changeListeners = new Set<() => void>();
  const dialogListeners = new Set<(accountId: string, event: DizEvent) => void>();
  let framePending = false;
  let subscription: Promise<() => void> | null = null;

  function receive(event: DizEvent): void {
    if (event.kind.type === "countdown") {
      const secs = Number(event.kind.data?.secs ?? 0);
      if (secs > 0) countdowns.set(event.accountId, { secs, at: now() });
      else countdowns.delete(event.accountId);
    }
    if (event.kind.type === "dialog") for (const listener of [...dialogListeners]) listener(event.accountId, event);
    if (framePending) return;
    framePending = true;
    nextFrame(() => {
      framePending = false;
      for (const listener of [...changeListeners]) listener();
    });
  }

  function ensureSubscribed(): Promise<() => void> {
    subscription ??= hub.subscribe<DizEvent>("diz-event", receive).catch((error) => {
      subscription = null;
      throw error;
    });
    return subscription;
  }

  async function add<T>(set: Set<T>, listener: T): Promise<() => void> {
    set.add(listener);
    try {
      await ensureSubscribed();
    } catch (error) {
      set.delete(listener);
      throw error;
    }
    return () => set.delete(listener);
  }

  return {
    onDizChange: (listener: () => void) => add(changeListeners, listener),
    onDizDialog: (listener: (accountId: string, event: DizEvent) => void) => add(dialogListeners, listener),
    countdown: (accountId: string) => countdowns.get(accountId),
  };
}

// Desktop notifications: numbered by the page, quietly updated by tag, with click actions.
import type { Listen } from "./events";

export type NotifyOptions = {
  body?: string | null;
  tag?: string | null;
  /** false updates an earlier notice of the same tag without popping up. */
  popup?: boolean;
  onClick?: () => void;
};

export type NotifyBackend = {
  notify(title: string, body: string | null, id: number, tag: string | null, popup: boolean): Promise<boolean>;
  clear(tag: string): Promise<unknown>;
  subscribe: Listen;
};

export const MAX_ACTIONS = 32;

export function createNotifications(backend: NotifyBackend, now: () => number = () => Date.now()) {
  let counter = Math.floor(now() / 1000) % 1_000_000_000;
  const idsByTag = new Map<string, number>();
  const actions = new Map<number, () => void>();
  let listening: Promise<unknown> | null = null;

  function listenForClicks(): void {
    if (listening) return;
    listening = backend
      .subscribe("desktop-notification-click", (payload) => {
        const id = typeof payload === "number" ? payload : Number((payload as { id?: unknown })?.id);
        const action = actions.get(id);
        if (!action) return;
        actions.delete(id);
        action();
      })
      .catch(() => {
        listening = null;
      });
  }

  async function notify(title: string, options: NotifyOptions = {}): Promise<boolean> {
    const popup = options.popup ?? true;
    const tag = options.tag ?? null;
    const earlier = tag !== null ? idsByTag.get(tag) : undefined;
    const id = !popup && earlier !== undefined ? earlier : ++counter;
    if (popup && tag !== null) idsByTag.set(tag, id);
    if (options.onClick) {
      actions.delete(id);
      actions.set(id, options.onClick);
      while (actions.size > MAX_ACTIONS) actions.delete(actions.keys().next().value!);
      listenForClicks();
    }
    let shown = false;
    try {
      shown = await backend.notify(title, options.body ?? null, id, tag, popup);
    } catch {
      shown = false;
    }
    if (!shown) actions.delete(id);
    return shown;
  }

  function clear(tag: string): void {
    void backend.clear(tag).catch(() => {});
    const id = idsByTag.get(tag);
    idsByTag.delete(tag);
    if (id !== undefined) actions.delete(id);
  }

  return { notify, clear, pendingActions: () => [...actions.keys()] };
}

export const LONG_OPERATION_MS = 20_000;

/**
 * Tells the player that a long operation ended while they were away: a desktop notification when
 * they allow those, and the taskbar entry marked in any case.
 */
export function createLongOperationNotices(options: {
  now: () => number;
  away: () => boolean;
  allowed: () => boolean;
  notify: (title: string, body: string | null) => unknown;
  requestAttention: () => Promise<unknown>;
}) {
  return (startedAt: number, title: string, body: string | null = null): boolean => {
    if (options.now() - startedAt < LONG_OPERATION_MS || !options.away()) return false;
    if (options.allowed()) options.notify(title, body);
    void options.requestAttention().catch(() => {});
    return true;
  };
}

/** What the taskbar entry shows. */
export type TaskbarState = { status: "none" } | { status: "indeterminate" } | { status: "normal" | "error"; progress: number };

export type TaskbarInputs = {
  /** The percent a launch reports, or null. */
  launchPercent: number | null;
  gameOpening: boolean;
  /** The percents of running jobs; null for a job without a figure. */
  jobs: (number | null)[];
  /** A launch failed and its mark still shows. */
  launchFailed: boolean;
};

const clamp = (value: number) => Math.min(100, Math.max(0, Math.round(value)));

export function taskbarState({ launchPercent, gameOpening, jobs, launchFailed }: TaskbarInputs): TaskbarState {
  if (launchFailed) return { status: "error", progress: 100 };
  if (launchPercent !== null && Number.isFinite(launchPercent)) return { status: "normal", progress: clamp(launchPercent) };
  if (gameOpening) return { status: "indeterminate" };
  if (jobs.length === 0) return { status: "none" };
  const finite = jobs.filter((percent): percent is number => percent !== null && Number.isFinite(percent));
  if (finite.length === 0) return { status: "indeterminate" };
  return { status: "normal", progress: clamp(finite.reduce((sum, percent) => sum + percent, 0) / finite.length) };
}

export const LAUNCH_ERROR_MARK_MS = 2_600;

/** Sends a taskbar state only when it differs from the last one sent; failures are ignored. */
export function createTaskbarSender(send: (state: TaskbarState) => Promise<unknown>) {
  let last = JSON.stringify({ status: "none" });
  return (state: TaskbarState): void => {
    const text = JSON.stringify(state);
    if (text === last) return;
    last = text;
    void send(state).catch(() => {});
  };
}

// Whether the page's window is out of sight (invisible or minimised), and whether the player
// has left it alone for a while.
export type WindowProbe = {
  isVisible(): Promise<boolean>;
  isMinimized(): Promise<boolean>;
};

type Listener = (on: boolean) => void;

function flag(initial: boolean) {
  let value = initial;
  const listeners = new Set<Listener>();
  return {
    get: () => value,
    set(next: boolean) {
      if (next === value) return;
      value = next;
      for (const listener of [...listeners]) listener(value);
    },
    subscribe(listener: Listener): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

export const RESIZE_SETTLE_MS = 120;

export function createHiddenTracker(probe: WindowProbe) {
  const hidden = flag(false);
  let sequence = 0;
  let resizeTimer: ReturnType<typeof setTimeout> | undefined;

  async function evaluate(): Promise<void> {
    const mine = ++sequence;
    try {
      const [visible, minimized] = await Promise.all([probe.isVisible(), probe.isMinimized()]);
      if (mine !== sequence) return;
      hidden.set(!visible || minimized);
    } catch {
      // an unanswered question changes nothing
    }
  }

  return {
    hidden: hidden.get,
    subscribe: hidden.subscribe,
    evaluate,
    onFocusChanged(focused: boolean): void {
      if (focused) {
        sequence += 1;
        hidden.set(false);
      } else {
        void evaluate();
      }
    },
    onResized(): void {
      clearTimeout(resizeTimer);
      resizeTimer = setTimeout(() => void evaluate(), RESIZE_SETTLE_MS);
    },
  };
}

export const IDLE_AFTER_MS = 8_000;

export function createIdleTracker(now: () => number = () => Date.now()) {
  const resting = flag(false);
  let lastActivity = now();
  let timer: ReturnType<typeof setTimeout> | undefined;

  function check(): void {
    timer = undefined;
    const left = lastActivity + IDLE_AFTER_MS - now();
    if (left > 0) timer = setTimeout(check, left);
    else resting.set(true);
  }

  function activity(): void {
    lastActivity = now();
    resting.set(false);
    if (timer === undefined) timer = setTimeout(check, IDLE_AFTER_MS);
  }

  activity();
  return {
    resting: resting.get,
    subscribe: resting.subscribe,
    activity,
    onBlur(): void {
      clearTimeout(timer);
      timer = undefined;
      resting.set(true);
    },
  };
}

const ACTIVITY_EVENTS = ["pointermove", "pointerdown", "wheel", "keydown", "touchstart"] as const;

export function listenForActivity(target: Window, activity: () => void): void {
  for (const name of ACTIVITY_EVENTS) target.addEventListener(name, activity, { capture: true, passive: true });
}

// Reduced motion: forced by the player's preferences or asked for by the system. While it is in
// force, element animations keep their timing but lose their movement.
const MOTION_PROPERTIES = ["transform", "translate", "scale", "rotate", "offsetDistance"] as const;

type Frames = Keyframe[] | PropertyIndexedKeyframes | null;

/** Holds each motion property at its last value for the whole animation. */
export function stillFrames(frames: Frames): Frames {
  if (frames === null) return frames;
  if (Array.isArray(frames)) {
    const list = frames.length === 1 ? [frames[0], frames[0]] : frames;
    const held: Record<string, string | number | null | undefined> = {};
    for (const property of MOTION_PROPERTIES) {
      for (let i = list.length - 1; i >= 0; i--) {
        if (list[i][property] !== undefined) {
          held[property] = list[i][property];
          break;
        }
      }
    }
    if (Object.keys(held).length === 0) return frames;
    return list.map((frame) => ({ ...frame, ...held }));
  }
  const indexed: PropertyIndexedKeyframes = { ...frames };
  let changed = false;
  for (const property of MOTION_PROPERTIES) {
    const value = indexed[property];
    if (value === undefined) continue;
    const last = Array.isArray(value) ? value[value.length - 1] : value;
    (indexed as Record<string, unknown>)[property] = [last, last];
    changed = true;
  }
  return changed ? indexed : frames;
}

type Listener = (reduced: boolean) => void;

export function createMotion(root: HTMLElement, media: MediaQueryList | null) {
  let forced = false;
  const listeners = new Set<Listener>();
  const reduced = () => forced || (media?.matches ?? false);
  let last = reduced();
  const update = () => {
    root.dataset.motion = reduced() ? "reduce" : "full";
    if (reduced() === last) return;
    last = reduced();
    for (const listener of [...listeners]) listener(last);
  };
  media?.addEventListener?.("change", update);
  update();
  return {
    reduced,
    setForced(on: boolean) {
      forced = on;
      update();
    },
    subscribe(listener: Listener): () => void {
      listeners.add(listener);
      return () => listeners.delete(listener);
    },
  };
}

let damped = false;

export function dampElementAnimations(isReduced: () => boolean): void {
  if (damped || typeof Element === "undefined" || typeof Element.prototype.animate !== "function") return;
  damped = true;
  const original = Element.prototype.animate;
  Element.prototype.animate = function (this: Element, frames: Frames, options?: number | KeyframeAnimationOptions) {
    return original.call(this, isReduced() ? stillFrames(frames) : frames, options);
  };
}

const TEXT_INPUT_TYPES = new Set(["", "text", "search", "email", "url", "tel", "password", "number"]);

/** Whether the web view's own context menu may show for this event. */
export function contextMenuAllowed(event: MouseEvent, selection: string): boolean {
  if (selection !== "") return true;
  const target = event.target instanceof Element ? event.target : null;
  if (!target) return false;
  if (target.closest("textarea")) return true;
  const input = target.closest("input");
  if (input && TEXT_INPUT_TYPES.has((input.getAttribute("type") ?? "").toLowerCase())) return true;
  return (target as HTMLElement).isContentEditable || target.closest("[contenteditable=''],[contenteditable='true']") !== null;
}

export function installContextMenuGuard(target: Window): void {
  target.addEventListener("contextmenu", (event) => {
    if (event.defaultPrevented) return;
    if (!contextMenuAllowed(event, target.getSelection()?.toString() ?? "")) event.preventDefault();
  });
}

export function detectOs(userAgent: string): "macos" | "linux" | "windows" {
  const agent = userAgent.toLowerCase();
  if (agent.includes("mac")) return "macos";
  if (agent.includes("linux") || agent.includes("x11")) return "linux";
  return "windows";
}

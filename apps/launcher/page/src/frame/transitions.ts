// Screen changes cross-fade through the browser's view transitions, typed "page", where the web
// view supports typed transitions; never within a screen, never under an open dialog or menu, and
// never for the first screen or while the window is out of sight (the view would skip it).
import { supportsTypedViewTransitions } from "../i18n";

const OPEN_LAYERS = '[role="dialog"], [role="alertdialog"], [role="menu"], [popover]:not([role="tooltip"]):popover-open';

export type ScreenChange = { pathChanged: boolean; fromLocation?: unknown };

export function pageTransitionTypes(
  change: ScreenChange,
  supported: () => boolean = supportsTypedViewTransitions,
  blocked: () => boolean = () =>
    typeof document === "undefined" || document.visibilityState !== "visible" || document.querySelector(OPEN_LAYERS) !== null,
): string[] | false {
  if (change.fromLocation === undefined || !change.pathChanged || !supported() || blocked()) return false;
  return ["page"];
}

export const pageTransition = { types: (change: ScreenChange) => pageTransitionTypes(change) };

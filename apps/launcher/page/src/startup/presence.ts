// Whether the player is looking at the launcher's window right now.
let hidden: () => boolean = () => false;

/** Start-up hands over the window's hidden flag once it tracks it. */
export function setHiddenSource(source: () => boolean): void {
  hidden = source;
}

export function windowAway(): boolean {
  return hidden() || document.visibilityState === "hidden" || !document.hasFocus();
}

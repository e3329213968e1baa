// Page-wide flags and the provider that hands them to the animation layer.
import { MotionConfig } from "framer-motion";
import { useEffect, useSyncExternalStore, type ReactNode } from "react";
import { createMotion } from "./motion";

export const motion = createMotion(
  document.documentElement,
  typeof window.matchMedia === "function" ? window.matchMedia("(prefers-reduced-motion: reduce)") : null,
);

function useDocumentHidden(): boolean {
  return useSyncExternalStore(
    (notify) => {
      document.addEventListener("visibilitychange", notify);
      return () => document.removeEventListener("visibilitychange", notify);
    },
    () => document.visibilityState === "hidden",
  );
}

function styleNonce(): string | undefined {
  const carrier = document.querySelector<HTMLElement>("style[nonce], script[nonce]");
  return carrier?.nonce || carrier?.getAttribute("nonce") || undefined;
}

export type MotionProviderProps = {
  performanceMode: boolean;
  ambientPaused: boolean;
  resting: boolean;
  unseen: boolean;
  children: ReactNode;
};

export function MotionProvider({ performanceMode, ambientPaused, resting, unseen, children }: MotionProviderProps) {
  const reduced = useSyncExternalStore(motion.subscribe, motion.reduced);
  const documentHidden = useDocumentHidden();
  useEffect(() => {
    document.documentElement.dataset.perf = performanceMode ? "on" : "off";
  }, [performanceMode]);
  // the page's ambient animations stop while the game runs, the player is away or the window is out of sight
  const ambient = ambientPaused || documentHidden || resting || unseen ? "paused" : "running";
  useEffect(() => {
    document.documentElement.dataset.ambient = ambient;
  }, [ambient]);
  return (
    <MotionConfig reducedMotion={reduced ? "always" : "never"} nonce={styleNonce()}>
      {children}
    </MotionConfig>
  );
}

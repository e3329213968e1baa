// Where the player put each movable entry, as kept in local storage: the friends entry sits on the
// rail unless it was moved to the title bar.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { guardedStorage } from "../prefs/store";

export type Place = "rail" | "titleBar";
type Placement = { chosen: Record<string, Place> };

export function placeOf(chosen: Record<string, Place>, entry: string): Place {
  return chosen[entry] === "titleBar" ? "titleBar" : "rail";
}

export function createPlacementStore(storage: () => Storage | undefined = () => globalThis.localStorage) {
  return create<Placement>()(
    persist(
      () => ({ chosen: {} }),
      {
        name: "zr.placement",
        version: 1,
        storage: guardedStorage<Placement>(storage),
        partialize: (state) => ({ chosen: state.chosen }),
        merge: (stored, current) => {
          const kept = (stored ?? {}) as Partial<Placement>;
          const chosen: Record<string, Place> = {};
          if (typeof kept.chosen === "object" && kept.chosen !== null && !Array.isArray(kept.chosen))
            for (const [entry, where] of Object.entries(kept.chosen)) if (where === "rail" || where === "titleBar") chosen[entry] = where;
          return { ...current, chosen };
        },
      },
    ),
  );
}

export const usePlacement = createPlacementStore();

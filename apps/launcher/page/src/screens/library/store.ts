// The library screen's kept choices: its sort and the sections the player folded.
import { create } from "zustand";
import { persist } from "zustand/middleware";
import { guardedStorage } from "../../prefs/store";
import { LIBRARY_SORTS, type LibrarySort } from "./sort";

type LibraryChoices = { sort: LibrarySort; collapsed: string[] };

export type LibraryStore = LibraryChoices & {
  setSort(sort: LibrarySort): void;
  toggle(section: string): void;
};

export function createLibraryStore(storage: () => Storage | undefined = () => globalThis.localStorage) {
  return create<LibraryStore>()(
    persist(
      (set) => ({
        sort: "lastPlayed",
        collapsed: [],
        setSort: (sort) => set({ sort }),
        toggle: (section) =>
          set((state) => ({
            collapsed: state.collapsed.includes(section)
              ? state.collapsed.filter((key) => key !== section)
              : [...state.collapsed, section],
          })),
      }),
      {
        name: "zr.library",
        version: 0,
        storage: guardedStorage<LibraryChoices>(storage),
        partialize: (state) => ({ sort: state.sort, collapsed: state.collapsed }),
        merge: (stored, current) => {
          const kept = (stored ?? {}) as Partial<LibraryChoices>;
          return {
            ...current,
            sort: LIBRARY_SORTS.includes(kept.sort as LibrarySort) ? (kept.sort as LibrarySort) : current.sort,
            collapsed: Array.isArray(kept.collapsed) ? kept.collapsed.filter((key) => typeof key === "string") : current.collapsed,
          };
        },
      },
    ),
  );
}

export const useLibraryChoices = createLibraryStore();

import { describe, expect, it, vi } from "vitest";
import type { DropResultView, DroppedFileView, InstanceView } from "../../generated/bindings";
import { demoInstance } from "../../backend/demo-library";
import { handleDrop, type DropNotice } from "./drop";
import { validateInstanceSearch, validateLibrarySearch } from "./routes";
import { librarySections, searchInstances, sortInstances } from "./sort";
import { createLibraryStore } from "./store";

function inst(id: string, name: string, extra: Partial<InstanceView> = {}): InstanceView {
  return demoInstance(id, name, "1.21.4", "vanilla", extra);
}

const names = (list: InstanceView[]) => list.map((instance) => instance.name);

describe("library order", () => {
  const list = [
    inst("1", "Zeytin", { lastPlayedAt: "2026-12-01T00:00:00Z", playTimeSecs: 10, createdAt: "2026-03-01T00:00:00Z" }),
    inst("2", "Çiftlik", { playTimeSecs: 500, createdAt: "2026-05-01T00:00:00Z" }),
    inst("3", "İstanbul", { lastPlayedAt: "2026-12-10T00:00:00Z", playTimeSecs: 500, createdAt: "2026-01-01T00:00:00Z" }),
    inst("4", "Işık", { createdAt: "2026-05-01T00:00:00Z" }),
    inst("5", "Cadı", { lastPlayedAt: "2026-12-01T00:00:00Z" }),
    inst("6", "Sal"),
    inst("7", "Şato"),
  ];

  it.each([
    // Turkish order: C < Ç, I (dotless) < İ, S < Ş; never played last, ties by name
    ["name", ["Cadı", "Çiftlik", "Işık", "İstanbul", "Sal", "Şato", "Zeytin"]],
    ["lastPlayed", ["İstanbul", "Cadı", "Zeytin", "Çiftlik", "Işık", "Sal", "Şato"]],
    ["playTime", ["Çiftlik", "İstanbul", "Zeytin", "Cadı", "Işık", "Sal", "Şato"]],
    ["created", ["Çiftlik", "Işık", "Zeytin", "Cadı", "İstanbul", "Sal", "Şato"]],
  ] as const)("by %s", (sort, expected) => {
    expect(names(sortInstances(list, sort))).toEqual(expected);
  });

  it("finds by name, version, loader name and group, with Turkish case rules", () => {
    const found = [
      inst("a", "IŞIK", { loader: "fabric" }),
      inst("b", "Teknik", { loader: "neoForge", group: "Modlu" }),
      inst("c", "Eski", { mcVersion: "1.20.1" }),
    ];
    const loaderName = (loader: string) => ({ fabric: "Fabric", neoForge: "NeoForge" })[loader] ?? loader;
    expect(names(searchInstances(found, "ışık", loaderName))).toEqual(["IŞIK"]);
    expect(names(searchInstances(found, "neoforge modlu", loaderName))).toEqual(["Teknik"]);
    expect(names(searchInstances(found, "1.20", loaderName))).toEqual(["Eski"]);
    expect(names(searchInstances(found, "  ", loaderName))).toHaveLength(3);
  });

  it("puts the official section first, then the groups by Turkish name with case folded, then the rest", () => {
    const sections = librarySections([
      inst("1", "A", { group: "Şehir" }),
      inst("2", "B", { managed: true }),
      inst("3", "C", { group: "IŞIK" }),
      inst("4", "D"),
      inst("5", "E", { group: "ışık" }),
      inst("6", "F", { group: "Çiftlik" }),
      inst("7", "G", { group: "  " }),
    ]);
    expect(sections.map((section) => [section.key, names(section.instances)])).toEqual([
      ["official", ["B"]],
      ["group:çiftlik", ["F"]],
      ["group:ışık", ["C", "E"]],
      ["group:şehir", ["A"]],
      ["rest", ["D", "G"]],
    ]);
    // the official section stays, empty, for the offer
    expect(librarySections([inst("1", "A")]).map((section) => section.key)).toEqual(["official", "rest"]);
  });

  it("keeps its sort and folded sections, and reads a damaged record as the defaults", () => {
    const memory = new Map<string, string>();
    const storage = {
      getItem: (key: string) => memory.get(key) ?? null,
      setItem: (key: string, value: string) => void memory.set(key, value),
      removeItem: (key: string) => void memory.delete(key),
    } as Storage;
    const store = createLibraryStore(() => storage);
    store.getState().setSort("playTime");
    store.getState().toggle("official");
    expect(JSON.parse(memory.get("zr.library")!)).toEqual({ state: { sort: "playTime", collapsed: ["official"] }, version: 0 });
    memory.set("zr.library", JSON.stringify({ state: { sort: "size", collapsed: "x" }, version: 0 }));
    expect(createLibraryStore(() => storage).getState()).toMatchObject({ sort: "lastPlayed", collapsed: [] });
    memory.set("zr.library", "{not json");
    expect(createLibraryStore(() => storage).getState().sort).toBe("lastPlayed");
  });
});

describe("route search", () => {
  it.each([
    [{ create: true }, { create: true }],
    [{ create: "true", source: "sets" }, { create: true, source: "sets" }],
    [{ create: "yes", source: "web" }, {}],
  ])("library %j reads as %j", (search, expected) => expect(validateLibrarySearch(search)).toEqual(expected));

  it.each([
    [{ switchTo: "1.21.4", tab: "logs" }, { switchTo: "1.21.4", tab: "logs" }],
    [{ switchTo: "1.21 4" }, {}],
    [{ switchTo: "x".repeat(41) }, {}],
    [{ tab: 3, browse: "mod" }, { browse: "mod" }],
  ])("instance %j reads as %j", (search, expected) => expect(validateInstanceSearch(search)).toEqual(expected));
});

describe("dropped files", () => {
  const file = (path: string, kind: DroppedFileView["kind"]): DroppedFileView => ({ path, name: path.split("/").pop()!, kind });
  const none: DropResultView = { added: [], existing: [], unknown: [], needsLoader: [], busy: [], modpacks: [], failed: [] };

  function deps(classified: DroppedFileView[], result: Partial<DropResultView> = {}) {
    const notices: DropNotice[] = [];
    return {
      notices,
      deps: {
        classify: vi.fn(async () => classified),
        drop: vi.fn(async () => ({ ...none, ...result })),
        openModpack: vi.fn(),
        notice: (notice: DropNotice) => void notices.push(notice),
      },
    };
  }

  it("copies into the target and tells what happened, with the tab that holds most of what was added", async () => {
    const files = [file("/d/a.zip", "resourcePack"), file("/d/b.zip", "resourcePack"), file("/d/c.jar", "mod"), file("/d/x.txt", "unknown")];
    const { deps: d, notices } = deps(files, { added: files.slice(0, 3), unknown: [files[3]] });
    await handleDrop(files.map((entry) => entry.path), "survival", d);
    expect(d.drop).toHaveBeenCalledWith("survival", ["/d/a.zip", "/d/b.zip", "/d/c.jar", "/d/x.txt"]);
    expect(notices).toEqual([
      { kind: "added", instanceId: "survival", count: 3, tab: "resourcePacks" },
      { kind: "unknown", instanceId: "survival", names: ["x.txt"] },
    ]);
  });

  it("opens the create dialog with a dropped modpack instead of copying it", async () => {
    const files = [file("/d/pack.mrpack", "modpack"), file("/d/m.jar", "mod")];
    const { deps: d } = deps(files, { added: [files[1]] });
    await handleDrop(files.map((entry) => entry.path), "survival", d);
    expect(d.openModpack).toHaveBeenCalledWith("/d/pack.mrpack");
    expect(d.drop).toHaveBeenCalledWith("survival", ["/d/m.jar"]);

    const only = deps([files[0]]);
    await handleDrop(["/d/pack.mrpack"], null, only.deps);
    expect(only.deps.drop).not.toHaveBeenCalled();
    expect(only.notices).toEqual([]);
  });

  it("asks for an installation when none is under the pointer or open, and reports a failed drop", async () => {
    const { deps: d, notices } = deps([file("/d/m.jar", "mod")]);
    await handleDrop(["/d/m.jar"], null, d);
    expect(notices).toEqual([{ kind: "noTarget", count: 1 }]);
    d.drop.mockRejectedValueOnce(new Error("disk dolu"));
    await handleDrop(["/d/m.jar"], "survival", d);
    expect(notices.at(-1)).toEqual({ kind: "error", message: "disk dolu" });
  });
});

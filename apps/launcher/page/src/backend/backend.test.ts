import { afterEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "../bridge/core";
import type { PageBackend } from "./api";
import { createDemoBackend } from "./demo";
import { BackendError } from "./errors";
import { createEventHub } from "./events";
import { createRealBackend } from "./real";

function members(object: object, prefix = ""): [string, unknown][] {
  return Object.entries(object).flatMap(([key, value]) =>
    typeof value === "object" && value !== null ? members(value, `${prefix}${key}.`) : [[`${prefix}${key}`, value]],
  );
}

afterEach(() => {
  delete window.__ZR_INTERNALS__;
});

describe("page backend", () => {
  it("replaces every demo member in the real implementation", () => {
    const demo = createDemoBackend(0);
    const real = createRealBackend(demo, createEventHub({ listen: async () => () => {} }));
    const demoMembers = new Map(members(demo));
    const realMembers = members(real);
    expect(realMembers.map(([key]) => key).sort()).toEqual([...demoMembers.keys()].sort());
    for (const [key, value] of realMembers) expect(value, key).not.toBe(demoMembers.get(key));
    expect(real.kind).toBe("real");
  });

  it("sends the catalogue's argument keys and unwraps results", async () => {
    const calls: [string, Record<string, unknown>][] = [];
    const shell: ShellBridge = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        if (command === "instances_list") return [{ id: "a", name: "A", gameVersion: "1.21", loader: null, iconPath: "/i.png" }];
        return null;
      },
      transformCallback: () => 1,
      unregisterCallback: () => {},
    };
    window.__ZR_INTERNALS__ = shell;
    const real: PageBackend = createRealBackend(createDemoBackend(0));
    await real.setLanguage("en", null);
    await real.telemetry.pageError({ message: "TypeError: x", source: "", line: 0, column: 0 });
    const [instance] = await real.instances();
    expect(instance).toEqual({ id: "a", name: "A", gameVersion: "1.21", iconPath: "/i.png", iconUrl: "asset://localhost/%2Fi.png" });
    expect(calls.slice(0, 2)).toEqual([
      ["app_set_language", { lang: "en", pick: null }],
      ["telemetry_page_error", { message: "TypeError: x", source: "", line: 0, column: 0 }],
    ]);

    shell.invoke = vi.fn().mockRejectedValue({ code: "VERI-BOZUK", message: "Dosya bozuk", details: null });
    await expect(real.instances()).rejects.toBeInstanceOf(BackendError);
  });

  it("answers from sample data in a plain browser, with switches", async () => {
    const demo = createDemoBackend(0);
    expect((await demo.instances()).length).toBeGreaterThan(0);
    localStorage.setItem("zr.mock.instances", "empty");
    expect(await demo.instances()).toEqual([]);
    localStorage.setItem("zr.mock.instances", "error");
    await expect(demo.instances()).rejects.toBeInstanceOf(BackendError);
    localStorage.removeItem("zr.mock.instances");
  });
});

describe("Java client", () => {
  it("reads install progress with a missing percent as 0 and sends the catalogue's keys", async () => {
    const { readJavaProgress, createRealJava } = await import("./java");
    expect(readJavaProgress({ id: "jre-legacy" })).toEqual({ id: "jre-legacy", percent: 0 });
    expect(readJavaProgress({ id: "delta", percent: 42.5 })).toEqual({ id: "delta", percent: 42.5 });

    const calls: [string, Record<string, unknown>][] = [];
    window.__ZR_INTERNALS__ = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        return command === "plugin:dialog|open" ? null : 2;
      },
      transformCallback: () => 1,
      unregisterCallback: () => {},
    };
    const java = createRealJava(createEventHub({ listen: async () => () => {} }));
    expect(await java.switchToAuto(["a", "b"])).toBe(2);
    expect(await java.pickExecutable("a")).toBeNull();
    expect(calls.map(([command]) => command)).toEqual(["java_use_auto", "plugin:dialog|open"]);
    expect(calls[0][1]).toEqual({ instanceIds: ["a", "b"] });
  });
});

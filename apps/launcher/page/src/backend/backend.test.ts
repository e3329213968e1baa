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

describe("area clients", () => {
  it("pass job ids and progress channels, and stop a disk count when its signal aborts", async () => {
    const { createRealLibrary } = await import("./library");
    const calls: [string, Record<string, unknown>][] = [];
    window.__ZR_INTERNALS__ = {
      invoke: async (command, args) => {
        calls.push([command, JSON.parse(JSON.stringify(args))]);
        return null;
      },
      transformCallback: () => 77,
      unregisterCallback: () => {},
    };
    const library = createRealLibrary(createEventHub({ listen: async () => () => {} }));
    await library.backupWorld("survival", "Yeni Dünya", "job-1", () => {});
    const abort = new AbortController();
    await library.diskUsage("survival", abort.signal);
    abort.abort();
    expect(calls[0]).toEqual([
      "world_backup",
      { instanceId: "survival", folder: "Yeni Dünya", jobId: "job-1", onProgress: "__CHANNEL__:77" },
    ]);
    expect(calls[1][0]).toBe("instance_disk_usage");
    expect(calls[2]).toEqual(["instance_disk_usage_cancel", { requestId: calls[1][1].requestId }]);
  });

  it("refreshes the cleanup status at most once per frame", async () => {
    const { createRealCleanup } = await import("./cleanup");
    let send: (payload: unknown) => void = () => {};
    const frames: (() => void)[] = [];
    const cleanup = createRealCleanup(
      createEventHub({
        listen: async (_event, callback) => {
          send = callback;
          return () => {};
        },
      }),
      (work) => void frames.push(work),
    );
    const refreshed = vi.fn();
    await cleanup.onStatusChanged(refreshed);
    send(null);
    send(null);
    send(null);
    expect(frames).toHaveLength(1);
    frames[0]();
    send(null);
    expect(frames).toHaveLength(2);
    expect(refreshed).toHaveBeenCalledTimes(1);
  });
});

describe("direct members", () => {
  function shellAnswering(answers: Record<string, unknown>, calls: [string, Record<string, unknown>][] = []) {
    window.__ZR_INTERNALS__ = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        return answers[command] ?? null;
      },
      transformCallback: () => 1,
      unregisterCallback: () => {},
    };
  }

  it("answers the new DIZ account after adding it, or says it is missing", async () => {
    const { createRealDirect } = await import("./direct");
    shellAnswering({ diz_overview: [{ id: "d1", nickname: "Madenci" }] });
    const direct = createRealDirect();
    expect(await direct.dizAdd(" madenci ")).toEqual({ id: "d1", nickname: "Madenci" });
    await expect(direct.dizAdd("Başkası")).rejects.toThrow("account not found after add");
  });

  it("fills in what the backend leaves out and sends a dialog press as JSON text", async () => {
    const { createRealDirect } = await import("./direct");
    const calls: [string, Record<string, unknown>][] = [];
    shellAnswering({ diz_global_settings: {}, official_instance_ensure: null }, calls);
    const direct = createRealDirect();
    expect(await direct.dizGlobalSettings()).toEqual({ showScriptCommands: false });
    await expect(direct.ensureOfficialInstance(true, null)).rejects.toThrow("the official instance was not made");
    await direct.dizDialogPress("d1", { slot: 3, button: "left" });
    expect(calls.at(-1)).toEqual(["diz_dialog_press", { id: "d1", press: '{"slot":3,"button":"left"}' }]);
  });
});

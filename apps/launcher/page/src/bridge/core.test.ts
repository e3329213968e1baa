import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { Channel, invoke, invokeResult, isInShell, type ShellBridge } from "./core";

function fakeShell(answer: (command: string, args: Record<string, unknown>) => Promise<unknown>) {
  const callbacks = new Map<number, (payload: unknown) => void>();
  let next = 0;
  const shell: ShellBridge & { callbacks: typeof callbacks } = {
    callbacks,
    invoke: vi.fn(answer),
    transformCallback(callback) {
      callbacks.set(++next, callback);
      return next;
    },
    unregisterCallback(id) {
      callbacks.delete(id);
    },
  };
  return shell;
}

afterEach(() => {
  delete window.__ZR_INTERNALS__;
});

describe("outside the shell", () => {
  it("refuses calls instead of answering them", async () => {
    expect(isInShell()).toBe(false);
    await expect(invoke("app_info", {})).rejects.toThrow(/plain browser/);
  });
});

describe("invokeResult", () => {
  it.each([
    ["a command error", { code: "DISK-DOLU", message: "Disk dolu", details: { free: 0 } },
      { status: "error", error: { code: "DISK-DOLU", message: "Disk dolu", details: { free: 0 } } }],
    ["a bare refusal", "a window called a command it may not",
      { status: "error", error: { code: "ipc", message: "a window called a command it may not", details: "a window called a command it may not" } }],
  ])("turns %s into the error record", async (_name, rejection, expected) => {
    window.__ZR_INTERNALS__ = fakeShell(() => Promise.reject(rejection));
    expect(await invokeResult("instances_list", {})).toEqual(expected);
  });

  it("wraps a result and throws script errors on", async () => {
    window.__ZR_INTERNALS__ = fakeShell(async () => [1, 2]);
    expect(await invokeResult("instances_list", {})).toEqual({ status: "ok", data: [1, 2] });
    const broken = new TypeError("bridge broke");
    window.__ZR_INTERNALS__ = fakeShell(() => Promise.reject(broken));
    await expect(invokeResult("instances_list", {})).rejects.toBe(broken);
  });
});

describe("Channel", () => {
  let shell: ReturnType<typeof fakeShell>;
  beforeEach(() => {
    shell = fakeShell(async () => null);
    window.__ZR_INTERNALS__ = shell;
  });

  it("hands messages over in the backend's order and releases itself after the end", () => {
    const seen: string[] = [];
    const channel = new Channel<string>((m) => seen.push(m));
    expect(JSON.stringify({ onEvent: channel })).toBe(`{"onEvent":"__CHANNEL__:${channel.id}"}`);
    const deliver = shell.callbacks.get(channel.id)!;
    deliver({ index: 2, message: "c" });
    deliver({ end: 4 });
    deliver({ index: 0, message: "a" });
    expect(seen).toEqual(["a"]);
    deliver({ index: 0, message: "a again" });
    deliver({ index: 3, message: "d" });
    deliver({ index: 1, message: "b" });
    expect(seen).toEqual(["a", "b", "c", "d"]);
    expect(channel.closed).toBe(true);
    expect(shell.callbacks.has(channel.id)).toBe(false);
  });

  it("keeps going after a handler fault", async () => {
    const thrown: unknown[] = [];
    const onError = (error: unknown) => thrown.push(error);
    process.on("uncaughtException", onError);
    const seen: number[] = [];
    const channel = new Channel<number>((m) => {
      if (m === 1) throw new Error("handler broke");
      seen.push(m);
    });
    for (let i = 0; i < 3; i++) channel.receive({ index: i, message: i });
    await new Promise((resolve) => setTimeout(resolve, 0));
    process.off("uncaughtException", onError);
    expect(seen).toEqual([0, 2]);
    expect(thrown).toHaveLength(1);
  });
});

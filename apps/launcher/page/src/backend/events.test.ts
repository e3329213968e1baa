import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createEventHub } from "./events";

function fakeShell() {
  const listeners = new Map<string, (payload: unknown) => void>();
  const listen = vi.fn(async (event: string, callback: (payload: unknown) => void) => {
    listeners.set(event, callback);
    return () => listeners.delete(event);
  });
  return { listen, listeners, send: (event: string, payload: unknown) => listeners.get(event)?.(payload) };
}

describe("shared event subscription", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("makes one shell listener for many subscribers and keeps it 5 s after the last leaves", async () => {
    const shell = fakeShell();
    const hub = createEventHub({ listen: shell.listen });
    const a = vi.fn();
    const b = vi.fn();
    const offA = await hub.subscribe("social-view", a);
    const offB = await hub.subscribe("social-view", b);
    expect(shell.listen).toHaveBeenCalledTimes(1);
    shell.send("social-view", { n: 1 });
    expect(a).toHaveBeenCalledWith({ n: 1 });
    expect(b).toHaveBeenCalledWith({ n: 1 });

    offA();
    offB();
    offB();
    await vi.advanceTimersByTimeAsync(4_000);
    expect(shell.listeners.has("social-view")).toBe(true);
    const c = vi.fn();
    const offC = await hub.subscribe("social-view", c);
    await vi.advanceTimersByTimeAsync(2_000);
    expect(shell.listen).toHaveBeenCalledTimes(1);
    shell.send("social-view", { n: 2 });
    expect(c).toHaveBeenCalledWith({ n: 2 });
    expect(a).toHaveBeenCalledTimes(1);

    offC();
    await vi.advanceTimersByTimeAsync(5_000);
    expect(shell.listeners.has("social-view")).toBe(false);
    expect(hub.listening("social-view")).toBe(false);
  });

  it("keeps delivering when a callback throws, and new callbacks see the next payload", async () => {
    const shell = fakeShell();
    const hub = createEventHub({ listen: shell.listen });
    const late = vi.fn();
    const seen: unknown[] = [];
    await hub.subscribe("voice-state", () => {
      throw new Error("screen broke");
    });
    await hub.subscribe("voice-state", (payload) => {
      seen.push(payload);
      void hub.subscribe("voice-state", late);
    });
    shell.send("voice-state", 1);
    expect(seen).toEqual([1]);
    expect(late).not.toHaveBeenCalled();
    await Promise.resolve();
    shell.send("voice-state", 2);
    expect(late).toHaveBeenCalledWith(2);
    expect(() => vi.runAllTimers()).toThrow("screen broke");
  });

  it("drops a name whose listen failed and tries again on the next subscription", async () => {
    const shell = fakeShell();
    shell.listen.mockRejectedValueOnce(new Error("no listener"));
    const hub = createEventHub({ listen: shell.listen });
    await expect(hub.subscribe("game-log", () => {})).rejects.toThrow("no listener");
    expect(hub.listening("game-log")).toBe(false);
    await hub.subscribe("game-log", () => {});
    expect(shell.listen).toHaveBeenCalledTimes(2);
  });

  it("keeps listeners for good when asked to", async () => {
    const shell = fakeShell();
    const hub = createEventHub({ listen: shell.listen, releaseAfterMs: null });
    const off = await hub.subscribe("voice-level", () => {});
    off();
    await vi.advanceTimersByTimeAsync(60_000);
    expect(shell.listeners.has("voice-level")).toBe(true);
  });
});

import { describe, expect, it, vi } from "vitest";
import { createDizEvents, type DizEvent } from "./diz";

describe("DIZ events", () => {
  it("keeps countdowns, tells screens once per frame and hands dialogs on", async () => {
    let send: (event: DizEvent) => void = () => {};
    const subscribe = vi.fn(async (_name: string, callback: (payload: never) => void) => {
      send = callback as (event: DizEvent) => void;
      return () => {};
    });
    const frames: (() => void)[] = [];
    const diz = createDizEvents({ subscribe } as never, (work) => frames.push(work), () => 42);
    const changed = vi.fn();
    const dialog = vi.fn();
    await diz.onDizChange(changed);
    await diz.onDizDialog(dialog);
    expect(subscribe).toHaveBeenCalledTimes(1);

    send({ accountId: "a", kind: { type: "countdown", data: { secs: 15 } } });
    send({ accountId: "b", kind: { type: "dialog", data: { title: "Menü" } } });
    send({ accountId: "a", kind: { type: "status" } });
    expect(diz.countdown("a")).toEqual({ secs: 15, at: 42 });
    expect(dialog).toHaveBeenCalledWith("b", { accountId: "b", kind: { type: "dialog", data: { title: "Menü" } } });
    expect(frames).toHaveLength(1);
    frames[0]();
    expect(changed).toHaveBeenCalledTimes(1);

    send({ accountId: "a", kind: { type: "countdown", data: { secs: 0 } } });
    expect(diz.countdown("a")).toBeUndefined();
    expect(frames).toHaveLength(2);
  });
});

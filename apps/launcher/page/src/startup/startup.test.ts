import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import { createFaultReporter, locationFromStack } from "./faults";
import { createHiddenTracker, createIdleTracker } from "./hidden";
import { contextMenuAllowed, detectOs, stillFrames } from "./motion";

describe("fault reporting", () => {
  it("reports at most five distinct faults and never command errors or noise", () => {
    const sent: string[] = [];
    const reporter = createFaultReporter((report) => sent.push(report.message));
    const reject = (reason: unknown) => reporter.onRejection({ reason } as PromiseRejectionEvent);
    reject({ code: "DISK-DOLU", message: "Disk dolu", details: null });
    reject(new DOMException("stopped", "AbortError"));
    reject("ResizeObserver loop completed with undelivered notifications.");
    reporter.onError({ message: "Script error.", error: null } as unknown as ErrorEvent);
    reject("");
    for (const n of [1, 2, 2, 3, 4, 5, 6]) reject(new TypeError(`fault ${n}`));
    reject({ any: "object" });
    expect(sent).toEqual(["TypeError: fault 1", "TypeError: fault 2", "TypeError: fault 3", "TypeError: fault 4", "TypeError: fault 5"]);
  });

  it("finds the location in a stack", () => {
    expect(locationFromStack("Error: x\n    at f (zr://localhost/assets/main-abc.js:12:34)")).toEqual({
      source: "zr://localhost/assets/main-abc.js",
      line: 12,
      column: 34,
    });
    expect(locationFromStack("at <anonymous>")).toEqual({ source: "", line: 0, column: 0 });
  });
});

describe("hidden window", () => {
  beforeEach(() => vi.useFakeTimers());
  afterEach(() => vi.useRealTimers());

  it("drops an answer that a newer question or a focus gain overtook", async () => {
    const answers: ((value: boolean) => void)[] = [];
    const tracker = createHiddenTracker({
      isVisible: () => new Promise<boolean>((resolve) => answers.push(resolve)),
      isMinimized: async () => false,
    });
    const changes: boolean[] = [];
    tracker.subscribe((hidden) => changes.push(hidden));
    tracker.onFocusChanged(false);
    tracker.onFocusChanged(true);
    answers[0](false);
    await vi.runAllTimersAsync();
    expect(tracker.hidden()).toBe(false);

    tracker.onResized();
    tracker.onResized();
    await vi.advanceTimersByTimeAsync(119);
    expect(answers).toHaveLength(1);
    await vi.advanceTimersByTimeAsync(1);
    expect(answers).toHaveLength(2);
    answers[1](false);
    await vi.runAllTimersAsync();
    expect(tracker.hidden()).toBe(true);
    expect(changes).toEqual([true]);
  });

  it("counts as resting after 8 s without input or at once on blur", async () => {
    let now = 0;
    const idle = createIdleTracker(() => now);
    now = 5_000;
    idle.activity();
    now = 8_000;
    await vi.advanceTimersByTimeAsync(8_000);
    expect(idle.resting()).toBe(false);
    now = 13_000;
    await vi.advanceTimersByTimeAsync(5_000);
    expect(idle.resting()).toBe(true);
    idle.activity();
    expect(idle.resting()).toBe(false);
    idle.onBlur();
    expect(idle.resting()).toBe(true);
  });
});

describe("motion damping", () => {
  it("holds motion properties at their last value", () => {
    expect(stillFrames([{ transform: "translateX(0)", opacity: 0 }, { transform: "translateX(9px)", opacity: 1 }])).toEqual([
      { transform: "translateX(9px)", opacity: 0 },
      { transform: "translateX(9px)", opacity: 1 },
    ]);
    expect(stillFrames([{ scale: 2 }])).toEqual([{ scale: 2 }, { scale: 2 }]);
    expect(stillFrames({ opacity: [0, 1], rotate: ["0deg", "90deg"] })).toEqual({ opacity: [0, 1], rotate: ["90deg", "90deg"] });
    const plain = [{ opacity: 0 }, { opacity: 1 }];
    expect(stillFrames(plain)).toBe(plain);
  });
});

describe("context menu guard", () => {
  it.each([
    ["<button>x</button>", "button", "", false],
    ["<input type='search'>", "input", "", true],
    ["<input type='checkbox'>", "input", "", false],
    ["<textarea></textarea>", "textarea", "", true],
    ["<div contenteditable='true'><b>x</b></div>", "b", "", true],
    ["<p>text</p>", "p", "selected", true],
  ])("%s allows the menu: %s", (html, selector, selection, allowed) => {
    document.body.innerHTML = html;
    const event = new MouseEvent("contextmenu", { bubbles: true });
    Object.defineProperty(event, "target", { value: document.querySelector(selector) });
    expect(contextMenuAllowed(event, selection as string)).toBe(allowed);
  });
});

describe("platform", () => {
  it.each([
    ["Mozilla/5.0 (Macintosh; Intel Mac OS X 14_0)", "macos"],
    ["Mozilla/5.0 (X11; Linux x86_64) AppleWebKit/605.1.15", "linux"],
    ["Mozilla/5.0 (Windows NT 10.0; Win64; x64)", "windows"],
  ])("%s is %s", (agent, os) => expect(detectOs(agent)).toBe(os));
});

import { describe, expect, it, vi } from "vitest";
import { createLongOperationNotices, createNotifications, createTaskbarSender, MAX_ACTIONS, taskbarState } from "./notifications";

function fakeBackend(shown = true) {
  let click: ((payload: unknown) => void) | undefined;
  return {
    notify: vi.fn(async (..._args: unknown[]) => shown),
    clear: vi.fn(async () => null),
    subscribe: vi.fn(async (_event: string, callback: (payload: unknown) => void) => {
      click = callback;
      return () => {};
    }),
    click: (id: number) => click?.(id),
  };
}

describe("desktop notifications", () => {
  it("numbers from the clock and updates a tagged notice quietly", async () => {
    const backend = fakeBackend();
    const notes = createNotifications(backend, () => 1_700_000_000_500);
    await notes.notify("İndirme", { body: "Başladı", tag: "job-1" });
    await notes.notify("İndirme", { body: "Yarısı bitti", tag: "job-1", popup: false });
    await notes.notify("Başka", {});
    expect(backend.notify.mock.calls).toEqual([
      ["İndirme", "Başladı", 700_000_001, "job-1", true],
      ["İndirme", "Yarısı bitti", 700_000_001, "job-1", false],
      ["Başka", null, 700_000_002, null, true],
    ]);
  });

  it("keeps the click actions of the last 32 and runs each once", async () => {
    const backend = fakeBackend();
    const notes = createNotifications(backend, () => 0);
    const ran: number[] = [];
    for (let n = 1; n <= 33; n++) await notes.notify(`n${n}`, { onClick: () => ran.push(n) });
    expect(backend.subscribe).toHaveBeenCalledTimes(1);
    expect(notes.pendingActions()).toHaveLength(MAX_ACTIONS);
    backend.click(1);
    backend.click(2);
    backend.click(2);
    backend.click(33);
    expect(ran).toEqual([2, 33]);
  });

  it("drops the action of a notice that was not shown, and forgets a cleared tag", async () => {
    const hidden = fakeBackend(false);
    const notes = createNotifications(hidden, () => 0);
    await notes.notify("x", { onClick: () => {} });
    expect(notes.pendingActions()).toEqual([]);

    const backend = fakeBackend();
    const tagged = createNotifications(backend, () => 0);
    await tagged.notify("a", { tag: "t", onClick: () => {} });
    tagged.clear("t");
    expect(backend.clear).toHaveBeenCalledWith("t");
    expect(tagged.pendingActions()).toEqual([]);
    await tagged.notify("b", { tag: "t", popup: false });
    expect(backend.notify.mock.calls[1][2]).toBe(2);
  });
});

describe("taskbar progress", () => {
  it.each([
    [{ launchPercent: 42.6, gameOpening: true, jobs: [10], launchFailed: false }, { status: "normal", progress: 43 }],
    [{ launchPercent: 140, gameOpening: false, jobs: [], launchFailed: false }, { status: "normal", progress: 100 }],
    [{ launchPercent: null, gameOpening: true, jobs: [10], launchFailed: false }, { status: "indeterminate" }],
    [{ launchPercent: null, gameOpening: false, jobs: [], launchFailed: false }, { status: "none" }],
    [{ launchPercent: null, gameOpening: false, jobs: [10, null, 31], launchFailed: false }, { status: "normal", progress: 21 }],
    [{ launchPercent: null, gameOpening: false, jobs: [null], launchFailed: false }, { status: "indeterminate" }],
    [{ launchPercent: 50, gameOpening: false, jobs: [], launchFailed: true }, { status: "error", progress: 100 }],
  ])("%j shows %j", (inputs, expected) => {
    expect(taskbarState(inputs)).toEqual(expected);
  });

  it("sends only changes", () => {
    const sent: unknown[] = [];
    const send = createTaskbarSender(async (state) => sent.push(state));
    send({ status: "none" });
    send({ status: "normal", progress: 5 });
    send({ status: "normal", progress: 5 });
    send({ status: "indeterminate" });
    expect(sent).toEqual([{ status: "normal", progress: 5 }, { status: "indeterminate" }]);
  });
});

describe("long operation notices", () => {
  it.each([
    [19_999, true, true, false, false],
    [20_000, false, true, false, false],
    [20_000, true, true, true, true],
    [25_000, true, false, false, true],
  ])("after %i ms, away %s, notifications allowed %s: notified %s, attention %s", (took, away, allowed, notified, attention) => {
    const notify = vi.fn();
    const requestAttention = vi.fn(async () => null);
    const notice = createLongOperationNotices({ now: () => 100_000, away: () => away, allowed: () => allowed, notify, requestAttention });
    notice(100_000 - took, "Kurulum bitti");
    expect(notify).toHaveBeenCalledTimes(notified ? 1 : 0);
    expect(requestAttention).toHaveBeenCalledTimes(attention ? 1 : 0);
  });
});

import { describe, expect, it, vi } from "vitest";
import { Channel, type Result } from "../bridge/core";
import type { LaunchEventView } from "../backend/types";
import { createPlayController, type PlayDeps } from "./controller";

function setup(overrides: Partial<PlayDeps> = {}) {
  const channels: Channel<LaunchEventView>[] = [];
  const answers: ((result: Result<null>) => void)[] = [];
  const calls: string[] = [];
  let index = new Map<Channel<LaunchEventView>, number>();
  const deps: PlayDeps = {
    launch: vi.fn(
      (_id, _autoJoin, _settings, channel) =>
        new Promise<Result<null>>((resolve) => {
          channels.push(channel);
          answers.push(resolve);
        }),
    ),
    cancelLaunch: vi.fn(async () => calls.push("cancel")),
    activeAccount: vi.fn(async () => ({ id: "a", name: "Ali" })),
    dizSession: vi.fn(async () => null),
    stopDiz: vi.fn(async () => calls.push("stopDiz")),
    reconnectDiz: vi.fn(async () => calls.push("reconnectDiz")),
    memoryFits: vi.fn(async () => true),
    worldOpen: vi.fn(async () => false),
    leaveForGame: vi.fn(async () => calls.push("leave")),
    bringForward: vi.fn(async () => calls.push("forward")),
    window: {
      isVisible: async () => true,
      isMinimized: async () => false,
      minimize: vi.fn(async () => calls.push("minimize")),
      hide: vi.fn(async () => calls.push("hide")),
    },
    onGameStart: () => "keep",
    settings: () => ({ concurrentDownloads: 16, verifyFiles: false }),
    channel: (handler) => new Channel<LaunchEventView>(handler),
    sound: vi.fn(),
    duty: vi.fn(),
    notice: vi.fn(),
    sleep: async () => {},
    now: () => 1_000,
    ...overrides,
  };
  const controller = createPlayController(deps);
  const send = (run: number, event: LaunchEventView) => {
    const channel = channels[run - 1];
    const next = index.get(channel) ?? 0;
    index.set(channel, next + 1);
    channel.receive({ index: next, message: event });
  };
  const reset = () => {
    index = new Map();
  };
  return { controller, deps, send, answers, calls, reset, state: () => controller.store.getState() };
}

const settle = () => new Promise((resolve) => setTimeout(resolve, 0));

describe("play controller", () => {
  it("starts one run for two quick presses and follows it to the game's window", async () => {
    const { controller, deps, send, state } = setup();
    const [first, second] = await Promise.all([controller.press("survival"), controller.press("survival")]);
    expect(first).toEqual({ kind: "started", run: 1 });
    expect(second).toEqual({ kind: "ignored" });
    expect(deps.launch).toHaveBeenCalledTimes(1);
    expect(await controller.press("survival")).toEqual({ kind: "ignored" });
    expect(deps.sound).toHaveBeenCalledWith("play");

    send(1, { type: "progress", stage: "assets", percent: 40, doneFiles: 4, totalFiles: 10, bytesPerSec: 100, etaSecs: null });
    expect(state().phase).toMatchObject({ kind: "working", stage: "assets", percent: 40 });
    send(1, { type: "launching" });
    send(1, { type: "started", pid: 7, game: 3, firstStart: false, account: { id: "a", name: "Ali" } });
    expect(deps.duty).toHaveBeenLastCalledWith("game-opening", true);
    send(1, { type: "windowShown" });
    expect(state()).toMatchObject({ progress: 0, phase: { kind: "running", shown: true } });
    expect(deps.duty).toHaveBeenLastCalledWith("game-opening", false);
    expect(deps.sound).toHaveBeenCalledWith("success");

    // cancel does nothing once the game's window is on screen
    await controller.cancel();
    expect(deps.cancelLaunch).not.toHaveBeenCalled();

    send(1, { type: "exited", code: 0, runtimeSecs: 30 });
    expect(state()).toMatchObject({ games: [], phase: { kind: "idle" } });
    expect(deps.bringForward).toHaveBeenCalled();
  });

  it("asks before playing again with the same account, and names a memory shortage", async () => {
    const { controller, send, deps } = setup();
    await controller.press("survival");
    send(1, { type: "started", pid: 1, game: 1, firstStart: false, account: { id: "a", name: "Ali" } });
    send(1, { type: "windowShown" });
    vi.mocked(deps.memoryFits).mockRejectedValueOnce(new Error("unknown"));
    expect(await controller.press("survival")).toEqual({ kind: "switch", reason: "again", memoryShort: false });
    vi.mocked(deps.activeAccount).mockResolvedValue({ id: "b", name: "Ece" });
    vi.mocked(deps.memoryFits).mockResolvedValueOnce(false);
    expect(await controller.press("creative")).toEqual({ kind: "switch", reason: "memory", memoryShort: true });
    vi.mocked(deps.worldOpen).mockResolvedValueOnce(true);
    expect(await controller.press("creative", { world: "Dünya" })).toEqual({ kind: "worldOpen" });
    expect(await controller.press("creative")).toEqual({ kind: "started", run: 2 });
  });

  it("shows only a toast when another account's launch fails beside a running game", async () => {
    const { controller, send, deps, state, answers } = setup();
    await controller.press("survival");
    send(1, { type: "started", pid: 1, game: 1, firstStart: false, account: { id: "a", name: "Ali" } });
    send(1, { type: "windowShown" });
    vi.mocked(deps.activeAccount).mockResolvedValue({ id: "b", name: "Ece" });
    await controller.press("creative");
    // the player makes Ali active again while Ece's run prepares
    controller.store.setState({ selected: { id: "a", name: "Ali" } });
    send(2, { type: "error", code: "KC-YOK", message: "Oturum yok", details: "" });
    answers[1]({ status: "error", error: { code: "KC-YOK", message: "Oturum yok", details: "" } });
    await settle();
    expect(deps.notice).toHaveBeenCalledWith({ kind: "failed", code: "KC-YOK", message: "Oturum yok", details: "" });
    expect(state().phase).toMatchObject({ kind: "running" });
    expect(state().games).toHaveLength(1);
    expect(deps.sound).toHaveBeenCalledTimes(4);
  });

  it("enters the error phase once when the event and the answer both report the failure", async () => {
    const { controller, send, deps, state, answers } = setup();
    await controller.press("survival");
    send(1, { type: "error", code: "DISK-DOLU", message: "Disk dolu", details: "" });
    answers[0]({ status: "error", error: { code: "DISK-DOLU", message: "Disk dolu", details: "" } });
    await settle();
    expect(state().phase).toEqual({ kind: "error", code: "DISK-DOLU", message: "Disk dolu", details: "" });
    expect(vi.mocked(deps.sound).mock.calls.filter(([name]) => name === "error")).toHaveLength(1);
    controller.resetError();
    expect(state().phase).toEqual({ kind: "idle" });
  });

  it("cancels a run being prepared and lets the next start wait for its end", async () => {
    let timeOut = () => {};
    const { controller, send, deps, state } = setup({
      sleep: (ms) => (ms === 5_000 ? new Promise<void>((resolve) => (timeOut = resolve)) : Promise.resolve()),
    });
    await controller.press("survival");
    await controller.cancel();
    expect(deps.cancelLaunch).toHaveBeenCalledTimes(1);
    expect(state()).toMatchObject({ progress: 0, phase: { kind: "idle" } });
    const next = controller.press("survival");
    await settle();
    expect(deps.launch).toHaveBeenCalledTimes(1);
    send(1, { type: "cancelled" });
    expect(await next).toEqual({ kind: "started", run: 2 });

    // a run that never reports its end holds the next start back at most five seconds
    await controller.cancel();
    const third = controller.press("survival");
    await settle();
    expect(deps.launch).toHaveBeenCalledTimes(2);
    timeOut();
    expect(await third).toEqual({ kind: "started", run: 3 });
  });

  it("sends a player without an account to add one", async () => {
    const { controller, deps } = setup({ activeAccount: async () => null });
    expect(await controller.press("survival")).toEqual({ kind: "needAccount" });
    expect(deps.launch).not.toHaveBeenCalled();
  });

  it.each([
    ["keep", false, false, []],
    ["close", false, false, ["leave"]],
    ["close", true, false, ["hide"]],
    ["close", true, true, []],
    ["minimize", false, false, ["minimize"]],
    ["hide", false, false, ["hide"]],
  ] as const)("on game start %s (leave fails: %s, minimised: %s) does %j", async (choice, leaveFails, minimized, expected) => {
    const { controller, send, calls } = setup({
      onGameStart: () => choice,
      leaveForGame: async () => {
        if (leaveFails) throw new Error("stay");
        calls.push("leave");
      },
      window: {
        isVisible: async () => true,
        isMinimized: async () => minimized,
        minimize: async () => calls.push("minimize"),
        hide: async () => calls.push("hide"),
      },
    });
    await controller.press("survival");
    send(1, { type: "started", pid: 1, game: 1, firstStart: true, account: { id: "a", name: "Ali" } });
    send(1, { type: "windowShown" });
    await settle();
    expect(calls).toEqual(expected);
  });

  it("queues crash reports behind the one shown", async () => {
    const { controller, send, state } = setup();
    await controller.press("survival");
    const crash = { title: "Çöktü", hint: "", actions: [], mods: [], logFile: null, crashReport: null, kind: "unknown" };
    send(1, { type: "crashed", ...crash });
    send(1, { type: "crashed", ...crash, title: "Yine" });
    expect(state().crash?.title).toBe("Çöktü");
    controller.dismissCrash();
    expect(state().crash?.title).toBe("Yine");
    controller.dismissCrash();
    expect(state().crash).toBeNull();
  });

  it("follows games an earlier start left running until they exit", async () => {
    const { controller, state } = setup();
    controller.adopt([{ game: 9, instanceId: "survival", sinceMs: 500, account: null }]);
    controller.adopt([{ game: 9, instanceId: "survival", sinceMs: 500, account: null }]);
    expect(state().games).toHaveLength(1);
    expect(state().phase).toEqual({ kind: "running", since: 500, shown: true, firstStart: false });
    // a game of an older launcher counts as every account's: Play asks first
    expect(await controller.press("survival")).toMatchObject({ kind: "switch", reason: "again" });
    controller.adoptedExited(9);
    expect(state()).toMatchObject({ games: [], phase: { kind: "idle" } });
  });
  it.each([
    ["DUNYA-ACIK", false],
    ["MSA-XBOX", false],
    ["KC-YOK", false],
    ["HESAP-YOK", false],
    ["DISK-DOLU", false],
    ["OYUN-ACIK", false],
    ["TASI-SURUYOR", false],
    ["IPTAL", false],
    ["INDIRME-HATA", true],
    ["JAVA-BOZUK", true],
  ] as const)("a launch failing with %s enters the error phase; kept for the troubleshooter: %s", async (code, kept) => {
    const { controller, send, deps, state } = setup();
    await controller.press("survival");
    send(1, { type: "progress", stage: "libraries", percent: 12, doneFiles: 1, totalFiles: 9, bytesPerSec: 10, etaSecs: 3 });
    send(1, { type: "error", code, message: "Olmadı. Tekrar dene.", details: "ayrıntı" });
    expect(state()).toMatchObject({ progress: 0, phase: { kind: "error", code, message: "Olmadı. Tekrar dene.", details: "ayrıntı" } });
    expect(deps.sound).toHaveBeenLastCalledWith("error");
    expect(deps.notice).toHaveBeenCalledWith(expect.objectContaining({ kind: "longOperation", outcome: "failed" }));
    expect(state().failure).toEqual(
      kept ? { instanceId: "survival", code, message: "Olmadı. Tekrar dene.", details: "ayrıntı", at: 1_000 } : null,
    );
    controller.resetError();
    expect(state().phase).toEqual({ kind: "idle" });
  });

  it("plays the last play again once an account has been signed in", async () => {
    const { controller, send, deps } = setup();
    await controller.press("survival", { autoJoin: false });
    send(1, { type: "error", code: "MSA-SURESI", message: "Oturum kapandı", details: "" });
    // nothing waits until the player takes the sign-in action
    expect(await controller.accountReady()).toBeNull();
    controller.waitForAccount();
    expect(await controller.accountReady()).toEqual({ kind: "started", run: 2 });
    expect(vi.mocked(deps.launch).mock.calls[1].slice(0, 2)).toEqual(["survival", false]);
    // it starts once, not at every later sign-in
    expect(await controller.accountReady()).toBeNull();
  });

  it("keeps a play without an account until one has been added", async () => {
    let account: { id: string; name: string } | null = null;
    const { controller, deps } = setup({ activeAccount: async () => account });
    expect(await controller.press("creative", { world: "Dünya" })).toEqual({ kind: "needAccount" });
    expect(controller.waitingForAccount()).toEqual({ instanceId: "creative", options: { world: "Dünya" } });
    account = { id: "new", name: "Yeni" };
    expect(await controller.accountReady()).toEqual({ kind: "started", run: 1 });
    expect(vi.mocked(deps.launch).mock.calls[0][0]).toBe("creative");
  });

  it("tells of a crash on exit only for the game that crashed", async () => {
    const { controller, send, deps, state } = setup();
    await controller.press("survival");
    send(1, { type: "started", pid: 1, game: 1, firstStart: false, account: { id: "a", name: "Ali" } });
    send(1, { type: "windowShown" });
    vi.mocked(deps.activeAccount).mockResolvedValue({ id: "b", name: "Ece" });
    await controller.press("creative");
    send(2, { type: "started", pid: 2, game: 2, firstStart: false, account: { id: "b", name: "Ece" } });
    send(2, { type: "windowShown" });
    vi.mocked(deps.activeAccount).mockResolvedValue({ id: "c", name: "Can" });
    await controller.press("modded");
    send(3, { type: "started", pid: 3, game: 3, firstStart: false, account: { id: "c", name: "Can" } });
    send(3, { type: "windowShown" });

    const crash = { title: "Çöktü", hint: "", actions: [], mods: [], logFile: null, crashReport: null, kind: "unknown" };
    send(1, { type: "crashed", ...crash });
    expect(state().crash?.title).toBe("Çöktü");
    // the second game ends normally while the first one's crash report is on screen
    send(2, { type: "exited", code: 0, runtimeSecs: 60 });
    expect(deps.notice).not.toHaveBeenCalledWith(expect.objectContaining({ kind: "crashedBesideOthers" }));
    // the crashed game ends beside the third: a desktop notice names its instance
    send(1, { type: "exited", code: 1, runtimeSecs: 61 });
    expect(deps.notice).toHaveBeenCalledWith({ kind: "crashedBesideOthers", instanceId: "survival" });
    expect(deps.bringForward).not.toHaveBeenCalled();
    send(3, { type: "exited", code: 0, runtimeSecs: 62 });
    expect(vi.mocked(deps.notice).mock.calls.filter(([notice]) => notice.kind === "crashedBesideOthers")).toHaveLength(1);
    expect(deps.bringForward).toHaveBeenCalledTimes(1);
    expect(state()).toMatchObject({ games: [], phase: { kind: "idle" } });
  });

  it("hands the blocking events to the play bar with the run's instance and ends the preparation", async () => {
    const { controller, send, deps, state } = setup();
    await controller.press("modded");
    const check = { instanceId: "modded", minecraft: "1.21.4", loader: "fabric", issues: [], blocking: 1, checkedFiles: 3, repairable: true, hasMods: true };
    send(1, { type: "modsBlocked", ...check });
    expect(state()).toMatchObject({ progress: 0, phase: { kind: "idle" } });
    expect(deps.notice).toHaveBeenCalledWith({ kind: "event", event: { type: "modsBlocked", ...check }, instanceId: "modded" });
    await controller.press("modded");
    const prompt = { instanceId: "modded", instanceName: "Modlu", problem: "tooOld", have: 17, need: 21, forMods: false, fixable: true, automatic: false };
    send(2, { type: "javaMismatch", ...prompt });
    expect(deps.bringForward).toHaveBeenCalled();
    expect(deps.notice).toHaveBeenCalledWith({ kind: "event", event: { type: "javaMismatch", ...prompt }, instanceId: "modded" });
    expect(state().progress).toBe(0);
  });

  it("tells of the game's new screenshots once it ends, with the newest one to copy", async () => {
    const { controller, send, deps } = setup();
    await controller.press("survival");
    send(1, { type: "started", pid: 1, game: 1, firstStart: false, account: { id: "a", name: "Ali" } });
    send(1, { type: "windowShown" });
    send(1, { type: "newScreenshots", count: 2, recent: ["b.png", "a.png"] });
    send(1, { type: "newScreenshots", count: 1, recent: ["c.png"] });
    expect(deps.notice).not.toHaveBeenCalledWith(expect.objectContaining({ kind: "newScreenshots" }));
    send(1, { type: "exited", code: 0, runtimeSecs: 90 });
    expect(deps.notice).toHaveBeenCalledWith({ kind: "newScreenshots", count: 3, instanceId: "survival", newest: "c.png" });
  });

  it("asks when the account also runs as a local DIZ account, and reconnects a stopped session after the game", async () => {
    const { controller, send, deps, calls } = setup({ dizSession: vi.fn(async () => "diz-1") });
    expect(await controller.press("survival")).toEqual({ kind: "diz", dizId: "diz-1" });
    expect(deps.launch).not.toHaveBeenCalled();

    expect(await controller.press("survival", { diz: "stop" })).toEqual({ kind: "started", run: 1 });
    expect(calls).toEqual(["stopDiz"]);
    send(1, { type: "started", pid: 1, game: 1, firstStart: false, account: { id: "a", name: "Ali" } });
    send(1, { type: "windowShown" });
    send(1, { type: "exited", code: 0, runtimeSecs: 5 });
    await settle();
    expect(calls.filter((call) => call === "reconnectDiz")).toHaveLength(1);

    // playing beside the session leaves it alone
    expect(await controller.press("survival", { diz: "continue" })).toEqual({ kind: "started", run: 2 });
    expect(calls.filter((call) => call === "stopDiz")).toHaveLength(1);
  });

  it("reconnects a stopped DIZ session at once when the run fails before a game, and goes on when the check fails", async () => {
    const { controller, send, calls } = setup({ dizSession: vi.fn(async () => "diz-1") });
    await controller.press("survival", { diz: "stop" });
    send(1, { type: "error", code: "INDIRME", message: "Olmadı", details: "" });
    await settle();
    expect(calls).toEqual(["stopDiz", "reconnectDiz"]);

    const unknown = setup({ dizSession: vi.fn(async () => Promise.reject(new Error("DIZ okunamadı"))) });
    expect(await unknown.controller.press("survival")).toEqual({ kind: "started", run: 1 });
  });
});

// The play controller: one store for the whole page that starts games, follows their launch
// events and keeps the list of running games.
import { createStore } from "zustand/vanilla";
import type { Channel, Result } from "../bridge/core";
import type { AdoptedGameView, CrashView, GameAccount, LaunchEventView, LaunchSettings } from "../backend/types";
import { playErrorAction } from "./errors";

export type Phase =
  | { kind: "idle" }
  | { kind: "working"; stage: string; percent: number; doneFiles: number; totalFiles: number; bytesPerSec: number }
  | { kind: "launching" }
  | { kind: "running"; since: number; shown: boolean; firstStart: boolean }
  | { kind: "error"; code: string; message: string; details: unknown };

export type RunningGame = {
  run: number;
  game: number;
  instanceId: string;
  account: GameAccount | null;
  startedAt: number;
  shown: boolean;
  firstStart: boolean;
};

export type PlayState = {
  instanceId: string | null;
  phase: Phase;
  games: RunningGame[];
  /** The run being prepared; 0 when none. */
  progress: number;
  /** The run the play bar shows. */
  followed: number;
  selected: GameAccount | null;
  offline: boolean;
  crash: CrashView | null;
  crashQueue: CrashView[];
  packNotes: Extract<LaunchEventView, { type: "packUpdated" }>[];
  newShots: number;
  /** The last failed Play the troubleshooter is offered for. */
  failure: PlayFailure | null;
};

export type PlayFailure = { instanceId: string; code: string; message: string; details: unknown; at: number };

/** What the screens are told to show; the play bar turns each into a toast or a dialog. */
export type PlayNotice =
  | { kind: "offline" }
  | { kind: "longOperation"; outcome: "installed" | "blocked" | "failed"; startedAt: number; message?: string }
  | { kind: "failed"; code: string; message: string; details: unknown }
  | { kind: "newScreenshots"; count: number; instanceId: string; newest: string | null }
  | { kind: "screenshotNotCopied" }
  | { kind: "worldOpen" }
  | { kind: "crashedBesideOthers"; instanceId: string }
  | { kind: "event"; event: LaunchEventView; instanceId: string };

export type PlayDecision =
  | { kind: "started"; run: number }
  | { kind: "ignored" }
  | { kind: "switch"; reason: "preparing" | "again" | "memory"; memoryShort: boolean }
  | { kind: "worldOpen" }
  | { kind: "needAccount" }
  | { kind: "diz"; dizId: string };

export type PlaySound = "play" | "success" | "error";

export type PlayDeps = {
  launch(instanceId: string, autoJoin: boolean, settings: LaunchSettings, channel: Channel<LaunchEventView>): Promise<Result<null>>;
  cancelLaunch(): Promise<unknown>;
  activeAccount(): Promise<GameAccount | null>;
  /** The local DIZ account running under the same name as the account, if any. */
  dizSession(account: GameAccount): Promise<string | null>;
  stopDiz(dizId: string): Promise<unknown>;
  reconnectDiz(dizId: string): Promise<unknown>;
  memoryFits(instanceId: string): Promise<boolean>;
  worldOpen(instanceId: string, world: string): Promise<boolean>;
  leaveForGame(): Promise<unknown>;
  bringForward(): Promise<unknown>;
  window: {
    isVisible(): Promise<boolean>;
    isMinimized(): Promise<boolean>;
    minimize(): Promise<unknown>;
    hide(): Promise<unknown>;
  };
  onGameStart(): string;
  settings(): LaunchSettings;
  channel(handler: (event: LaunchEventView) => void): Channel<LaunchEventView>;
  sound(name: PlaySound): void;
  duty(name: string, on: boolean): void;
  notice(notice: PlayNotice): void;
  sleep(ms: number): Promise<void>;
  now(): number;
};

export const CANCEL_WAIT_MS = 5_000;
export const SETTLE_BEFORE_HIDING_MS = 450;

const INITIAL: PlayState = {
  instanceId: null,
  phase: { kind: "idle" },
  games: [],
  progress: 0,
  followed: 0,
  selected: null,
  offline: false,
  crash: null,
  crashQueue: [],
  packNotes: [],
  newShots: 0,
  failure: null,
};

function sameAccount(a: GameAccount | null, b: GameAccount | null): boolean {
  // a game without a known account counts as every account's
  return a === null || b === null || a.id === b.id;
}

/** `diz`: what the player chose when the account also runs as a local DIZ account. */
export type PlayOptions = { autoJoin?: boolean; world?: string; settings?: Partial<LaunchSettings>; diz?: "stop" | "continue" };

export const DIZ_RECONNECT_MS = 20_000;

export function createPlayController(deps: PlayDeps) {
  const store = createStore<PlayState>(() => ({ ...INITIAL }));
  let runCounter = 0;
  let deciding = false;
  let leftForGame = false;
  const runAccounts = new Map<number, GameAccount | null>();
  const runStarts = new Map<number, number>();
  const finished = new Map<number, () => void>();
  const finishedRuns = new Set<number>();
  let pendingExit: Promise<void> | null = null;
  const runInstances = new Map<number, string>();
  const crashedRuns = new Set<number>();
  /** The play that waits for an account to be signed in or added. */
  let waiting: { instanceId: string; options: PlayOptions } | null = null;
  let lastPlay: { instanceId: string; options: PlayOptions } | null = null;
  let newestShot: string | null = null;
  const runsStarted = new Set<number>();
  const dizAfterRun = new Map<number, () => void>();
  function runOver(run: number): void {
    dizAfterRun.get(run)?.();
    dizAfterRun.delete(run);
  }

  const get = store.getState;
  const set = store.setState;

  function markFinished(run: number): void {
    finishedRuns.add(run);
    finished.get(run)?.();
    finished.delete(run);
  }

  function waitForEnd(run: number): Promise<void> {
    if (finishedRuns.has(run)) return Promise.resolve();
    return new Promise((resolve) => {
      const done = () => resolve();
      finished.set(run, done);
      void deps.sleep(CANCEL_WAIT_MS).then(done);
    });
  }

  function updateOpeningDuty(): void {
    deps.duty("game-opening", get().games.some((game) => !game.shown));
  }

  function idlePhase(): Phase {
    const shown = get().games.find((game) => game.shown);
    return shown ? { kind: "running", since: shown.startedAt, shown: true, firstStart: shown.firstStart } : { kind: "idle" };
  }

  function endPreparation(run: number): void {
    if (get().progress !== run) return;
    set({ progress: 0, phase: get().phase.kind === "error" ? get().phase : idlePhase() });
    updateOpeningDuty();
  }

  async function applyOnGameStart(run: number): Promise<void> {
    const choice = deps.onGameStart();
    if (choice === "keep") return;
    try {
      const [visible, minimized] = await Promise.all([deps.window.isVisible(), deps.window.isMinimized()]);
      if (visible && !minimized) await deps.sleep(SETTLE_BEFORE_HIDING_MS);
    } catch {
      // the window's state is unknown: go on without the pause
    }
    if (choice === "close" && get().games.some((game) => game.run === run && game.shown)) {
      try {
        await deps.leaveForGame();
        leftForGame = true;
        return;
      } catch {
        // the launcher could not leave; it gets out of the way as below
      }
    }
    try {
      if (choice === "minimize") await deps.window.minimize();
      else if (!(await deps.window.isMinimized())) await deps.window.hide();
    } catch {
      // nothing more to do
    }
  }

  function handle(run: number, event: LaunchEventView): void {
    const state = get();
    const preparing = state.progress === run;
    switch (event.type) {
      case "progress":
        if (preparing) {
          set({
            phase: {
              kind: "working",
              stage: event.stage,
              percent: event.percent,
              doneFiles: event.doneFiles,
              totalFiles: event.totalFiles,
              bytesPerSec: event.bytesPerSec,
            },
          });
        }
        break;
      case "offline":
        set({ offline: true });
        deps.notice({ kind: "offline" });
        break;
      case "launching":
        if (preparing) set({ phase: { kind: "launching" } });
        deps.notice({ kind: "longOperation", outcome: "installed", startedAt: runStarts.get(run) ?? deps.now() });
        break;
      case "started":
        runsStarted.add(run);
        set({
          games: [
            ...state.games,
            {
              run,
              game: event.game,
              instanceId: state.instanceId ?? "",
              account: event.account,
              startedAt: deps.now(),
              shown: false,
              firstStart: event.firstStart,
            },
          ],
        });
        updateOpeningDuty();
        break;
      case "windowShown": {
        const games = state.games.map((game) => (game.run === run ? { ...game, shown: true } : game));
        const game = games.find((entry) => entry.run === run);
        set({ games });
        if (preparing) {
          set({
            progress: 0,
            phase: { kind: "running", since: deps.now(), shown: true, firstStart: game?.firstStart ?? false },
          });
        }
        deps.sound("success");
        updateOpeningDuty();
        void applyOnGameStart(run);
        break;
      }
      case "crashed": {
        crashedRuns.add(run);
        const { type: _type, ...crash } = event;
        if (state.crash === null) set({ crash });
        else set({ crashQueue: [...state.crashQueue, crash] });
        break;
      }
      case "modsBlocked":
        endPreparation(run);
        deps.sound("error");
        deps.notice({ kind: "longOperation", outcome: "blocked", startedAt: runStarts.get(run) ?? deps.now() });
        deps.notice({ kind: "event", event, instanceId: runInstances.get(run) ?? "" });
        break;
      case "keyClash":
      case "javaMismatch":
        endPreparation(run);
        void deps.bringForward().catch(() => {});
        deps.notice({ kind: "event", event, instanceId: runInstances.get(run) ?? "" });
        break;
      case "newScreenshots":
        set({ newShots: state.newShots + event.count });
        if (event.recent.length > 0) newestShot = event.recent[0];
        break;
      case "screenshotNotCopied":
        deps.notice({ kind: "screenshotNotCopied" });
        break;
      case "exited": {
        // only a crash of this game counts; another game's report may be on screen
        const crashed = crashedRuns.delete(run);
        set({ games: state.games.filter((game) => game.run !== run) });
        endPreparation(run);
        if (get().phase.kind === "running" && get().games.length === 0) set({ phase: { kind: "idle" } });
        markFinished(run);
        runOver(run);
        if (get().newShots > 0) {
          deps.notice({ kind: "newScreenshots", count: get().newShots, instanceId: runInstances.get(run) ?? "", newest: newestShot });
          newestShot = null;
          set({ newShots: 0 });
        }
        if (!leftForGame) {
          if (!get().games.some((game) => game.shown)) void deps.bringForward().catch(() => {});
          else if (crashed) deps.notice({ kind: "crashedBesideOthers", instanceId: runInstances.get(run) ?? "" });
        }
        updateOpeningDuty();
        break;
      }
      case "error":
        fail(run, { code: event.code, message: event.message, details: event.details });
        break;
      case "cancelled":
        if (!runsStarted.has(run)) runOver(run);
        endPreparation(run);
        if (get().phase.kind !== "error") set({ phase: idlePhase() });
        markFinished(run);
        break;
      case "packUpdated":
        set({ packNotes: [...state.packNotes, event] });
        deps.notice({ kind: "event", event, instanceId: runInstances.get(run) ?? "" });
        break;
      default:
        deps.notice({ kind: "event", event, instanceId: runInstances.get(run) ?? "" });
        break;
    }
  }

  const failedRuns = new Set<number>();

  function fail(run: number, error: { code: string; message: string; details: unknown }): void {
    if (failedRuns.has(run)) return;
    failedRuns.add(run);
    if (!runsStarted.has(run)) runOver(run);
    markFinished(run);
    deps.sound("error");
    deps.notice({ kind: "longOperation", outcome: "failed", startedAt: runStarts.get(run) ?? deps.now(), message: error.message });
    const state = get();
    const runAccount = runAccounts.get(run) ?? null;
    const othersRunning = state.games.some((game) => game.run !== run);
    const notActive = runAccount !== null && state.selected !== null && runAccount.id !== state.selected.id;
    if (othersRunning && notActive) {
      // another account's game is running: say so without touching its state
      deps.notice({ kind: "failed", ...error });
      endPreparation(run);
      return;
    }
    if (state.progress === run || state.progress === 0) {
      const failure =
        playErrorAction(error.code) === "troubleshoot"
          ? { instanceId: runInstances.get(run) ?? "", ...error, at: deps.now() }
          : state.failure;
      set({ progress: 0, phase: { kind: "error", ...error }, failure });
      updateOpeningDuty();
    }
  }

  async function start(instanceId: string, options: PlayOptions, account: GameAccount | null): Promise<number> {
    if (pendingExit) {
      await pendingExit;
      pendingExit = null;
    }
    const run = ++runCounter;
    leftForGame = false;
    runAccounts.set(run, account);
    runStarts.set(run, deps.now());
    runInstances.set(run, instanceId);
    lastPlay = { instanceId, options };
    set({
      instanceId,
      progress: run,
      followed: run,
      selected: account,
      phase: { kind: "working", stage: "metadata", percent: 0, doneFiles: 0, totalFiles: 0, bytesPerSec: 0 },
    });
    deps.sound("play");
    const channel = deps.channel((event) => handle(run, event));
    const settings = { ...deps.settings(), ...options.settings };
    void deps
      .launch(instanceId, options.autoJoin ?? true, settings, channel)
      .then((result) => {
        if (result.status === "error") fail(run, result.error);
      })
      .catch((error: unknown) => {
        fail(run, { code: "ipc", message: error instanceof Error ? error.message : String(error), details: null });
      });
    return run;
  }

  /** What pressing Play for an instance does; dialogs are the caller's, by the decision. */
  async function press(instanceId: string, options: PlayOptions = {}): Promise<PlayDecision> {
    if (deciding) return { kind: "ignored" };
    deciding = true;
    try {
      let account: GameAccount | null = null;
      try {
        account = await deps.activeAccount();
      } catch {
        account = null;
      }
      const state = get();
      if (state.progress !== 0) {
        const preparingAccount = runAccounts.get(state.progress) ?? null;
        if (state.instanceId === instanceId && sameAccount(preparingAccount, account)) return { kind: "ignored" };
        return { kind: "switch", reason: "preparing", memoryShort: false };
      }
      const again = state.games.some((game) => game.shown && sameAccount(game.account, account));
      if (again || state.games.length > 0) {
        if (options.world !== undefined) {
          const open = await deps.worldOpen(instanceId, options.world).catch(() => false);
          if (open) {
            deps.notice({ kind: "worldOpen" });
            return { kind: "worldOpen" };
          }
        }
        const fits = await deps.memoryFits(instanceId).catch(() => true);
        if (again) return { kind: "switch", reason: "again", memoryShort: !fits };
        if (!fits) return { kind: "switch", reason: "memory", memoryShort: true };
      } else if (account === null) {
        waiting = { instanceId, options };
        return { kind: "needAccount" };
      } else if (options.diz === undefined) {
        const dizId = await deps.dizSession(account).catch(() => null);
        if (dizId !== null) return { kind: "diz", dizId };
      } else if (options.diz === "stop") {
        const dizId = await deps.dizSession(account).catch(() => null);
        if (dizId !== null) {
          await deps.stopDiz(dizId).catch(() => {});
          return { kind: "started", run: await startWithDizStopped(instanceId, options, account, dizId) };
        }
      }
      return { kind: "started", run: await start(instanceId, options, account) };
    } finally {
      deciding = false;
    }
  }

  /** Starts with the account's DIZ session stopped; it reconnects once that run is over. */
  async function startWithDizStopped(instanceId: string, options: PlayOptions, account: GameAccount, dizId: string): Promise<number> {
    let reconnected = false;
    const reconnect = () => {
      if (reconnected) return;
      reconnected = true;
      void deps.reconnectDiz(dizId).catch(() => {});
    };
    let run: number;
    try {
      run = await start(instanceId, options, account);
    } catch (error) {
      reconnect();
      throw error;
    }
    dizAfterRun.set(run, reconnect);
    // should the run neither prepare nor start a game, the session does not stay stopped
    void deps.sleep(DIZ_RECONNECT_MS).then(() => {
      if (!runsStarted.has(run) && get().progress !== run) reconnect();
    });
    return run;
  }

  /** Stops the run being prepared; nothing once its game's window is on screen. */
  async function cancel(): Promise<void> {
    const run = get().progress;
    if (run === 0) return;
    if (get().games.some((game) => game.run === run && game.shown)) return;
    set({ games: get().games.filter((game) => game.run !== run) });
    pendingExit = waitForEnd(run);
    endPreparation(run);
    set({ phase: idlePhase() });
    await deps.cancelLaunch().catch(() => {});
  }

  /** Games an earlier start left running: shown from the first paint, followed when nothing else runs. */
  function adopt(games: AdoptedGameView[]): void {
    const known = new Set(get().games.map((game) => game.game));
    const added = games
      .filter((game) => !known.has(game.game))
      .map((game) => ({
        run: 0,
        game: game.game,
        instanceId: game.instanceId,
        account: game.account,
        startedAt: game.sinceMs,
        shown: true,
        firstStart: false,
      }));
    if (added.length === 0) return;
    set({ games: [...get().games, ...added] });
    if (get().phase.kind === "idle" && get().progress === 0) set({ phase: idlePhase(), instanceId: added[0].instanceId });
  }

  function adoptedExited(game: number): void {
    set({ games: get().games.filter((entry) => !(entry.run === 0 && entry.game === game)) });
    if (get().phase.kind === "running" && get().progress === 0) set({ phase: idlePhase() });
  }

  function dismissCrash(): void {
    const [next, ...rest] = get().crashQueue;
    set({ crash: next ?? null, crashQueue: rest });
  }

  /** Keeps a play, by default the last one, to start again once an account has been signed in or added. */
  function waitForAccount(instanceId?: string, options: PlayOptions = {}): void {
    waiting = instanceId !== undefined ? { instanceId, options } : lastPlay;
  }

  /** An account was just signed in or added: the play that waited for it starts. */
  async function accountReady(): Promise<PlayDecision | null> {
    const next = waiting;
    if (next === null) return null;
    waiting = null;
    return press(next.instanceId, next.options);
  }

  function resetError(): void {
    if (get().phase.kind === "error") set({ phase: idlePhase() });
  }

  return {
    store,
    press,
    adopt,
    adoptedExited,
    start: (id: string, options: PlayOptions = {}) => start(id, options, get().selected),
    cancel,
    dismissCrash,
    resetError,
    waitForAccount,
    accountReady,
    waitingForAccount: () => waiting,
  };
}

export type PlayController = ReturnType<typeof createPlayController>;

// The page's one play controller, wired to the backend, the preferences and the window.
import { toast } from "sonner";
import { Channel, isInShell, invoke } from "../bridge/core";
import { appWindow, emit } from "../bridge/shell";
import { backend, notifications } from "../backend";
import { createDuties } from "../backend/duties";
import { events } from "../backend/events";
import {
  createLongOperationNotices,
  createTaskbarSender,
  LAUNCH_ERROR_MARK_MS,
  taskbarState,
} from "../backend/notifications";
import { windowAway } from "../startup/presence";
import type { LaunchEventView } from "../backend/types";
import { i18n } from "../i18n";
import { usePrefs } from "../prefs/store";
import { createPlayController, type PlayNotice } from "./controller";
import { playErrorAction, withoutRetry } from "./errors";
import { createSounds } from "./sounds";
import { openAccountCentre, openPlayDialog, whenAccountReady } from "./surfaces";
import type { JavaPromptView, ModCheckView } from "../generated/bindings";

export const sounds = createSounds(() => usePrefs.getState());

/** Named page duties; the backend is told whether any is on. */
export const duties = createDuties(isInShell() ? (event, payload) => emit(event, payload) : async () => {});

const browserWindow = {
  isVisible: async () => document.visibilityState === "visible",
  isMinimized: async () => false,
  minimize: async () => {},
  hide: async () => {},
};

const longOperationEnded = createLongOperationNotices({
  now: () => Date.now(),
  away: windowAway,
  allowed: () => usePrefs.getState().desktopNotifications,
  notify: (title, body) => void notifications.notify(title, { body }),
  requestAttention: () => (isInShell() ? appWindow.requestUserAttention() : Promise.resolve()),
});

function showNotice(notice: PlayNotice): void {
  const t = i18n.t.bind(i18n);
  switch (notice.kind) {
    case "offline":
      toast(t("play.offline"));
      break;
    case "longOperation": {
      const title =
        notice.outcome === "installed"
          ? t("play.installed")
          : notice.outcome === "blocked"
            ? t("play.events.modsBlocked")
            : (notice.message ?? "");
      longOperationEnded(notice.startedAt, title);
      break;
    }
    case "failed":
      toast.error(notice.message);
      break;
    case "newScreenshots":
      toast(t("play.newShots", { count: notice.count }), {
        duration: 9_000,
        action: notice.instanceId
          ? { label: t("playAcct.show"), onClick: () => go(`/library/${encodeURIComponent(notice.instanceId)}?tab=screenshots`) }
          : undefined,
        cancel:
          notice.instanceId && notice.newest
            ? {
                label: t("playAcct.copy"),
                onClick: () =>
                  void backend.library
                    .copyScreenshot(notice.instanceId, notice.newest!)
                    .catch(() => toast.error(t("play.events.screenshotNotCopied"))),
              }
            : undefined,
      });
      break;
    case "screenshotNotCopied":
      toast.error(t("play.events.screenshotNotCopied"), { duration: 10_000 });
      break;
    case "worldOpen":
      toast(t("play.worldOpen"));
      break;
    case "crashedBesideOthers":
      void notifications.notify(t("play.events.exited"), { onClick: () => void backend.bringForward().catch(() => {}) });
      break;
    case "event":
      showEvent(notice.event, notice.instanceId);
      break;
  }
}

function go(path: string): void {
  window.location.hash = `#${path}`;
}

/** A launch event the play bar tells the player about, as a dialog or a toast. */
function showEvent(event: LaunchEventView, instanceId: string): void {
  const t = i18n.t.bind(i18n);
  const details = (tab: string) => ({
    label: t("playAcct.details"),
    onClick: () => go(`/library/${encodeURIComponent(instanceId)}?tab=${tab}`),
  });
  switch (event.type) {
    case "modsBlocked":
      openPlayDialog({ kind: "troubleshooter", instanceId, focus: { kind: "modsBlocked", check: event as unknown as ModCheckView } });
      break;
    case "keyClash":
      openPlayDialog({ kind: "troubleshooter", instanceId, focus: { kind: "keyClash", check: event as unknown as ModCheckView } });
      break;
    case "javaMismatch":
      openPlayDialog({ kind: "java", instanceId, prompt: event as unknown as JavaPromptView });
      break;
    case "modsWarning":
      toast(t("play.events.modsWarning"), { action: details("mods") });
      break;
    case "packUpdated":
      toast(t("play.events.packUpdated", { version: event.version }), {
        duration: 8_000,
        action: event.changelog ? details("overview") : undefined,
      });
      break;
    case "modsNotice":
    case "modsAutoFixed":
      toast(t(`play.events.${event.type}`), { duration: 9_000, action: details("mods") });
      break;
    case "packVersionDropped":
      toast(t("play.events.packVersionDropped"), {
        duration: 10_000,
        description: event.recommended ? t("playAcct.recommended", { version: event.recommended }) : undefined,
      });
      break;
    case "worldFromTitle":
      toast.info(t("play.events.worldFromTitle"), { description: event.mods.join(", ") });
      break;
    default:
      toast(t(`play.events.${event.type}`, { defaultValue: "" }) || event.type);
      break;
  }
}

export const play = createPlayController({
  launch: (instanceId, autoJoin, settings, channel) => backend.launch(instanceId, autoJoin, settings, channel),
  cancelLaunch: () => backend.cancelLaunch(),
  activeAccount: async () => {
    const account = (await backend.accounts()).find((entry) => entry.active);
    return account ? { id: account.id, name: account.username } : null;
  },
  dizSession: async (account) => {
    const wanted = account.name.toLocaleLowerCase("tr-TR");
    const running = (await backend.dizAccounts()).find(
      (entry) => entry.running && entry.nickname.toLocaleLowerCase("tr-TR") === wanted,
    );
    return running?.id ?? null;
  },
  stopDiz: (dizId) => backend.dizDisconnect(dizId),
  reconnectDiz: (dizId) => backend.dizConnect(dizId),
  memoryFits: (instanceId) => backend.memoryFits(instanceId),
  worldOpen: (instanceId, world) => backend.worldOpen(instanceId, world),
  leaveForGame: () => backend.leaveForGame(),
  bringForward: () => backend.bringForward(),
  window: isInShell() ? appWindow : browserWindow,
  onGameStart: () => usePrefs.getState().onGameStart,
  settings: () => {
    const prefs = usePrefs.getState();
    return {
      concurrentDownloads: prefs.concurrentDownloads,
      verifyFiles: prefs.verifyOnLaunch,
      copyScreenshots: prefs.copyScreenshots,
      overlay: prefs.inGameOverlay,
      emoji: prefs.chatEmoji,
      tweaks: { dialogFocus: prefs.dialogFocus },
    };
  },
  channel: (handler) => new Channel<LaunchEventView>(handler),
  sound: (name) => sounds.play(name),
  duty: (name, on) => duties.set(name, on),
  notice: showNotice,
  sleep: (ms) => new Promise((resolve) => setTimeout(resolve, ms)),
  now: () => Date.now(),
});

/** Shows a failed Play once, with the action its code calls for, then clears the phase. */
function showPlayError(code: string, message: string, details: unknown): void {
  const t = i18n.t.bind(i18n);
  const text = withoutRetry(message);
  switch (playErrorAction(code)) {
    case "none":
      toast.error(text);
      break;
    case "signIn": {
      const account = play.store.getState().selected;
      toast.error(account ? t("playAcct.signedOut", { name: account.name }) : t("playAcct.signedOutUnknown"), {
        duration: 10_000,
        description: t("playAcct.resumes"),
        action: {
          label: t("playAcct.signIn"),
          onClick: () => {
            play.waitForAccount();
            openAccountCentre({ mode: "signIn", accountId: account?.id ?? null });
          },
        },
      });
      break;
    }
    case "addAccount":
      toast.info(text, {
        duration: 10_000,
        action: {
          label: t("playAcct.addAccount"),
          onClick: () => {
            play.waitForAccount();
            openAccountCentre({ mode: "add" });
          },
        },
      });
      break;
    case "settingsData":
      toast.error(text, {
        duration: 10_000,
        action: { label: t("play.openSettings"), onClick: () => void (window.location.hash = "#/settings?section=data") },
      });
      break;
    case "copyDetails":
      toast.error(text, {
        action: {
          label: t("play.copyDetails"),
          onClick: () => void navigator.clipboard?.writeText(`${code}: ${message}\n${JSON.stringify(details)}`).catch(() => {}),
        },
      });
      break;
    case "troubleshoot": {
      const failure = play.store.getState().failure;
      toast.error(text, {
        duration: 10_000,
        action: {
          label: t("play.troubleshoot"),
          onClick: () =>
            failure
              ? openPlayDialog({ kind: "troubleshooter", instanceId: failure.instanceId, focus: { kind: "failure", failure } })
              : go("/settings?section=help"),
        },
      });
      break;
    }
  }
}

/** Starts following the play controller: failures, the taskbar entry, games left running. */
export function startPlay(): void {
  // a play that waited for an account starts once one is signed in or added
  whenAccountReady(backend as unknown as Parameters<typeof whenAccountReady>[0], () => void play.accountReady());
  const sendTaskbar = createTaskbarSender((state) =>
    isInShell() ? invoke("plugin:window|set_progress_bar", { label: appWindow.label(), value: state }) : Promise.resolve(),
  );
  let launchFailed = false;
  let failedTimer: ReturnType<typeof setTimeout> | undefined;
  const update = () => {
    const state = play.store.getState();
    sendTaskbar(
      taskbarState({
        launchPercent: state.progress !== 0 && state.phase.kind === "working" ? state.phase.percent : null,
        gameOpening: state.games.some((game) => !game.shown),
        jobs: [],
        launchFailed,
      }),
    );
  };
  play.store.subscribe((state, previous) => {
    if (state.phase.kind === "error" && previous.phase.kind !== "error") {
      const { code, message, details } = state.phase;
      showPlayError(code, message, details);
      launchFailed = true;
      clearTimeout(failedTimer);
      failedTimer = setTimeout(() => {
        launchFailed = false;
        update();
      }, LAUNCH_ERROR_MARK_MS);
      update();
      play.resetError();
      return;
    }
    update();
  });
  window.addEventListener("pagehide", () => sendTaskbar({ status: "none" }));

  if (isInShell()) {
    void events
      .subscribe<{ game: number; instanceId: string }>("adopted-game-exited", (payload) => play.adoptedExited(payload.game))
      .then(() => backend.adoptedGames())
      .then((games) => play.adopt(games))
      .catch(() => {});
  }
}

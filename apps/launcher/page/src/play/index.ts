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
      toast(t("play.newShots", { count: notice.count }));
      break;
    case "screenshotNotCopied":
      toast.error(t("play.events.screenshotNotCopied"), { duration: 10_000 });
      break;
    case "worldOpen":
      toast(t("play.worldOpen"));
      break;
    case "event":
      toast(t(`play.events.${notice.event.type}`, eventValues(notice.event)));
      break;
  }
}

function eventValues(event: LaunchEventView): Record<string, unknown> {
  return event.type === "packUpdated" ? { version: event.version } : {};
}

export const play = createPlayController({
  launch: (instanceId, autoJoin, settings, channel) => backend.launch(instanceId, autoJoin, settings, channel),
  cancelLaunch: () => backend.cancelLaunch(),
  activeAccount: async () => {
    const account = (await backend.accounts()).find((entry) => entry.active);
    return account ? { id: account.id, name: account.username } : null;
  },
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
    case "signIn":
    case "addAccount":
      toast.error(text, { duration: 10_000 });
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
    case "troubleshoot":
      toast.error(text, {
        duration: 10_000,
        action: { label: t("play.troubleshoot"), onClick: () => void (window.location.hash = "#/settings?section=help") },
      });
      break;
  }
}

/** Starts following the play controller: failures, the taskbar entry, games left running. */
export function startPlay(): void {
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

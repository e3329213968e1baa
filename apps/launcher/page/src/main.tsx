// Start-up of the main window's page.
import "@fontsource-variable/figtree";
import "@fontsource-variable/tektur";
import "./styles.css";
import { focusManager, QueryClientProvider } from "@tanstack/react-query";
import { RouterProvider } from "@tanstack/react-router";
import { TooltipProvider } from "@radix-ui/react-tooltip";
import { StrictMode, useSyncExternalStore } from "react";
import { flushSync } from "react-dom";
import { createRoot } from "react-dom/client";
import { useStore } from "zustand";
import { toast, Toaster } from "sonner";
import { isInShell } from "./bridge/core";
import { appWindow, emit } from "./bridge/shell";
import { backend } from "./backend";
import { currentLanguage, i18n, initLanguage } from "./i18n";
import { dispatchAppLink, onAppLink, type AppLink } from "./links";
import { usePrefs } from "./prefs/store";
import { createQueryClient } from "./queryClient";
import { router } from "./router";
import { play, sounds, startPlay } from "./play";
import { whenIdle } from "./play/sounds";
import { installFaultReporting } from "./startup/faults";
import { createHiddenTracker, createIdleTracker, listenForActivity } from "./startup/hidden";
import { dampElementAnimations, detectOs, installContextMenuGuard } from "./startup/motion";
import { motion, MotionProvider } from "./startup/page";
import { setHiddenSource } from "./startup/presence";

const inShell = isInShell();

function reportLanguage(): void {
  const pick = usePrefs.getState().language;
  void backend.setLanguage(currentLanguage(), pick === "auto" ? null : pick).catch(() => {});
}

function routeAppLink(link: AppLink): void {
  switch (link.kind) {
    case "home":
      void router.navigate({ to: "/" });
      break;
    case "diz":
      void router.navigate({ to: "/diz" });
      break;
    case "instance":
    case "playInstance":
      void router.navigate({ to: "/library/$instanceId", params: { instanceId: link.id } });
      break;
    case "news":
      void router.navigate({ to: "/", search: { news: link.id } });
      break;
    case "play":
    case "friend":
    case "crew":
      void router.navigate({ to: "/" });
      break;
  }
}

// The window starts hidden, and a hidden web view draws no frames. The first screen is
// committed to the document before this is called, so a zero-delay task stands in for the
// first animation frame: the view paints that screen as the window maps.
function afterFirstFrame(work: () => void): void {
  let done = false;
  const once = () => {
    if (done) return;
    done = true;
    work();
  };
  requestAnimationFrame(once);
  setTimeout(once, 0);
}

async function start(): Promise<void> {
  // Asked at once, so that its answer is there when the first screen has been drawn and the
  // window can show without one more round trip to the backend.
  const appInfo = inShell ? backend.appInfo() : null;
  appInfo?.catch(() => {});
  document.documentElement.dataset.os = detectOs(navigator.userAgent);

  const hidden = inShell ? createHiddenTracker(appWindow) : null;
  if (hidden) {
    void appWindow.onFocusChanged((focused) => hidden.onFocusChanged(focused)).catch(() => {});
    void appWindow.onResized(() => hidden.onResized()).catch(() => {});
    focusManager.setFocused(!hidden.hidden());
    hidden.subscribe((isHidden) => focusManager.setFocused(!isHidden));
    setHiddenSource(hidden.hidden);
    installFaultReporting(window, (fault) => void backend.telemetry.pageError(fault).catch(() => {}));
  }

  const idle = createIdleTracker();
  listenForActivity(window, idle.activity);
  window.addEventListener("focus", idle.activity);
  window.addEventListener("blur", idle.onBlur);
  hidden?.subscribe((isHidden) => {
    if (!isHidden) idle.activity();
  });

  const queryClient = createQueryClient();

  const container = document.getElementById("root");
  if (!container) throw new Error("#root missing");

  const forceReducedMotion = () => {
    const prefs = usePrefs.getState();
    motion.setForced(prefs.reduceMotion || prefs.performanceMode);
  };
  forceReducedMotion();
  usePrefs.subscribe(forceReducedMotion);
  dampElementAnimations(motion.reduced);
  installContextMenuGuard(window);

  const languageReady = initLanguage(usePrefs.getState().language).catch(() => {});
  if (usePrefs.getState().sounds) whenIdle(() => sounds.prepare());
  await languageReady;
  reportLanguage();
  i18n.on("languageChanged", () => {
    reportLanguage();
    void queryClient.invalidateQueries({ queryKey: ["diz"] });
    void queryClient.invalidateQueries({ queryKey: ["home-content"] });
  });
  usePrefs.subscribe((state, previous) => {
    if (state.language !== previous.language) reportLanguage();
  });

  if (inShell) {
    const sendCloseChoice = () => void emit("close-choice", { choice: usePrefs.getState().closeBehavior }).catch(() => {});
    sendCloseChoice();
    usePrefs.subscribe((state, previous) => {
      if (state.closeBehavior !== previous.closeBehavior) sendCloseChoice();
    });
  }

  startPlay();
  void backend
    .onContentChanged(() => {
      for (const key of ["home-content", "official-status", "mc-versions", "instance-versions", "mod-sets", "mod-sets-instance"])
        void queryClient.invalidateQueries({ queryKey: [key] });
    })
    .catch(() => {});
  void backend.onContentStatus((status) => queryClient.setQueryData(["content-status"], status)).catch(() => {});
  void backend
    .onWindowClosed(({ hint }) => {
      if (usePrefs.getState().trayHintShown) return;
      usePrefs.getState().set("trayHintShown", true);
      toast(i18n.t(hint === "diz" ? "tray.hintDiz" : "tray.hint"), { duration: 10_000 });
    })
    .catch(() => {});
  onAppLink(routeAppLink);
  void backend.onDeepLink(dispatchAppLink).catch(() => {});
  void backend
    .takePendingDeepLink()
    .then((link) => {
      if (link) dispatchAppLink(link);
    })
    .catch(() => {});

  function Page() {
    const performanceMode = usePrefs((state) => state.performanceMode);
    // the game needs the computer more than the launcher's ambient animations do
    const gameRunning = useStore(play.store, (state) => state.games.length > 0);
    const resting = useSyncExternalStore(idle.subscribe, idle.resting);
    const unseen = useSyncExternalStore(
      (notify) => hidden?.subscribe(notify) ?? (() => {}),
      () => hidden?.hidden() ?? false,
    );
    return (
      <MotionProvider performanceMode={performanceMode} ambientPaused={gameRunning} resting={resting} unseen={unseen}>
        <TooltipProvider delayDuration={350} skipDelayDuration={150}>
          <QueryClientProvider client={queryClient}>
            <RouterProvider router={router} />
            <Toaster position="bottom-right" offset={{ bottom: 88, right: 20 }} gap={10} expand />
          </QueryClientProvider>
        </TooltipProvider>
      </MotionProvider>
    );
  }

  // The first screen goes into the document at once: the route is matched first, then the
  // first render is committed synchronously, so the window never shows an empty page.
  await router.load().catch(() => {});
  const root = createRoot(container);
  flushSync(() =>
    root.render(
      <StrictMode>
        <Page />
      </StrictMode>,
    ),
  );

  if (appInfo) {
    afterFirstFrame(() => {
      void (async () => {
        try {
          const info = await appInfo;
          if (!info.startMinimized) {
            await appWindow.show();
            void backend.telemetry.pageReady().catch(() => {});
          }
        } catch {
          // without the launcher's facts the window stays as it is
        } finally {
          void hidden?.evaluate();
        }
      })();
    });
  }
}

void start();

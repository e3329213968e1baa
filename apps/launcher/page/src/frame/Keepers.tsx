// The frame's keepers: no visible output, they tell the backend what the page is doing.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useRouterState } from "@tanstack/react-router";
import { useEffect, useMemo, useRef } from "react";
import { useStore } from "zustand";
import { backend } from "../backend";
import { play } from "../play";
import { usePrefs } from "../prefs/store";
import { useHomeContent } from "./Background";
import { createPresenceSender, presenceContext } from "./presence";
import { timerFor, untilSeasonEnds } from "./season";

const SERVER_REFRESH_MS = 60_000;

/** Sends the Discord presence on every change of screen, phase or sharing switches. */
function PresenceKeeper() {
  const enabled = usePrefs((state) => state.discordEnabled);
  const prefs = usePrefs();
  const path = useRouterState({ select: (state) => state.location.pathname });
  const phase = useStore(play.store, (state) => state.phase);
  const game = useStore(play.store, (state) => state.games.find((entry) => entry.run === state.followed) ?? state.games[0] ?? null);
  const preparedId = useStore(play.store, (state) => state.instanceId);
  const playedId = game?.instanceId ?? preparedId;
  const instances = useQuery({ queryKey: ["instances"], queryFn: () => backend.instances(), enabled });
  const instance = instances.data?.find((entry) => entry.id === playedId) ?? null;
  const playing = game?.shown === true;
  const server = useQuery({
    queryKey: ["server-status", instance?.autoJoin ?? null],
    queryFn: () => backend.serverStatus(null, instance?.autoJoin ?? null),
    enabled: enabled && playing && Boolean(instance?.autoJoin),
    refetchInterval: SERVER_REFRESH_MS,
  });
  const sender = useMemo(() => createPresenceSender((context) => backend.updatePresence(context)), []);

  const firstRun = useRef(true);
  useEffect(() => {
    // switching Discord on or off is told at once; the start's own value is the backend's already
    if (firstRun.current) {
      firstRun.current = false;
      return;
    }
    sender.forget();
    void backend.setDiscordEnabled(enabled).catch(() => {});
  }, [enabled, sender]);

  const context = enabled
    ? presenceContext({ path, phase, game, instance, server: playing ? (server.data ?? null) : null, prefs })
    : null;
  const text = context ? JSON.stringify(context) : null;
  useEffect(() => {
    if (context) sender.send(context);
    // the text stands for the context's content
  }, [text, sender]);
  return null;
}

/** Tells the backend whether a game runs, for the tray's menu. */
function TrayGameFlag() {
  const inGame = useStore(play.store, (state) => state.games.length > 0);
  useEffect(() => {
    void backend.setTrayInGame(inGame).catch(() => {});
  }, [inGame]);
  return null;
}

/** Fetches the home content again once its season has ended, when the window is in sight. */
function SeasonRefresh() {
  const until = useHomeContent().data?.season?.until ?? null;
  const queryClient = useQueryClient();
  useEffect(() => {
    const remaining = untilSeasonEnds(until, Date.now());
    // a season that had already ended when it was fetched is not fetched again and again
    if (remaining === null || remaining === 0) return;
    const end = Date.now() + remaining;
    let timer: ReturnType<typeof setTimeout> | undefined;
    const check = () => {
      clearTimeout(timer);
      if (Date.now() < end) {
        timer = setTimeout(check, timerFor(end - Date.now()));
        return;
      }
      // out of sight the check waits for the window to come back
      if (document.visibilityState === "visible") void queryClient.invalidateQueries({ queryKey: ["home-content"] });
    };
    timer = setTimeout(check, timerFor(remaining));
    document.addEventListener("visibilitychange", check);
    return () => {
      clearTimeout(timer);
      document.removeEventListener("visibilitychange", check);
    };
  }, [until, queryClient]);
  return null;
}

export function Keepers() {
  return (
    <>
      <PresenceKeeper />
      <TrayGameFlag />
      <SeasonRefresh />
    </>
  );
}

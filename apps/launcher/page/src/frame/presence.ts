// What the launcher tells Discord about the player: the screen, the phase of Play and the game.
import type { InstanceView, PresenceContext, ServerStatusView } from "../generated/bindings";
import type { Phase, RunningGame } from "../play/controller";
import type { Prefs } from "../prefs/store";

export type PresenceFacts = {
  path: string;
  phase: Phase;
  /** The game the play bar follows, if any. */
  game: RunningGame | null;
  /** The instance being prepared or played, if known. */
  instance: InstanceView | null;
  server: ServerStatusView | null;
  prefs: Pick<
    Prefs,
    | "discordShowServer"
    | "discordShowAddress"
    | "discordShowCrew"
    | "discordShowCrewCount"
    | "discordShowCrewName"
    | "discordShowPack"
    | "discordShowElapsed"
  >;
};

/** The screen's name: the first segment of its path, "home" for "/". */
export function screenActivity(path: string): string {
  const first = path.split(/[/?#]/).find((segment) => segment !== "");
  return first ?? "home";
}

export function presenceContext({ path, phase, game, instance, server, prefs }: PresenceFacts): PresenceContext {
  const playing = game !== null && game.shown;
  const activity = playing
    ? "playing"
    : phase.kind === "launching" || (game !== null && !game.shown)
      ? "starting"
      : phase.kind === "working"
        ? "downloading"
        : screenActivity(path);
  const context: PresenceContext = {
    activity,
    showServer: prefs.discordShowServer,
    showAddress: prefs.discordShowAddress,
    showCrew: prefs.discordShowCrew,
    showCrewCount: prefs.discordShowCrewCount,
    showCrewName: prefs.discordShowCrewName,
    showPack: prefs.discordShowPack,
    showElapsed: prefs.discordShowElapsed,
  };
  if (instance && activity !== screenActivity(path)) {
    if (instance.managed) context.packName = instance.name;
    context.mcVersion = instance.mcVersion;
    context.loader = instance.loader;
  }
  if (activity === "playing" && server?.online) {
    context.players = server.players;
    context.maxPlayers = server.maxPlayers;
  }
  if (activity === "downloading" && phase.kind === "working") context.percent = Math.round(phase.percent);
  if (game) context.startedAtMs = game.startedAt;
  return context;
}

/** Sends a presence only when it differs from the one sent last. */
export function createPresenceSender(send: (context: PresenceContext) => Promise<unknown>) {
  let last: string | null = null;
  return {
    send(context: PresenceContext): void {
      const text = JSON.stringify(context);
      if (text === last) return;
      last = text;
      void send(context).catch(() => {
        last = null;
      });
    },
    /** The next presence goes out even when it equals the last one. */
    forget(): void {
      last = null;
    },
  };
}

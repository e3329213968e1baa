import { describe, expect, it, vi } from "vitest";
import type { InstanceView } from "../generated/bindings";
import type { RunningGame } from "../play/controller";
import { createPresenceSender, presenceContext, screenActivity, type PresenceFacts } from "./presence";

const prefs: PresenceFacts["prefs"] = {
  discordShowServer: true,
  discordShowAddress: false,
  discordShowCrew: true,
  discordShowCrewCount: false,
  discordShowCrewName: true,
  discordShowPack: true,
  discordShowElapsed: false,
};

const instance: InstanceView = {
  id: "resmi",
  name: "Zorvanta Resmi",
  icon: "",
  mcVersion: "1.21.4",
  loader: "fabric",
  loaderVersion: "0.16.9",
  managed: true,
  lastPlayedAt: null,
  playTimeSecs: 0,
  state: "ready",
  autoJoin: "oyna.zorvanta.example",
  group: null,
  createdAt: "2026-01-01T00:00:00Z",
};

const game = (shown: boolean): RunningGame => ({
  run: 1,
  game: 7,
  instanceId: "resmi",
  account: null,
  startedAt: 1_750_000_000_000,
  shown,
  firstStart: false,
});

const server = {
  name: "Zorvanta",
  address: "oyna.zorvanta.example",
  online: true,
  players: 120,
  maxPlayers: 500,
  latencyMs: 30,
  motd: null,
  iconUrl: null,
};

describe("the presence", () => {
  it("names the screen by its first path segment", () => {
    expect(screenActivity("/")).toBe("home");
    expect(screenActivity("/library/abc")).toBe("library");
    expect(screenActivity("/settings?section=data")).toBe("settings");
  });

  it("follows the phase of Play", () => {
    const base = { path: "/library", game: null, instance, server, prefs };
    const cases: [PresenceFacts, Partial<ReturnType<typeof presenceContext>>][] = [
      [{ ...base, phase: { kind: "idle" } }, { activity: "library", packName: undefined, mcVersion: undefined }],
      [
        { ...base, phase: { kind: "working", stage: "assets", percent: 41.6, doneFiles: 1, totalFiles: 2, bytesPerSec: 0 } },
        { activity: "downloading", percent: 42, packName: "Zorvanta Resmi", mcVersion: "1.21.4", loader: "fabric" },
      ],
      [{ ...base, phase: { kind: "launching" } }, { activity: "starting", percent: undefined }],
      [{ ...base, phase: { kind: "idle" }, game: game(false) }, { activity: "starting", players: undefined }],
      [
        { ...base, phase: { kind: "running", since: 0, shown: true, firstStart: false }, game: game(true) },
        { activity: "playing", players: 120, maxPlayers: 500, startedAtMs: 1_750_000_000_000 },
      ],
      [
        { ...base, phase: { kind: "idle" }, game: game(true), server: { ...server, online: false } },
        { activity: "playing", players: undefined, maxPlayers: undefined },
      ],
      [
        { ...base, phase: { kind: "launching" }, instance: { ...instance, managed: false } },
        { activity: "starting", packName: undefined, mcVersion: "1.21.4" },
      ],
    ];
    for (const [facts, expected] of cases) {
      const context = presenceContext(facts);
      for (const [key, value] of Object.entries(expected)) expect(context[key as keyof typeof context], `${facts.phase.kind} ${key}`).toBe(value);
    }
  });

  it("carries the player's sharing switches under their own names", () => {
    const context = presenceContext({ path: "/", phase: { kind: "idle" }, game: null, instance: null, server: null, prefs });
    expect(context).toEqual({
      activity: "home",
      showServer: true,
      showAddress: false,
      showCrew: true,
      showCrewCount: false,
      showCrewName: true,
      showPack: true,
      showElapsed: false,
    });
  });

  it("sends a changed presence once and a failed one again", async () => {
    const send = vi.fn().mockRejectedValueOnce(new Error("down")).mockResolvedValue(null);
    const sender = createPresenceSender(send);
    const context = presenceContext({ path: "/", phase: { kind: "idle" }, game: null, instance: null, server: null, prefs });
    sender.send(context);
    await Promise.resolve();
    await Promise.resolve();
    sender.send(context);
    sender.send(context);
    sender.send({ ...context, activity: "news" });
    expect(send.mock.calls.map(([sent]) => sent.activity)).toEqual(["home", "home", "news"]);
  });
});

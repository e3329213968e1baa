// The social view's stand-ins and readings: the signed-out view the page shows until the social
// service answers (or when it cannot), the demo's view, and what the rail's friends entry tells.
import type { FriendView, RequestView, SocialView } from "../generated/bindings";

/** The view of a player who is not signed in to the social service; the feature itself is on. */
export function signedOutSocialView(): SocialView {
  return {
    seq: 0,
    enabled: true,
    auth: "signedOut",
    connection: "idle",
    me: null,
    loaded: false,
    friends: [],
    incoming: [],
    outgoing: [],
    blocked: [],
    invites: [],
    limits: null,
    activity: { state: "launcher" },
    groups: null,
    teams: false,
    teamFeatures: [],
    crews: [],
    crewLimit: 0,
    teamInvites: [],
    teamRequests: [],
    plans: [],
    crewJoins: [],
    together: true,
    calls: [],
    callPlace: "needsServer",
    crewNotifications: null,
    chatAllowed: false,
    chat: null,
    notices: [],
    restriction: null,
    backupWaitsUntil: null,
    providers: ["discord"],
    signUpWays: ["discord"],
    providersKnown: false,
    signingInWith: null,
    identityChange: null,
    markDefs: [],
  };
}

function isSocialView(value: unknown): value is SocialView {
  if (typeof value !== "object" || value === null) return false;
  const view = value as Partial<SocialView>;
  return typeof view.seq === "number" && typeof view.enabled === "boolean" && typeof view.auth === "string" && Array.isArray(view.friends) && Array.isArray(view.incoming);
}

/** Reads the launcher's view; anything unreadable counts as signed out. */
export async function readSocialView(read: () => Promise<unknown>): Promise<SocialView> {
  try {
    const view = await read();
    return isSocialView(view) ? view : signedOutSocialView();
  } catch {
    return signedOutSocialView();
  }
}

/** A view from an event replaces the shown one unless it is older. */
export function newerView(shown: SocialView | undefined, incoming: unknown): SocialView | undefined {
  if (!isSocialView(incoming)) return shown;
  return shown && incoming.seq < shown.seq ? shown : incoming;
}

/** What the friends entry tells at a glance. */
export type FriendsGlance =
  | { kind: "hidden" }
  | { kind: "signedOut" }
  | { kind: "connecting" }
  | { kind: "loading" }
  | { kind: "ready"; online: number; friends: number; waiting: number };

export function friendsGlance(view: SocialView): FriendsGlance {
  if (!view.enabled) return { kind: "hidden" };
  if (view.auth === "signedOut") return { kind: "signedOut" };
  if (view.auth !== "signedIn") return { kind: "connecting" };
  if (!view.loaded) return { kind: "loading" };
  return {
    kind: "ready",
    online: view.friends.filter((friend) => friend.state !== "offline").length,
    friends: view.friends.length,
    waiting: view.incoming.length + view.invites.length + view.teamInvites.length,
  };
}

const friend = (id: string, name: string, state: FriendView["state"], game: FriendView["game"] = null): FriendView => ({
  id,
  name,
  username: name.toLowerCase(),
  avatar: "discord",
  avatarUrl: null,
  since: "2026-05-02",
  lastSeen: state === "offline" ? "yesterday" : null,
  state,
  dnd: false,
  game,
  discordUrl: `https://discord.com/users/${id}`,
  discordId: id,
  badge: null,
  marks: [],
  voice: null,
  live: false,
  playingSince: state === "playing" ? Math.floor(Date.now() / 1000) - 1_260 : null,
});

/** The demo's view: signed out, or with `online` a player with three friends and one request. */
export function demoSocialView(mode: string | null): SocialView {
  const view = signedOutSocialView();
  if (mode !== "online") return view;
  const request: RequestView = {
    id: "418220117730590721",
    name: "Kalekapı Mert",
    username: "kalekapi_mert",
    avatar: "discord",
    avatarUrl: null,
    marks: [],
    discordId: "418220117730590721",
    sentAt: Math.floor(Date.now() / 1000) - 3_600,
  };
  return {
    ...view,
    seq: 12,
    auth: "signedIn",
    connection: "online",
    loaded: true,
    friends: [
      friend("301955123806552064", "Madenci Ali", "playing", { where: "zorvanta", ver: "1.21.4" }),
      friend("512077308641689600", "Kazıcı Ayşe", "launcher"),
      friend("276194350121058305", "Ejder Can", "offline"),
    ],
    incoming: [request],
    providersKnown: true,
  };
}

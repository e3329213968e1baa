// The live layer's smaller clients: hosting a world for friends and the voice room's chat.
import { commands, type ReportReason, type WorldJoinAnswer, type WorldOpenRequest } from "../generated/bindings";
import { PageError, unwrapper } from "../backend/errors";
import { events, type EventHub } from "../backend/events";
import { choose, noSubscription } from "./choose";

export class HostError extends PageError {}
export class RoomChatError extends PageError {}

type Hub = Pick<EventHub, "subscribe">;

export function createRealHost(hub: Hub) {
  const run = unwrapper(HostError);
  return {
    state: () => run(commands.hostState()),
    onChange: (callback: (state: unknown) => void) => hub.subscribe("host-changed", callback),
    onNotice: (callback: (notice: unknown) => void) => hub.subscribe("host-notice", callback),
    place: (instanceId: string) => run(commands.hostPlace(instanceId)),
    open: (request: WorldOpenRequest) => run(commands.hostOpen(request)),
    cancelOpen: () => run(commands.hostCancelOpen()),
    invite: (friends: string[]) => run(commands.hostInvite(friends)),
    remove: (friend: string) => run(commands.hostRemove(friend)),
    stop: () => run(commands.hostStop()),
    dismissFailure: () => run(commands.hostDismissFailure()),
    meetOnZorvanta: (friends: string[]) => run(commands.hostMeetOnZorvanta(friends)),
    join: (session: string, copyName: string | null) => run(commands.hostJoin(session, copyName)),
    answer: (session: string, answer: WorldJoinAnswer) => run(commands.hostAnswer(session, answer)),
    cancelJoin: (session: string) => run(commands.hostCancelJoin(session)),
    dismissInvite: (session: string) => run(commands.hostDismissInvite(session)),
    connectInGame: (session: string, label: string) => run(commands.hostConnectInGame(session, label)),
  };
}
export type HostClient = ReturnType<typeof createRealHost>;
export function createDemoHost(): HostClient {
  const none = async () => null;
  return {
    state: async () => ({ hosting: null, invites: [], joining: null }),
    onChange: noSubscription,
    onNotice: noSubscription,
    place: async () => ({ ready: true }),
    open: async () => ({ opened: false }),
    cancelOpen: none,
    invite: async () => ({ invited: [] }),
    remove: none,
    stop: none,
    dismissFailure: none,
    meetOnZorvanta: none,
    join: none,
    answer: none,
    cancelJoin: none,
    dismissInvite: none,
    connectInGame: async () => false,
  } as unknown as HostClient;
}

export function createRealRoomChat(hub: Hub) {
  const run = unwrapper(RoomChatError);
  return {
    log: (room: string) => run(commands.voiceChatLog(room)),
    send: (room: string, text: string | null, sticker: string | null) => run(commands.voiceChatSend(room, text, sticker)),
    remove: (room: string, id: string) => run(commands.voiceChatDelete(room, id)),
    report: (room: string, id: string, reason: ReportReason, note: string | null) =>
      run(commands.voiceChatReport(room, id, reason, note)),
    typing: (on: boolean) => run(commands.voiceTyping(on)),
    onEvent: (callback: (event: unknown) => void) => hub.subscribe("voice-chat", callback),
  };
}
export type RoomChatClient = ReturnType<typeof createRealRoomChat>;
export function createDemoRoomChat(): RoomChatClient {
  return {
    log: async () => [],
    send: async (_room: string, text: string | null) => ({ id: `demo-${Date.now()}`, text }),
    remove: async () => null,
    report: async () => null,
    typing: async () => null,
    onEvent: noSubscription,
  } as unknown as RoomChatClient;
}

export const host = choose(() => createRealHost(events), createDemoHost);
export const roomChat = choose(() => createRealRoomChat(events), createDemoRoomChat);

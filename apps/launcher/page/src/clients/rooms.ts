// The voice, share, social and cloud DIZ clients: members one-to-one with their commands, and
// the events each follows.
import { PageError } from "../backend/errors";
import { createEventHub, events, type EventHub } from "../backend/events";
import { isInShell } from "../bridge/core";
import { demoFamily, familyClient } from "./family";
import { noSubscription } from "./choose";
import { demoSwitch } from "../backend/demo";
import { demoSocialView } from "./socialView";

export class VoiceError extends PageError {}
export class ShareError extends PageError {}
export class SocialError extends PageError {}
export class CloudDizError extends PageError {}
export class PaidTierError extends PageError {}

type Hub = Pick<EventHub, "subscribe">;
const on = (hub: Hub, name: string) => (callback: (payload: unknown) => void) => hub.subscribe(name, callback);

export function createRealVoice(hub: Hub) {
  return {
    ...familyClient("voice", VoiceError, [
      "voicePageAttach",
      "voicePageReport",
      "voiceTyping",
      "voiceChatSend",
      "voiceChatDelete",
      "voiceChatReport",
      "voiceChatLog",
    ] as const),
    onState: on(hub, "voice-state"),
    onSpeaking: on(hub, "voice-speaking"),
    onNotice: on(hub, "voice-notice"),
    onLevel: on(hub, "voice-level"),
    onLevels: on(hub, "voice-levels"),
  };
}

export function createRealShare(hub: Hub) {
  return {
    ...familyClient("share", ShareError, ["sharePopoutAudio", "shareViewPrefs"] as const),
    onNotice: on(hub, "share-notice"),
    onPreview: on(hub, "share-preview"),
    onStats: on(hub, "share-stats"),
  };
}

export function createRealSocial(hub: Hub) {
  return {
    ...familyClient("social", SocialError, [
      "socialDiscoverList",
      "socialDiscoverJoin",
      "socialDiscoverStatus",
      "socialDiscoverSet",
      "socialDiscoverOff",
    ] as const),
    onView: on(hub, "social-view"),
    onNotice: on(hub, "social-notice"),
    onChat: on(hub, "social-chat"),
    onChatTyping: on(hub, "social-chat-typing"),
    onTagOff: on(hub, "social-tag-off"),
  };
}

export function createRealCloudDiz(hub: Hub) {
  const all = familyClient("cloudDiz", CloudDizError, ["cloudDizNoticeSeen", "cloudDizNotifyPrefs", "cloudDizSetNotifyPrefs"] as const);
  // the paid tier's commands belong to their own client
  const own = Object.fromEntries(Object.entries(all).filter(([name]) => !name.startsWith("plus"))) as Omit<
    typeof all,
    `plus${string}`
  >;
  return { ...own, onLive: on(hub, "cloud-diz-live") };
}

export function createRealPaidTier(hub: Hub) {
  const tier = familyClient("cloudDizPlus", PaidTierError);
  const notices = familyClient("cloudDiz", PaidTierError);
  return {
    ...tier,
    noticeSeen: notices.noticeSeen,
    notifyPrefs: notices.notifyPrefs,
    setNotifyPrefs: notices.setNotifyPrefs,
    onLive: on(hub, "cloud-diz-live"),
  };
}

function withDemoEvents<T extends object>(real: T, canned: Partial<T> = {}): T {
  const demo = demoFamily(real, canned) as Record<string, unknown>;
  for (const key of Object.keys(real)) if (/^on[A-Z]/.test(key)) demo[key] = noSubscription;
  return { ...demo, ...canned } as T;
}

// Voice listeners, once made, stay for the page's life: voice events come in bursts.
const voiceEvents = createEventHub({ releaseAfterMs: null });

const pick = <T extends object>(real: T, canned: Partial<T> = {}): T => (isInShell() ? real : withDemoEvents(real, canned));

export const voice = pick(createRealVoice(voiceEvents), {
  state: async () => ({ room: null, profiles: {}, share: { on: false, watching: [], live: [] } }),
} as never);
export const share = pick(createRealShare(events), { sources: async () => [] } as never);
export const social = pick(createRealSocial(events), {
  state: async () => demoSocialView(demoSwitch("social")),
} as never);
export const cloudDiz = pick(createRealCloudDiz(events), { overview: async () => ({ accounts: [] }) } as never);
export const paidTier = pick(createRealPaidTier(events));

import { describe, expect, it } from "vitest";
import { demoSocialView, friendsGlance, newerView, readSocialView, signedOutSocialView } from "./socialView";

describe("the social view for the rail", () => {
  it("reads a failed or malformed answer as signed out", async () => {
    await expect(readSocialView(() => Promise.reject(new Error("Command social_state not found")))).resolves.toEqual(signedOutSocialView());
    await expect(readSocialView(async () => ({ signedIn: false }))).resolves.toEqual(signedOutSocialView());
    const online = demoSocialView("online");
    await expect(readSocialView(async () => online)).resolves.toBe(online);
  });

  it("ignores a view older than the one shown", () => {
    const shown = { ...signedOutSocialView(), seq: 5 };
    expect(newerView(shown, { ...shown, seq: 4, auth: "signedIn" })).toBe(shown);
    expect(newerView(shown, { ...shown, seq: 6 })?.seq).toBe(6);
    expect(newerView(shown, "nonsense")).toBe(shown);
    expect(newerView(undefined, shown)).toBe(shown);
  });

  it.each([
    ["off", { ...signedOutSocialView(), enabled: false }, { kind: "hidden" }],
    ["signed out", signedOutSocialView(), { kind: "signedOut" }],
    ["restoring", { ...signedOutSocialView(), auth: "restoring" as const }, { kind: "connecting" }],
    ["signed in, lists not here yet", { ...signedOutSocialView(), auth: "signedIn" as const }, { kind: "loading" }],
    ["signed in with friends", demoSocialView("online"), { kind: "ready", online: 2, friends: 3, waiting: 1 }],
  ])("%s", (_name, view, glance) => {
    expect(friendsGlance(view)).toEqual(glance);
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { canOpenLink, isWebLink, onAppLink, openLink, parseAppLink, readCrewLink, readFriendCode } from "./links";

describe("app links", () => {
  it.each([
    ["zorvanta:", { kind: "home" }],
    ["zorvanta://open", { kind: "home" }],
    ["zorvanta://PLAY", { kind: "play" }],
    ["zorvanta://oyna", { kind: "play" }],
    ["zorvanta:join", { kind: "play" }],
    ["zorvanta://diz", { kind: "diz" }],
    ["zorvanta://play/survival-1.20", { kind: "playInstance", id: "survival-1.20" }],
    ["zorvanta://haber/kis-etkinligi", { kind: "news", id: "kis-etkinligi" }],
    ["zorvanta://kurulum/abc_1", { kind: "instance", id: "abc_1" }],
    ["zorvanta://friend/zrv-abcd-efgh", { kind: "friend", code: "ZRV-ABCD-EFGH" }],
    ["zorvanta://arkadas/ZRV-OIL1-2345", { kind: "friend", code: "ZRV-0111-2345" }],
    ["zorvanta://ekip/ab12 cd34 ef56", { kind: "crew", link: "AB12-CD34-EF56" }],
  ])("%s reads as %j", (text, expected) => {
    expect(parseAppLink(text)).toEqual(expected);
  });

  it.each([
    "zorvanta://play/a/b",
    "zorvanta://play/a%20b",
    "zorvanta://play/" + "x".repeat(65),
    "zorvanta://nowhere",
    "zorvanta://friend/ZRV-ABC",
    "zorvanta://crew/EKP-AB12CD34EF56",
    "https://example.org/play",
    "not a url",
  ])("%s is no app link", (text) => {
    expect(parseAppLink(text)).toBeNull();
  });

  it.each([
    ["ZRV-ABCD-EFGH", "ZRV-ABCD-EFGH"],
    ["zrv abcd efgh", "ZRV-ABCD-EFGH"],
    ["my code is ZRV-ABCD-EFGH", "ZRV-ABCD-EFGH"],
    ["ABCDEFGH", "ZRV-ABCD-EFGH"],
    ["ZRV-ABCD-EFGHJK", "ZRV-ABCD-EFGH"],
    ["ZRV-UUUU", null],
    ["ZRV-ABCD", null],
    ["", null],
  ])("friend code %s gives %s", (text, expected) => {
    expect(readFriendCode(text)).toBe(expected);
  });

  it.each([
    ["ab12-cd34-ef56", "AB12-CD34-EF56"],
    ["OIL0_1234_5678", "0110-1234-5678"],
    ["AB12CD34EF5", null],
    ["AB12CD34EF5U", null],
    [" tkm AB12CD34EF56", null],
    ["A".repeat(41), null],
  ])("crew link %s gives %s", (text, expected) => {
    expect(readCrewLink(text)).toBe(expected);
  });
});

describe("web links", () => {
  it.each([
    ["https://zorvanta.example/news", true],
    ["http://zorvanta.example/news", false],
    ["https://user@zorvanta.example/", false],
    [" https://zorvanta.example/", false],
    ["zorvanta://play", false],
  ])("%s is a web link: %s", (text, expected) => {
    expect(isWebLink(text)).toBe(expected);
  });

  it("can open app links and web links only", () => {
    expect(canOpenLink("")).toBe(false);
    expect(canOpenLink("zorvanta://diz")).toBe(true);
    expect(canOpenLink("http://zorvanta.example")).toBe(false);
  });
});

describe("openLink", () => {
  afterEach(() => vi.restoreAllMocks());

  it("hands a valid app link to every handler once and opens nothing else", () => {
    const open = vi.spyOn(window, "open").mockReturnValue(null);
    const first = vi.fn();
    const second = vi.fn();
    const offFirst = onAppLink(first);
    const offSecond = onAppLink(second);
    openLink("zorvanta://friend/ZRV-ABCD-EFGH");
    openLink("http://zorvanta.example/");
    openLink("https://user@zorvanta.example/");
    expect(first).toHaveBeenCalledTimes(1);
    expect(first).toHaveBeenCalledWith({ kind: "friend", code: "ZRV-ABCD-EFGH" });
    expect(second).toHaveBeenCalledTimes(1);
    expect(open).not.toHaveBeenCalled();
    offFirst();
    openLink("zorvanta://diz");
    expect(first).toHaveBeenCalledTimes(1);
    expect(second).toHaveBeenCalledTimes(2);
    offSecond();
  });
});

import { describe, expect, it } from "vitest";
import { readFragment } from "./location";

describe("route location from the fragment", () => {
  it.each([
    ["", { pathname: "/", search: "", hash: "" }],
    ["#", { pathname: "/", search: "", hash: "" }],
    ["#/library?create=true", { pathname: "/library", search: "?create=true", hash: "" }],
    ["#library", { pathname: "/library", search: "", hash: "" }],
    ["#//\\\\evil.example/x", { pathname: "/evil.example/x", search: "", hash: "" }],
    ["#/set\ttings\n", { pathname: "/settings", search: "", hash: "" }],
    ["#/a\u0001b", { pathname: "/a%01b", search: "", hash: "" }],
    ["#/news#top?x=1", { pathname: "/news", search: "", hash: "#top?x=1" }],
    ["#/settings?section=data#row", { pathname: "/settings", search: "?section=data", hash: "#row" }],
  ])("%j reads as %j", (fragment, expected) => {
    expect(readFragment(fragment)).toEqual(expected);
  });
});

import { describe, expect, it } from "vitest";
import { pageTransitionTypes } from "./transitions";

describe("screen changes", () => {
  it("cross-fade only when the path changes, the view supports it and nothing is open over the screen", () => {
    const yes = () => true;
    const no = () => false;
    const from = { pathname: "/" };
    expect(pageTransitionTypes({ pathChanged: true, fromLocation: from }, yes, no)).toEqual(["page"]);
    expect(pageTransitionTypes({ pathChanged: false, fromLocation: from }, yes, no)).toBe(false);
    expect(pageTransitionTypes({ pathChanged: true, fromLocation: from }, no, no)).toBe(false);
    expect(pageTransitionTypes({ pathChanged: true, fromLocation: from }, yes, yes)).toBe(false);
    // the first screen comes without a transition
    expect(pageTransitionTypes({ pathChanged: true }, yes, no)).toBe(false);
  });
});

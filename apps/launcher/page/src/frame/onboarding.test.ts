import { describe, expect, it, vi } from "vitest";
import { finishOnboarding, onboardingSteps, readFreshStart, showsOnboarding, skipOnboarding, type FinishDeps } from "./onboarding";

function deps(selected: string | null = null) {
  const calls: string[] = [];
  const d: FinishDeps = {
    selectedInstanceId: selected,
    selectInstance: (id) => calls.push(`select ${id}`),
    setDone: () => calls.push("done"),
    removeFreshStart: () => calls.push("fresh"),
    goHome: () => calls.push("home"),
  };
  return { d, calls };
}

describe("the onboarding", () => {
  it("shows the optional steps only when they have something to offer", () => {
    const table: [Parameters<typeof onboardingSteps>[0], string[]][] = [
      [{ legacyFound: false, freshStart: false, otherLaunchers: false }, ["welcome", "account", "zorvanta"]],
      [{ legacyFound: true, freshStart: false, otherLaunchers: false }, ["welcome", "legacy", "account", "zorvanta"]],
      [{ legacyFound: true, freshStart: true, otherLaunchers: true }, ["welcome", "import", "account", "zorvanta"]],
      [{ legacyFound: true, freshStart: false, otherLaunchers: true }, ["welcome", "legacy", "import", "account", "zorvanta"]],
    ];
    for (const [facts, steps] of table) expect(onboardingSteps(facts)).toEqual(steps);
  });

  it("shows in the launcher until done, and in a browser only when asked", () => {
    expect(showsOnboarding(false, true, "")).toBe(true);
    expect(showsOnboarding(true, true, "")).toBe(false);
    expect(showsOnboarding(false, false, "")).toBe(false);
    expect(showsOnboarding(false, false, "?onboarding&legacy=found")).toBe(true);
    expect(showsOnboarding(true, false, "?onboarding")).toBe(false);
  });

  it("selects the prepared instance and marks itself done when finished", () => {
    const { d, calls } = deps();
    finishOnboarding("resmi", d);
    expect(calls).toEqual(["select resmi", "done", "fresh", "home"]);
    const plain = deps();
    finishOnboarding(null, plain.d);
    expect(plain.calls).toEqual(["done", "fresh", "home"]);
  });

  it("makes the official instance ready when skipped, selecting it only when nothing is selected", async () => {
    const first = deps();
    await skipOnboarding(async () => ({ id: "resmi" }), first.d);
    expect(first.calls[0]).toBe("select resmi");
    const chosen = deps("benim");
    await skipOnboarding(async () => ({ id: "resmi" }), chosen.d);
    expect(chosen.calls).toEqual(["done", "fresh", "home"]);
    const failed = deps();
    await skipOnboarding(() => Promise.reject(new Error("offline")), failed.d);
    expect(failed.calls).toEqual(["done", "fresh", "home"]);
  });

  it("reads the reset marker, and a broken storage as no marker", () => {
    expect(readFreshStart({ getItem: () => "1" })).toBe(true);
    expect(readFreshStart({ getItem: () => null })).toBe(false);
    expect(
      readFreshStart({
        getItem: vi.fn(() => {
          throw new Error("denied");
        }),
      }),
    ).toBe(false);
  });
});

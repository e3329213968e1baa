import { describe, expect, it } from "vitest";
import { timerFor, untilSeasonEnds } from "./season";

describe("the season's end", () => {
  const now = Date.parse("2026-12-17T20:00:00Z");
  it("is read from the home content's time", () => {
    expect(untilSeasonEnds("2026-12-17T21:00:00Z", now)).toBe(3_600_000);
    expect(untilSeasonEnds("2026-12-01T00:00:00Z", now)).toBe(0);
    expect(untilSeasonEnds(null, now)).toBeNull();
    expect(untilSeasonEnds("yarın", now)).toBeNull();
  });

  it("arms a timer a moment after the end, never longer than a timer can wait", () => {
    expect(timerFor(0)).toBe(1_000);
    expect(timerFor(90 * 86_400_000)).toBe(2 ** 31 - 1);
  });
});

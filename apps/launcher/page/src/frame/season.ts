// The season's end: the home content is fetched again once it has passed.
const LONGEST_TIMER_MS = 2 ** 31 - 1;

/** Milliseconds until the season ends; null when it has no end or the end cannot be read. */
export function untilSeasonEnds(until: string | null | undefined, now: number): number | null {
  if (!until) return null;
  const end = Date.parse(until);
  if (Number.isNaN(end)) return null;
  return Math.max(0, end - now);
}

/** The wait to arm: a timer cannot wait longer than about 24 days, so a longer one is re-armed. */
export function timerFor(remaining: number): number {
  return Math.min(remaining + 1_000, LONGEST_TIMER_MS);
}

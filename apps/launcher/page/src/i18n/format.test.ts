import { describe, expect, it } from "vitest";
import {
  formatBytes,
  formatChatDay,
  formatChatTime,
  formatDuration,
  formatList,
  formatMemoryMb,
  formatMessageStamp,
  formatMoment,
  formatNumber,
  formatPercent,
  percentParts,
} from "./format";
import { i18n } from "./index";

describe("formatting", () => {
  it("formats byte sizes with 1024 steps above 1000", () => {
    expect(formatBytes(999, "en")).toBe("999 B");
    expect(formatBytes(1000, "en")).toBe("1 KB");
    expect(formatBytes(1_023_999, "en")).toBe("1 MB");
    expect(formatBytes(1536, "tr")).toBe("1,5 KB");
    expect(formatBytes(5 * 1024 ** 4, "en")).toBe("5 TB");
  });

  it("formats memory, numbers and percentages by locale", () => {
    expect(formatMemoryMb(1536, "tr")).toBe("1,5 GB");
    expect(formatMemoryMb(1536, "en")).toBe("1.5 GB");
    expect(formatMemoryMb(512.4, "en")).toBe("512 MB");
    expect(formatNumber(12345.5, "tr")).toBe("12.345,5");
    expect(formatNumber(12345.5, "en")).toBe("12,345.5");
    expect(formatPercent(42.4, "tr")).toBe("%42");
    expect(formatPercent(142, "en")).toBe("100%");
    expect(percentParts(7, "tr")).toEqual({ figures: "7", signFirst: true });
    expect(percentParts(7, "en")).toEqual({ figures: "7", signFirst: false });
  });

  it("formats durations in the current language", async () => {
    await i18n.changeLanguage("tr");
    expect(formatDuration(3 * 3600 + 5 * 60)).toBe("3 sa 5 dk");
    expect(formatDuration(7200)).toBe("2 sa");
    expect(formatDuration(-4)).toBe("0 sn");
  });

  it("formats moments, chat days and stamps in local calendar days", async () => {
    await i18n.changeLanguage("tr");
    const now = new Date(2026, 4, 20, 0, 10);
    expect(formatMoment(now.getTime() - 30_000, now, "en")).toBe("az önce");
    expect(formatMoment(now.getTime() - 5 * 60_000, now, "en")).toBe("5 minutes ago");
    expect(formatChatDay(new Date(2026, 4, 20, 0, 1), now, "tr")).toBe("Bugün");
    // twenty minutes earlier, but the day before on the wall clock
    expect(formatChatDay(new Date(2026, 4, 19, 23, 50), now, "tr")).toBe("Dün");
    expect(formatChatDay(new Date(2026, 4, 17, 12, 0), now, "en")).toBe("3 days ago");
    expect(formatChatDay(new Date(2025, 0, 2), now, "en")).toBe("2 January 2025");
    expect(formatChatTime(new Date(2026, 4, 20, 7, 5), "en")).toBe("07:05");
    expect(formatMessageStamp(new Date(2026, 4, 19, 9, 0), "dün", now, "tr")).toBe("dün");
  });

  it("joins lists with the locale's words", () => {
    expect(formatList(["a", "b", "c"], "and", "en")).toBe("a, b and c");
    expect(formatList(["a", "b"], "or", "tr")).toBe("a veya b");
  });
});

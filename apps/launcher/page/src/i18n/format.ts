// Numbers, sizes, durations and dates in the page's current language.
import { currentLanguage, i18n, type Language } from "./index";

export function localeOf(language: Language = currentLanguage()): string {
  return language === "en" ? "en-GB" : "tr-TR";
}

const cache = new Map<string, unknown>();

function cached<T>(kind: string, locale: string, options: object, make: () => T): T {
  const key = `${kind}|${locale}|${JSON.stringify(options)}`;
  let formatter = cache.get(key) as T | undefined;
  if (!formatter) {
    formatter = make();
    cache.set(key, formatter);
  }
  return formatter;
}

export function numberFormat(options: Intl.NumberFormatOptions = {}, language?: Language): Intl.NumberFormat {
  const locale = localeOf(language);
  return cached("number", locale, options, () => new Intl.NumberFormat(locale, options));
}

export function dateFormat(options: Intl.DateTimeFormatOptions, language?: Language): Intl.DateTimeFormat {
  const locale = localeOf(language);
  return cached("date", locale, options, () => new Intl.DateTimeFormat(locale, options));
}

export function formatNumber(value: number, language?: Language): string {
  return numberFormat({}, language).format(value);
}

const BYTE_UNITS = ["B", "KB", "MB", "GB", "TB"];

export function formatBytes(bytes: number, language?: Language): string {
  let value = Math.round(Math.max(0, bytes));
  let unit = 0;
  while (value >= 1000 && unit < BYTE_UNITS.length - 1) {
    value = Math.round((value / 1024) * 10) / 10;
    unit += 1;
  }
  return `${numberFormat({ maximumFractionDigits: unit === 0 ? 0 : 1 }, language).format(value)} ${BYTE_UNITS[unit]}`;
}

export function formatRate(bytesPerSecond: number): string {
  return i18n.t("units.perSecond", { size: formatBytes(bytesPerSecond) });
}

function clampPercent(value: number): number {
  return Math.min(100, Math.max(0, Math.round(value)));
}

export function formatPercent(value: number, language?: Language): string {
  return numberFormat({ style: "percent", maximumFractionDigits: 0 }, language).format(clampPercent(value) / 100);
}

/** The figures of a percentage and whether the sign comes first (it does in Turkish). */
export function percentParts(value: number, language?: Language): { figures: string; signFirst: boolean } {
  const parts = numberFormat({ style: "percent", maximumFractionDigits: 0 }, language).formatToParts(
    clampPercent(value) / 100,
  );
  const sign = parts.findIndex((part) => part.type === "percentSign");
  const firstFigure = parts.findIndex((part) => part.type === "integer");
  const figures = parts
    .filter((part) => part.type === "integer" || part.type === "group")
    .map((part) => part.value)
    .join("");
  return { figures, signFirst: sign >= 0 && sign < firstFigure };
}

export function formatMemoryMb(megabytes: number, language?: Language): string {
  if (megabytes < 1024) return `${numberFormat({ maximumFractionDigits: 0 }, language).format(Math.round(megabytes))} MB`;
  return `${numberFormat({ maximumFractionDigits: 1 }, language).format(megabytes / 1024)} GB`;
}

export function formatDuration(seconds: number): string {
  const total = Math.max(0, Math.round(seconds));
  const hours = Math.floor(total / 3600);
  const minutes = Math.floor((total % 3600) / 60);
  if (hours > 0 && minutes > 0) return i18n.t("units.hoursMinutes", { hours, minutes });
  if (hours > 0) return i18n.t("units.hours", { hours });
  if (minutes > 0) return i18n.t("units.minutes", { minutes });
  return i18n.t("units.seconds", { seconds: total });
}

export function formatRelativeTime(amount: number, unit: Intl.RelativeTimeFormatUnit, language?: Language): string {
  const locale = localeOf(language);
  const numeric = Math.abs(amount) <= 1 ? "auto" : "always";
  return cached("relative", locale, { numeric }, () => new Intl.RelativeTimeFormat(locale, { numeric })).format(
    amount,
    unit,
  );
}

export function formatList(items: string[], kind: "and" | "or" = "and", language?: Language): string {
  const locale = localeOf(language);
  const type = kind === "or" ? "disjunction" : "conjunction";
  return cached("list", locale, { type }, () => new Intl.ListFormat(locale, { style: "long", type })).format(items);
}

function dayMonth(date: Date, language?: Language): string {
  return dateFormat({ day: "numeric", month: "long" }, language).format(date);
}

/** A moment against now: "just now", minutes, hours or days ago, or the date. */
export function formatMoment(at: Date | number, now: Date | number = Date.now(), language?: Language): string {
  const then = typeof at === "number" ? at : at.getTime();
  const current = typeof now === "number" ? now : now.getTime();
  const diff = current - then;
  if (diff < 0) return -diff <= 5 * 60_000 ? i18n.t("units.justNow") : dayMonth(new Date(then), language);
  if (diff < 60_000) return i18n.t("units.justNow");
  if (diff < 3_600_000) return formatRelativeTime(-Math.floor(diff / 60_000), "minute", language);
  if (diff < 86_400_000) return formatRelativeTime(-Math.floor(diff / 3_600_000), "hour", language);
  if (diff < 30 * 86_400_000) return formatRelativeTime(-Math.floor(diff / 86_400_000), "day", language);
  return dayMonth(new Date(then), language);
}

/** Calendar days between two moments, counted in local wall-clock time. */
function calendarDaysBetween(earlier: Date, later: Date): number {
  const wall = (date: Date) => Date.UTC(date.getFullYear(), date.getMonth(), date.getDate());
  return Math.round((wall(later) - wall(earlier)) / 86_400_000);
}

export function formatChatDay(at: Date, now: Date = new Date(), language?: Language): string {
  const days = calendarDaysBetween(at, now);
  if (days === 0) return i18n.t("units.today");
  if (days === 1) return i18n.t("units.yesterday");
  if (days > 1 && days <= 6) return formatRelativeTime(-days, "day", language);
  const options: Intl.DateTimeFormatOptions =
    at.getFullYear() === now.getFullYear()
      ? { day: "numeric", month: "long" }
      : { day: "numeric", month: "long", year: "numeric" };
  return dateFormat(options, language).format(at);
}

export function formatChatTime(at: Date, language?: Language): string {
  return dateFormat({ hour: "2-digit", minute: "2-digit", hourCycle: "h23" }, language).format(at);
}

export function formatMessageStamp(at: Date, yesterday: string, now: Date = new Date(), language?: Language): string {
  const days = calendarDaysBetween(at, now);
  if (days === 0) return formatChatTime(at, language);
  if (days === 1) return yesterday;
  if (days > 1 && days <= 6) return dateFormat({ weekday: "short" }, language).format(at);
  const options: Intl.DateTimeFormatOptions =
    at.getFullYear() === now.getFullYear()
      ? { day: "numeric", month: "short" }
      : { day: "numeric", month: "short", year: "numeric" };
  return dateFormat(options, language).format(at);
}

export function formatFullStamp(at: Date, language?: Language): string {
  return dateFormat(
    { weekday: "long", day: "numeric", month: "long", year: "numeric", hour: "2-digit", minute: "2-digit", hourCycle: "h23" },
    language,
  ).format(at);
}

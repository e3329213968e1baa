// The page's text engine and its two languages. Turkish is built in and is the fallback;
// English is fetched the first time it is needed.
import i18next, { type i18n as I18n } from "i18next";
import { initReactI18next } from "react-i18next";
import { flushSync } from "react-dom";
import tr from "./tr";

export type Language = "tr" | "en";
export type LanguagePick = "auto" | Language;

export const languageNames: Record<Language, string> = { tr: "Türkçe", en: "English" };

export const i18n: I18n = i18next.createInstance();
void i18n.use(initReactI18next).init({
  resources: { tr: { translation: tr } },
  lng: "tr",
  fallbackLng: "tr",
  ns: ["translation"],
  defaultNS: "translation",
  interpolation: { escapeValue: false },
  returnNull: false,
  returnEmptyString: true,
  initAsync: false,
});

/** What the backend tells every page about the system before the page's scripts run. */
export type SystemFacts = { language?: string | null; timeZone?: string | null; region?: string | null };

declare global {
  interface Window {
    __ZR_SYSTEM__?: SystemFacts;
  }
}

const TURKISH_TIME_ZONES = new Set(["europe/istanbul", "asia/istanbul", "turkey", "asia/famagusta"]);

function nonEmpty(value: unknown): string | null {
  return typeof value === "string" && value.trim() !== "" ? value : null;
}

function webViewTimeZone(): string | null {
  try {
    return nonEmpty(Intl.DateTimeFormat().resolvedOptions().timeZone);
  } catch {
    return null;
  }
}

function webViewLanguage(): string | null {
  if (typeof navigator === "undefined") return null;
  return nonEmpty(navigator.languages?.[0]) ?? nonEmpty(navigator.language);
}

/** Decides the language from the facts: a Turkish time zone or region wins over the language tag. */
export function languageFromFacts(tag: string | null, timeZone: string | null, region: string | null): Language {
  if (timeZone && TURKISH_TIME_ZONES.has(timeZone.trim().toLowerCase())) return "tr";
  if (region && region.trim().toUpperCase() === "TR") return "tr";
  if (!tag) return "en";
  const first = tag.trim().toLowerCase().split(/[-_.@]/)[0];
  return first === "tr" ? "tr" : "en";
}

export function systemLanguage(): Language {
  const facts: SystemFacts =
    typeof window !== "undefined" && typeof window.__ZR_SYSTEM__ === "object" && window.__ZR_SYSTEM__ !== null
      ? window.__ZR_SYSTEM__
      : {};
  const tag = nonEmpty(facts.language) ?? webViewLanguage();
  const timeZone = nonEmpty(facts.timeZone) ?? webViewTimeZone();
  const region = nonEmpty(facts.region);
  return languageFromFacts(tag, timeZone, region);
}

export function resolveLanguage(pick: LanguagePick): Language {
  return pick === "auto" ? systemLanguage() : pick;
}

export function currentLanguage(): Language {
  return i18n.language === "en" ? "en" : "tr";
}

type EnglishModule = { default: Record<string, unknown> };
let loadEnglish: () => Promise<EnglishModule> = () => import("./en");

/** Replaces how English is fetched; tests use it to simulate a failed fetch. */
export function setEnglishLoader(loader: () => Promise<EnglishModule>): void {
  loadEnglish = loader;
}

export async function ensureEnglish(): Promise<void> {
  if (i18n.hasResourceBundle("en", "translation")) return;
  const english = await loadEnglish();
  if (!i18n.hasResourceBundle("en", "translation")) i18n.addResourceBundle("en", "translation", english.default);
}

function applyLanguage(language: Language): void {
  void i18n.changeLanguage(language);
  if (typeof document !== "undefined") document.documentElement.lang = language;
}

export async function initLanguage(pick: LanguagePick): Promise<Language> {
  const language = resolveLanguage(pick);
  if (language === "en") await ensureEnglish();
  applyLanguage(language);
  return language;
}

function supportsTypedViewTransitions(): boolean {
  if (typeof document === "undefined" || !("startViewTransition" in document)) return false;
  try {
    return typeof CSS !== "undefined" && CSS.supports("selector(:active-view-transition-type(a))");
  } catch {
    return false;
  }
}

let switchCounter = 0;

/**
 * Switches the shown language. The last call wins: a call overtaken by a later one while it
 * waits changes nothing. Fails, changing nothing, when English cannot be fetched.
 */
export async function switchLanguage(pick: LanguagePick, settle = 0): Promise<Language> {
  const ticket = ++switchCounter;
  const language = resolveLanguage(pick);
  const english = language === "en" ? ensureEnglish() : null;
  english?.catch(() => {});
  if (settle > 0) await new Promise((resolve) => setTimeout(resolve, settle));
  if (english) await english;
  if (ticket !== switchCounter) return currentLanguage();
  if (language === currentLanguage()) return language;

  const change = () => flushSync(() => applyLanguage(language));
  if (supportsTypedViewTransitions()) {
    const start = (document as Document & {
      startViewTransition(options: { update: () => void; types: string[] }): { finished: Promise<void> };
    }).startViewTransition;
    try {
      const transition = start.call(document, { update: change, types: ["language"] });
      await transition.finished.catch(() => {});
    } catch {
      if (currentLanguage() !== language) change();
    }
  } else {
    change();
  }
  return language;
}

/** Upper-cases the first letter by the rules of the current language ("i" becomes "İ" in Turkish). */
export function upperFirst(text: string, language: Language = currentLanguage()): string {
  if (!text) return text;
  const first = String.fromCodePoint(text.codePointAt(0)!);
  return first.toLocaleUpperCase(language === "tr" ? "tr-TR" : "en-GB") + text.slice(first.length);
}

/** Collapses the white space of an assembled sentence so that an empty value leaves no gap. */
export function tidySentence(text: string): string {
  return text.replace(/\s+/g, " ").trim();
}

import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import {
  currentLanguage,
  ensureEnglish,
  i18n,
  initLanguage,
  languageFromFacts,
  setEnglishLoader,
  switchLanguage,
  systemLanguage,
  upperFirst,
} from "./index";

const realLoader = () => import("./en");

afterEach(async () => {
  setEnglishLoader(realLoader);
  delete window.__ZR_SYSTEM__;
  await i18n.changeLanguage("tr");
});

describe("system language", () => {
  it.each([
    [null, null, null, "en"],
    ["tr_TR.UTF-8", null, null, "tr"],
    ["TR-tr", null, null, "tr"],
    ["tr@latin", null, null, "tr"],
    ["trk", null, null, "en"],
    ["en-TR", null, null, "en"],
    ["en-GB", " Europe/Istanbul ", null, "tr"],
    ["en-US", "ASIA/FAMAGUSTA", null, "tr"],
    ["en-US", "Europe/Berlin", "tr", "tr"],
    ["de-DE", "Europe/Berlin", "DE", "en"],
  ] as const)("tag %s, zone %s, region %s gives %s", (tag, zone, region, expected) => {
    expect(languageFromFacts(tag, zone, region)).toBe(expected);
  });

  it("reads the backend's facts first and the web view's where they are empty", () => {
    window.__ZR_SYSTEM__ = { language: "", timeZone: null, region: "TR" };
    expect(systemLanguage()).toBe("tr");
    window.__ZR_SYSTEM__ = { language: "tr-TR", timeZone: "America/New_York", region: null };
    expect(systemLanguage()).toBe("tr");
    window.__ZR_SYSTEM__ = { language: "en-US", timeZone: "America/New_York", region: null };
    expect(systemLanguage()).toBe("en");
  });
});

describe("text lookup", () => {
  beforeEach(async () => {
    await ensureEnglish();
  });

  it("picks plural forms per language and falls back to the bare key", async () => {
    await i18n.changeLanguage("en");
    // English base plus _one
    expect(i18n.t("instances.count", { count: 1 })).toBe("1 installation");
    expect(i18n.t("instances.count", { count: 0 })).toBe("0 installations");
    expect(i18n.t("instances.count", { count: 2 })).toBe("2 installations");
    // English _one and _other, Turkish base only
    expect(i18n.t("units.files", { count: 1 })).toBe("1 file");
    expect(i18n.t("units.files", { count: 3 })).toBe("3 files");
    await i18n.changeLanguage("tr");
    expect(i18n.t("instances.count", { count: 1 })).toBe("1 kurulum");
    expect(i18n.t("units.files", { count: 5 })).toBe("5 dosya");
    expect(i18n.t("libraryDrop.hint", { count: 1 })).toBe("Dosyayı bir kurulumun üstüne bırak");
    expect(i18n.t("libraryDrop.hint", { count: 2 })).toBe("Dosyaları bir kurulumun üstüne bırak");
  });

  it("keeps empty texts, falls back to Turkish, then to the key path", async () => {
    await i18n.changeLanguage("en");
    expect(i18n.t("dizPanel.rangeAfter")).toBe("");
    i18n.addResource("tr", "translation", "common.onlyTurkish", "Sadece Türkçe");
    expect(i18n.t("common.onlyTurkish")).toBe("Sadece Türkçe");
    expect(i18n.t("common.nowhere")).toBe("common.nowhere");
  });

  it("inserts values unescaped and leaves placeholders without a value", () => {
    expect(i18n.t("home.loadFailed", { reason: "<b>&" })).toBe("Kurulumlar yüklenemedi: <b>&");
    expect(i18n.t("home.loadFailed")).toBe("Kurulumlar yüklenemedi: {{reason}}");
  });
});

describe("switching", () => {
  it("lets the last of two quick switches win", async () => {
    document.documentElement.lang = "tr";
    const first = switchLanguage("en", 20);
    const second = switchLanguage("tr", 0);
    expect(await second).toBe("tr");
    expect(await first).toBe("tr");
    expect(currentLanguage()).toBe("tr");
    expect(document.documentElement.lang).toBe("tr");
  });

  it("changes nothing when English cannot be fetched, and tries again later", async () => {
    const loader = vi.fn().mockRejectedValue(new Error("offline"));
    i18n.removeResourceBundle("en", "translation");
    setEnglishLoader(loader);
    await expect(switchLanguage("en")).rejects.toThrow("offline");
    expect(currentLanguage()).toBe("tr");
    // at start, a failed fetch leaves Turkish
    await expect(initLanguage("en")).rejects.toThrow("offline");
    expect(currentLanguage()).toBe("tr");
    setEnglishLoader(realLoader);
    expect(await switchLanguage("en")).toBe("en");
    expect(document.documentElement.lang).toBe("en");
    expect(loader).toHaveBeenCalledTimes(2);
  });

  it("does not fire a change when the language is already shown", async () => {
    const changed = vi.fn();
    i18n.on("languageChanged", changed);
    expect(await switchLanguage("tr")).toBe("tr");
    i18n.off("languageChanged", changed);
    expect(changed).not.toHaveBeenCalled();
  });

  it("resolves automatic through the system facts", async () => {
    window.__ZR_SYSTEM__ = { language: "en-GB", timeZone: "Europe/London", region: "GB" };
    expect(await initLanguage("auto")).toBe("en");
    window.__ZR_SYSTEM__ = { language: "en-GB", timeZone: "Europe/Istanbul", region: null };
    expect(await switchLanguage("auto")).toBe("tr");
  });
});

describe("upper-casing a first letter", () => {
  it("follows the language's rules", () => {
    expect(upperFirst("ispanyolca", "tr")).toBe("İspanyolca");
    expect(upperFirst("island", "en")).toBe("Island");
  });
});

import { afterEach, describe, expect, it } from "vitest";
import { ensureEnglish, i18n } from "./index";
import { importOutcome, importWhat } from "./importTexts";

afterEach(async () => {
  await i18n.changeLanguage("tr");
});

describe("import sentences", () => {
  it("put the source where each language wants it", async () => {
    expect(importWhat("worlds", "curseForge")).toBe("CurseForge'daki dünyalar");
    expect(importOutcome("failed", importWhat("servers", "prism"))).toBe("Prism Launcher'daki sunucu listesi aktarılamadı");
    await ensureEnglish();
    await i18n.changeLanguage("en");
    expect(importWhat("worlds", "curseForge")).toBe("worlds from CurseForge");
    expect(importOutcome("unreadable", importWhat("options", "tLauncher"))).toBe("Could not read game options from TLauncher");
  });

  it("upper-cases the object by Turkish rules and leaves no gap for an empty value", async () => {
    expect(importOutcome("failed", "ışık paketleri")).toBe("Işık paketleri aktarılamadı");
    expect(importOutcome("failed", "indirmeler")).toBe("İndirmeler aktarılamadı");
    i18n.addResource("tr", "translation", "import.at.empty", "");
    expect(importWhat("worlds", "empty" as never)).toBe("dünyalar");
  });
});

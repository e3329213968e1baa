import { describe, expect, it } from "vitest";
import { playErrorAction, withoutRetry } from "./errors";
import { createSounds, renderSound } from "./sounds";

describe("play errors", () => {
  it.each([
    ["DUNYA-ACIK", "none"],
    ["MSA-TOKEN", "signIn"],
    ["KC-YOK", "signIn"],
    ["HESAP-YOK", "addAccount"],
    ["DISK-DOLU", "settingsData"],
    ["OYUN-ACIK", "copyDetails"],
    ["TASI-SURUYOR", "copyDetails"],
    ["IPTAL", "copyDetails"],
    ["INDIRME", "troubleshoot"],
  ])("%s offers %s", (code, action) => expect(playErrorAction(code)).toBe(action));

  it("drops a closing try-again", () => {
    expect(withoutRetry("Dosyalar indirilemedi. Tekrar dene.")).toBe("Dosyalar indirilemedi.");
    expect(withoutRetry("Files could not be downloaded. Try again")).toBe("Files could not be downloaded.");
    expect(withoutRetry("Disk dolu.")).toBe("Disk dolu.");
  });
});

describe("sounds", () => {
  it("renders short, bounded tones and caps the volume", () => {
    for (const name of ["play", "success", "error"] as const) {
      const samples = renderSound(name, 8_000);
      expect(samples.length).toBeGreaterThan(0);
      expect(samples.length).toBeLessThan(8_000);
      expect(Math.max(...samples.map(Math.abs))).toBeLessThanOrEqual(1);
    }
    expect(createSounds(() => ({ sounds: true, soundVolume: 250 })).volumeOf()).toBe(1);
  });
});

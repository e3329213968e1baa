import { describe, expect, it } from "vitest";
import { namesToOffer } from "./FoundNames";

describe("names from other launchers", () => {
  it("are offered once each, trimmed, and only when not saved yet", () => {
    expect(namesToOffer(["Madenci_Ali", null, " KaziciAyse ", "madenci_ali", "", "Yeni_Oyuncu"], ["kaziciayse"])).toEqual([
      "Madenci_Ali",
      "Yeni_Oyuncu",
    ]);
    expect(namesToOffer([null], [])).toEqual([]);
  });
});

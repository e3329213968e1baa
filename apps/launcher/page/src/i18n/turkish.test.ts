import { describe, expect, it } from "vitest";
import {
  clockEnding,
  englishNumberWords,
  formatQuantity,
  parseAmount,
  turkishNumberWords,
  withSuffix,
} from "./turkish";

describe("Turkish endings", () => {
  it.each([
    ["14:00", "te", "e"],
    ["10:30", "da", "a"],
    ["12:40", "ta", "a"],
    ["09:06", "da", "ya"],
    ["00:00", "da", "a"],
    ["20:00", "de", "ye"],
  ])("clock %s: locative %s, dative %s", (time, locative, dative) => {
    expect(clockEnding(time, "locative")).toBe(locative);
    expect(clockEnding(time, "dative")).toBe(dative);
  });

  it.each([
    ["Ankara", "dative", "Ankara'ya"],
    ["Ankara", "accusative", "Ankara'yı"],
    ["Ankara", "genitive", "Ankara'nın"],
    ["100 TL", "locative", "100 TL'de"],
    ["100 TL", "dative", "100 TL'ye"],
    ["40", "locative", "40'ta"],
    ["40", "ablative", "40'tan"],
    ["18:30", "locative", "18:30'da"],
    ["Köy", "genitive", "Köy'ün"],
  ] as const)("%s in the %s case is %s", (value, grammaticalCase, expected) => {
    expect(withSuffix(value, grammaticalCase, "tr")).toBe(expected);
  });

  it("leaves English values unchanged", () => {
    expect(withSuffix(" 100 TL ", "dative", "en")).toBe("100 TL");
  });
});

describe("number words", () => {
  it.each([
    [0, "sıfır"],
    [1000, "bin"],
    [1001, "bin bir"],
    [2_000_000, "iki milyon"],
    [1_100, "bin yüz"],
    [245_300, "iki yüz kırk beş bin üç yüz"],
  ])("%i in Turkish is %s", (n, words) => expect(turkishNumberWords(n)).toBe(words));

  it.each([
    [0, "zero"],
    [1_000_105, "one million one hundred and five"],
    [1_000_050, "one million and fifty"],
    [342, "three hundred and forty-two"],
  ])("%i in English is %s", (n, words) => expect(englishNumberWords(n)).toBe(words));
});

describe("amounts", () => {
  it.each([
    ["1,5k", 1500],
    ["2 milyon", 2_000_000],
    ["12.345", 12345],
    ["12 345", 12345],
    [" 3 BİN ", 3000],
    ["250", 250],
    ["1.5", null],
    ["12,5", null],
    ["abc", null],
  ])("%s reads as %s", (text, amount) => expect(parseAmount(text)).toBe(amount));

  it("joins quantity and item by language", () => {
    expect(formatQuantity(1, "Elmas", "en")).toBe("Elmas");
    expect(formatQuantity(1200, "Elmas", "en")).toBe("1,200\u00a0×\u00a0Elmas");
    expect(formatQuantity(1200, "Elmas", "tr")).toBe("1.200 Elmas");
  });
});

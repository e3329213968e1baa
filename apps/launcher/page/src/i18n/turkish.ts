// Turkish endings and number words, computed from values instead of stored with the texts,
// and reading of amounts the player types.
import { currentLanguage, type Language } from "./index";
import { numberFormat } from "./format";

export type ClockCase = "locative" | "dative";

const LAST_DIGIT: Record<ClockCase, string[]> = {
  locative: ["", "de", "de", "te", "te", "te", "da", "de", "de", "da"],
  dative: ["", "e", "ye", "e", "e", "e", "ya", "ye", "e", "a"],
};
const TENS_DIGIT: Record<ClockCase, string[]> = {
  locative: ["", "da", "de", "da", "ta", "de"],
  dative: ["", "a", "ye", "a", "a", "ye"],
};

/** The ending written after a clock time ("14:00'te", "10:30'a kadar"). */
export function clockEnding(time: string, grammaticalCase: ClockCase): string {
  const match = /(\d{1,2})\s*[:.]\s*(\d{2})\s*$/.exec(time.trim());
  const hours = match ? Number(match[1]) : 0;
  const minutes = match ? Number(match[2]) : 0;
  const n = minutes !== 0 ? minutes : hours;
  if (n === 0) return grammaticalCase === "locative" ? "da" : "a";
  const last = n % 10;
  if (last !== 0) return LAST_DIGIT[grammaticalCase][last];
  return TENS_DIGIT[grammaticalCase][Math.floor(n / 10) % 10] ?? (grammaticalCase === "locative" ? "da" : "a");
}

const UNITS_TR = ["", "bir", "iki", "üç", "dört", "beş", "altı", "yedi", "sekiz", "dokuz"];
const TENS_TR = ["", "on", "yirmi", "otuz", "kırk", "elli", "altmış", "yetmiş", "seksen", "doksan"];

function belowThousandTr(n: number): string[] {
  const words: string[] = [];
  const hundreds = Math.floor(n / 100);
  if (hundreds > 0) {
    if (hundreds > 1) words.push(UNITS_TR[hundreds]);
    words.push("yüz");
  }
  const tens = Math.floor((n % 100) / 10);
  if (tens > 0) words.push(TENS_TR[tens]);
  if (n % 10 > 0) words.push(UNITS_TR[n % 10]);
  return words;
}

export function turkishNumberWords(value: number): string {
  let n = Math.floor(Math.abs(value));
  if (n === 0) return "sıfır";
  const groups: [number, string][] = [
    [1_000_000_000, "milyar"],
    [1_000_000, "milyon"],
    [1_000, "bin"],
  ];
  const words: string[] = [];
  for (const [size, name] of groups) {
    const count = Math.floor(n / size);
    n %= size;
    if (count === 0) continue;
    if (!(size === 1_000 && count === 1)) words.push(...belowThousandTr(count));
    words.push(name);
  }
  words.push(...belowThousandTr(n));
  return words.join(" ");
}

const ONES_EN = [
  "", "one", "two", "three", "four", "five", "six", "seven", "eight", "nine", "ten", "eleven", "twelve",
  "thirteen", "fourteen", "fifteen", "sixteen", "seventeen", "eighteen", "nineteen",
];
const TENS_EN = ["", "", "twenty", "thirty", "forty", "fifty", "sixty", "seventy", "eighty", "ninety"];

function belowHundredEn(n: number): string {
  if (n < 20) return ONES_EN[n];
  const tens = TENS_EN[Math.floor(n / 10)];
  return n % 10 ? `${tens}-${ONES_EN[n % 10]}` : tens;
}

function belowThousandEn(n: number): string {
  const hundreds = Math.floor(n / 100);
  const rest = n % 100;
  if (hundreds === 0) return belowHundredEn(rest);
  return rest ? `${ONES_EN[hundreds]} hundred and ${belowHundredEn(rest)}` : `${ONES_EN[hundreds]} hundred`;
}

export function englishNumberWords(value: number): string {
  let n = Math.floor(Math.abs(value));
  if (n === 0) return "zero";
  const parts: string[] = [];
  for (const [size, name] of [
    [1_000_000_000, "billion"],
    [1_000_000, "million"],
    [1_000, "thousand"],
  ] as [number, string][]) {
    const count = Math.floor(n / size);
    n %= size;
    if (count) parts.push(`${belowThousandEn(count)} ${name}`);
  }
  if (n) parts.push(parts.length > 0 && n < 100 ? `and ${belowHundredEn(n)}` : belowThousandEn(n));
  return parts.join(" ");
}

export type SuffixCase = "locative" | "ablative" | "dative" | "accusative" | "genitive";

const LETTER_NAMES: Record<string, string> = {
  A: "a", B: "be", C: "ce", Ç: "çe", D: "de", E: "e", F: "fe", G: "ge", Ğ: "ge", H: "he", I: "ı", İ: "i",
  J: "je", K: "ke", L: "le", M: "me", N: "ne", O: "o", Ö: "ö", P: "pe", Q: "kü", R: "re", S: "se", Ş: "şe",
  T: "te", U: "u", Ü: "ü", V: "ve", W: "ve", X: "iks", Y: "ye", Z: "ze",
};
const VOWELS = "aeıioöuüâîû";
const HARD = "çfhkpsşt";

function lastNumberWord(digits: string): string {
  const words = turkishNumberWords(Number(digits)).split(" ");
  return words[words.length - 1];
}

function spokenWord(value: string): string {
  const time = /(\d{1,2})[:.](\d{2})$/.exec(value);
  if (time) {
    const minutes = Number(time[2]);
    return lastNumberWord(String(minutes !== 0 ? minutes : Number(time[1])));
  }
  const words = value.split(/\s+/);
  const last = words[words.length - 1].replace(/[.,\s]/g, "");
  const digits = /(\d+)$/.exec(last);
  if (digits) return lastNumberWord(digits[1]);
  const capitals = /(?:^|[^A-ZÇĞİÖŞÜ])([A-ZÇĞİÖŞÜ]{1,3})$/u.exec(last) ?? /^([A-ZÇĞİÖŞÜ]{1,3})$/u.exec(last);
  if (capitals) return LETTER_NAMES[capitals[1].slice(-1)] ?? last;
  return last;
}

/** The value with its Turkish case ending after an apostrophe; English takes the value as it is. */
export function withSuffix(value: string, grammaticalCase: SuffixCase, language: Language = currentLanguage()): string {
  const trimmed = value.trim();
  if (language !== "tr") return trimmed;
  const word = [...spokenWord(trimmed).toLocaleLowerCase("tr-TR")].filter((c) => /[a-zçğıöşüâîû]/.test(c)).join("");
  const vowels = [...word].filter((c) => VOWELS.includes(c));
  const vowel = vowels.length ? vowels[vowels.length - 1] : "e";
  const lastLetter = word.slice(-1);
  const endsInVowel = lastLetter !== "" && VOWELS.includes(lastLetter);
  const two = "aıouâû".includes(vowel) ? "a" : "e";
  const four = "aıâ".includes(vowel) ? "ı" : "ouû".includes(vowel) ? "u" : "öü".includes(vowel) ? "ü" : "i";
  const d = lastLetter !== "" && HARD.includes(lastLetter) ? "t" : "d";
  let ending: string;
  switch (grammaticalCase) {
    case "locative":
      ending = d + two;
      break;
    case "ablative":
      ending = d + two + "n";
      break;
    case "dative":
      ending = (endsInVowel ? "y" : "") + two;
      break;
    case "accusative":
      ending = (endsInVowel ? "y" : "") + four;
      break;
    case "genitive":
      ending = (endsInVowel ? "n" : "") + four + "n";
      break;
  }
  return `${trimmed}'${ending}`;
}

/** Reads an amount the player typed ("1,5k", "2 milyon", "12.345"); null when it is none. */
export function parseAmount(text: string): number | null {
  const cleaned = text.trim().toLocaleLowerCase("tr-TR").replace(/\s+/g, " ");
  const scaled = /^(\d+(?:[.,]\d{1,3})?) ?(k|bin|m|mn|milyon|million)$/.exec(cleaned);
  if (scaled) {
    const number = Number(scaled[1].replace(",", "."));
    const factor = scaled[2] === "k" || scaled[2] === "bin" ? 1_000 : 1_000_000;
    return Math.round(number * factor);
  }
  if (/^\d{1,3}(?:[., ]\d{3})+$/.test(cleaned)) return Number(cleaned.replace(/[., ]/g, ""));
  if (/^\d+$/.test(cleaned)) return Number(cleaned);
  return null;
}

export function formatAmount(amount: number, language?: Language): string {
  return numberFormat({ maximumFractionDigits: 0 }, language).format(Math.round(amount));
}

/** A quantity and an item: "3 × Elmas" in English style, "3 Elmas" in Turkish; one gives the item alone. */
export function formatQuantity(quantity: number, item: string, language: Language = currentLanguage()): string {
  if (quantity === 1) return item;
  const figure = formatAmount(quantity, language);
  return language === "en" ? `${figure}\u00a0×\u00a0${item}` : `${figure} ${item}`;
}

export function formatDeal(quantity: number, item: string, price: string, language: Language = currentLanguage()): string {
  return `${formatQuantity(quantity, item, language)} = ${price}`;
}

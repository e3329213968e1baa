import { describe, expect, it } from "vitest";
import tr from "./tr";
import en from "./en";

type Tree = { [key: string]: string | Tree };

function leaves(tree: Tree, prefix = ""): Map<string, string> {
  const out = new Map<string, string>();
  for (const [key, value] of Object.entries(tree)) {
    const path = prefix ? `${prefix}.${key}` : key;
    if (typeof value === "string") out.set(path, value);
    else for (const [k, v] of leaves(value, path)) out.set(k, v);
  }
  return out;
}

const PLURAL = /_(one|other)$/;
const base = (key: string) => key.replace(PLURAL, "");

describe("text dictionaries", () => {
  const trTexts = leaves(tr as unknown as Tree);
  const enTexts = leaves(en as unknown as Tree);

  it("have the same sections in the same order", () => {
    expect(Object.keys(en)).toEqual(Object.keys(tr));
  });

  it("have the same keys apart from plural variants", () => {
    const trBases = new Set([...trTexts.keys()].map(base));
    const enBases = new Set([...enTexts.keys()].map(base));
    expect([...enBases].filter((k) => !trBases.has(k))).toEqual([]);
    expect([...trBases].filter((k) => !enBases.has(k))).toEqual([]);
  });

  it("give every Turkish plural pair its English pair", () => {
    for (const key of trTexts.keys()) {
      if (!PLURAL.test(key)) continue;
      expect(enTexts.has(key), key).toBe(true);
    }
  });

  it("use camelCase keys, at most five segments, no markup", () => {
    for (const [key, text] of [...trTexts, ...enTexts]) {
      expect(key.split(".").length, key).toBeLessThanOrEqual(5);
      for (const segment of base(key).split(".")) expect(segment, key).toMatch(/^[a-z][A-Za-z0-9]*$/);
      expect(text, key).not.toMatch(/<[a-z/]/i);
    }
  });

  it("use the same placeholders in both languages, except the Turkish grammar values", () => {
    const names = (text: string) => new Set([...text.matchAll(/\{\{(\w+)\}\}/g)].map((m) => m[1]));
    const grammar = new Set(["ending", "at", "from", "What", "what"]);
    for (const [key, trText] of trTexts) {
      const enText = enTexts.get(key) ?? enTexts.get(`${base(key)}_other`) ?? enTexts.get(base(key));
      if (enText === undefined) continue;
      const a = [...names(trText)].filter((n) => !grammar.has(n)).sort();
      const b = [...names(enText)].filter((n) => !grammar.has(n)).sort();
      expect(b, key).toEqual(a);
    }
  });
});

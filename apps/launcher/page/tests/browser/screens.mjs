// The browser test's walks over the screens: accessibility and screenshots of every screen of
// routes.mjs, the onboarding steps, and the timing of the Undo toast.
import { mkdirSync } from "node:fs";
import { join } from "node:path";
import { SCREENS } from "./routes.mjs";

const AXE_TAGS = ["wcag2a", "wcag2aa", "wcag21a", "wcag21aa", "best-practice"];
const UNDO_TOAST_MS = 9_000;

/** Changes the stored page preferences; the next load reads them. */
async function setPrefs(page, fields) {
  await page.evaluate((changes) => {
    const stored = JSON.parse(localStorage.getItem("zr.prefs") ?? "null") ?? { state: {}, version: 5 };
    stored.state = { ...stored.state, ...changes };
    localStorage.setItem("zr.prefs", JSON.stringify(stored));
  }, fields);
}

/** How many elements match once the count has held for half a second: lists fill in over a
 * few answers, and the first row is not the whole list. */
async function settledCount(page, selector) {
  let last = -1;
  let steady = 0;
  for (let i = 0; i < 50 && steady < 5; i++) {
    const count = await page.$$eval(selector, (found) => found.length);
    steady = count === last ? steady + 1 : 0;
    last = count;
    await page.waitForTimeout(100);
  }
  return last;
}

/** axe-core's serious and critical findings on what the page shows now, one line each. */
export async function accessibilityFindings(page, axeSource, where) {
  if (!(await page.evaluate(() => typeof window.axe === "object"))) await page.evaluate(axeSource);
  const violations = await page.evaluate(
    (tags) => window.axe.run(document, { runOnly: { type: "tag", values: tags }, resultTypes: ["violations"] }),
    AXE_TAGS,
  );
  return violations.violations
    .filter((violation) => violation.impact === "serious" || violation.impact === "critical")
    .map(
      (violation) =>
        `${where}: ${violation.impact} ${violation.id} (${violation.help}) at ${violation.nodes
          .slice(0, 3)
          .map((node) => node.target.join(" "))
          .join(", ")}`,
    );
}

async function open(page, base, query, path, language) {
  await page.goto(`${base}/?${query}#${path}`, { waitUntil: "load" });
  await page.waitForFunction((lang) => document.documentElement.lang === lang, language, { timeout: 10_000 });
}

/** Every screen in one language: it shows, passes axe and is photographed. */
export async function checkScreens(page, base, language, output, axeSource) {
  const failures = [];
  const folder = join(output, language);
  mkdirSync(folder, { recursive: true });
  await setPrefs(page, { language });
  for (const screen of SCREENS) {
    try {
      await open(page, base, `screen=${screen.name}${screen.query ? `&${screen.query}` : ""}`, screen.path, language);
      if (screen.open) await screen.open(page);
      await page.waitForSelector(screen.ready, { timeout: 10_000 });
      // the page settles its entrance animations before it is judged and photographed
      await page.waitForTimeout(400);
      failures.push(...(await accessibilityFindings(page, axeSource, `${language} ${screen.name}`)));
      await page.screenshot({ path: join(folder, `${screen.name}.png`) });
    } catch (error) {
      failures.push(`${language} ${screen.name}: ${error.message.split("\n")[0]}`);
    }
  }
  return failures;
}

/** The onboarding steps with every optional step present: counter, Next, Back, Finish. */
export async function walkOnboarding(page, base, language, output, axeSource) {
  const failures = [];
  const check = (condition, message) => condition || failures.push(`${language} onboarding: ${message}`);
  try {
    await setPrefs(page, { language, onboarded: false, legacyOffered: false });
    await open(page, base, "onboarding&legacy=found&import=found", "/library", language);
    const steps = ["welcome", "legacy", "import", "account", "zorvanta"];
    const stepNow = () => page.getAttribute(".onboarding", "data-step");
    await page.waitForSelector(".onboarding[data-step='welcome'][data-settled]", { timeout: 10_000 });
    check((await page.$("[inert] .screen-area")) !== null, "the screens under the onboarding are not inert");
    check((await page.$("[inert] .window-controls")) === null, "the window's buttons are inert under the onboarding");
    for (const [index, step] of steps.entries()) {
      await page.waitForSelector(`.onboarding[data-step='${step}'] .onboarding-step`, { timeout: 10_000 });
      const counter = await page.textContent(".onboarding-counter");
      check(counter?.includes(String(index + 1)) && counter.includes(String(steps.length)), `step ${step} counts "${counter}"`);
      await page.waitForTimeout(300);
      failures.push(...(await accessibilityFindings(page, axeSource, `${language} onboarding ${step}`)));
      await page.screenshot({ path: join(output, language, `onboarding-${step}.png`) });
      if (index === 1) {
        await page.click(".onboarding [data-action='back']");
        check((await stepNow()) === "welcome", "Back did not return to the first step");
        await page.click(".onboarding [data-action='next']");
        check((await stepNow()) === "legacy", "Next after Back did not return to the second step");
      }
      if (step === "legacy") {
        // bringing things over, then putting the game settings it brought back
        await page.click(".onboarding-step .check-list + .button");
        await page.waitForSelector(".onboarding-step .success-text", { timeout: 10_000 });
        await page.click(".onboarding-step .button-row .button");
        const undone = await page.textContent(".onboarding-step .button-row p.small", { timeout: 10_000 });
        check(/settings|ayarlar/i.test(undone ?? ""), `putting the settings back said "${undone}"`);
      }
      if (step === "account") {
        await page.fill(".onboarding .offline-form input", "Deneme_Oyuncu");
        await page.click(".onboarding .offline-form button[type='submit']");
        await page.waitForSelector(".onboarding .account-ready", { timeout: 10_000 });
      }
      await page.click(".onboarding [data-action='next']");
    }
    await page.waitForSelector(".onboarding", { state: "detached", timeout: 10_000 });
    const prefs = await page.evaluate(() => JSON.parse(localStorage.getItem("zr.prefs") ?? "null")?.state);
    check(prefs?.onboarded === true && prefs?.legacyOffered === true, "finishing did not store onboarded and legacyOffered");
    check(prefs?.selectedInstanceId === "zorvanta-resmi", `the prepared instance was not selected (${prefs?.selectedInstanceId})`);
    check(page.url().endsWith("#/"), `finishing did not go home (${page.url()})`);
  } catch (error) {
    failures.push(`${language} onboarding: ${error.message.split("\n")[0]}`);
  }
  return failures;
}

/** Removing an account shows Undo for nine seconds; Undo brings the account back. */
export async function timeUndoToast(page, base) {
  const failures = [];
  try {
    await open(page, base, "screen=undo", "/", await page.evaluate(() => document.documentElement.lang));
    await page.click(".account-switcher");
    await page.waitForSelector(".account-centre .account-row[data-kind='offline']");
    const rows = () => page.$$eval(".account-centre .account-row", (list) => list.map((row) => row.dataset.name));
    const before = await rows();

    await page.click(".account-centre .account-row[data-kind='offline'] [data-action='remove']");
    await page.waitForSelector(".undo-toast", { timeout: 5_000 });
    const shownAt = Date.now();
    await page.mouse.move(2, 300);
    if ((await rows()).length !== before.length - 1) failures.push("undo: the removed account is still listed");
    await page.waitForTimeout(UNDO_TOAST_MS - 1_500 - (Date.now() - shownAt));
    if ((await page.$(".undo-toast")) === null) failures.push("undo: the toast went before its nine seconds");
    await page.waitForSelector(".undo-toast", { state: "detached", timeout: 4_000 });
    const gone = Date.now() - shownAt;
    if (gone > UNDO_TOAST_MS + 2_500) failures.push(`undo: the toast stayed ${gone} ms`);
    const forgotten = await page.evaluate(() => window.__zrDemoAccounts?.forgotten ?? []);
    if (forgotten.length !== 1) failures.push(`undo: the removal was not made final when the toast ended (${forgotten})`);

    const second = await rows();
    await page.click(".account-centre .account-row[data-kind='offline'] [data-action='remove']");
    await page.waitForSelector(".undo-toast button", { timeout: 5_000 });
    await page.click(".undo-toast button");
    await page.waitForFunction((count) => document.querySelectorAll(".account-centre .account-row").length === count, second.length, {
      timeout: 5_000,
    });
  } catch (error) {
    failures.push(`undo: ${error.message.split("\n")[0]}`);
  }
  return failures;
}

/** The account centre's adding: a refused offline name, then a Microsoft sign-in step by step. */
export async function walkSignIn(page, base) {
  const failures = [];
  try {
    await setPrefs(page, { language: "en" });
    await open(page, base, "screen=sign-in", "/", "en");
    await page.click(".account-switcher");
    await page.click(".account-centre [data-action='add']");
    await page.fill(".account-centre .offline-form input", "ab");
    await page.click(".account-centre .offline-form button[type='submit']");
    const refusal = await page.textContent(".account-centre .offline-form [role='alert']", { timeout: 5_000 });
    if (refusal !== "A player name needs at least 3 characters.") failures.push(`sign-in: the short name was answered "${refusal}"`);

    await page.click(".account-centre [data-action='sign-in']");
    await page.waitForSelector(".sign-in-steps li[data-state='current']", { timeout: 5_000 });
    const seen = new Set();
    const started = Date.now();
    while (Date.now() - started < 15_000) {
      const current = await page.$eval(".sign-in-steps li[data-state='current']", (li) => li.textContent).catch(() => null);
      if (current === null) break;
      seen.add(current);
      await page.waitForTimeout(50);
    }
    if (seen.size < 4) failures.push(`sign-in: only ${seen.size} steps were shown (${[...seen].join(", ")})`);
    await page.waitForSelector(".account-centre .account-row[data-kind='microsoft'][data-active]", { timeout: 10_000 });
    const active = await page.getAttribute(".account-centre .account-row[data-active]", "data-name");
    if (!active?.startsWith("Elmas_")) failures.push(`sign-in: the new account is not the one in use (${active})`);

    // a cancelled sign-in says nothing and leaves the accounts as they were
    const before = await page.$$eval(".account-centre .account-row", (rows) => rows.length);
    await page.click(".account-centre [data-action='add']");
    await page.click(".account-centre [data-action='sign-in']");
    await page.waitForSelector(".sign-in-steps", { timeout: 5_000 });
    await page.click(".sign-in .button.secondary");
    await page.waitForSelector(".account-centre [data-action='sign-in']", { timeout: 5_000 });
    if ((await page.$(".sign-in [role='alert']")) !== null) failures.push("sign-in: a cancelled sign-in showed an error");
    await page.click(".account-centre .panel-header .button");
    const after = await page.$$eval(".account-centre .account-row", (rows) => rows.length);
    if (after !== before) failures.push(`sign-in: a cancelled sign-in changed the accounts (${before} to ${after})`);

    // names other launchers used come in all at once, and Undo takes them back
    await open(page, base, "screen=found&import=found", "/", "en");
    await page.click(".account-switcher");
    await page.waitForSelector(".account-centre .account-row");
    const saved = await settledCount(page, ".account-centre .account-row");
    await page.click(".account-centre [data-action='add']");
    await page.click(".account-centre [data-action='add-all']", { timeout: 5_000 });
    await page.waitForSelector(".undo-toast button", { timeout: 5_000 });
    await page.click(".account-centre .panel-header .button");
    await page.waitForFunction((count) => document.querySelectorAll(".account-centre .account-row").length === count + 1, saved, { timeout: 5_000 });
    await page.click(".undo-toast button");
    await page.waitForFunction((count) => document.querySelectorAll(".account-centre .account-row").length === count, saved, { timeout: 5_000 });
  } catch (error) {
    failures.push(`sign-in: ${error.message.split("\n")[0]}`);
  }
  return failures;
}

/** The news parameter opens the reader over the screen; closing it takes the parameter away. */
export async function closeNewsReader(page, base) {
  const failures = [];
  try {
    await open(page, base, "screen=news-close", "/library?news=kis-sezonu", await page.evaluate(() => document.documentElement.lang));
    await page.waitForSelector(".news-reader article", { timeout: 10_000 });
    await page.keyboard.press("Escape");
    await page.waitForSelector(".news-reader", { state: "detached", timeout: 5_000 });
    const hash = new URL(page.url()).hash;
    if (hash !== "#/library") failures.push(`news: closing the reader left the address at ${hash}`);
  } catch (error) {
    failures.push(`news: ${error.message.split("\n")[0]}`);
  }
  return failures;
}

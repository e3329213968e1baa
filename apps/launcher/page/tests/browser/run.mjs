// Opens the built page in headless Chromium, in demo mode, under the launcher's content security
// policy: the main page must render without a console error and switch its language; every
// screen of routes.mjs, in both languages, is checked with axe-core (no serious or critical
// finding) and photographed; the onboarding steps are walked and the Undo toast is timed.
//
//   node tests/browser/run.mjs [output folder]
//
// The output folder (default: build/test-output/page at the top of the work tree) receives the
// screenshots, one folder per language. The test prints the packed page's size and the time to
// first paint.
import { mkdirSync, mkdtempSync, readFileSync as readBytes, rmSync, writeFileSync } from "node:fs";
import { tmpdir } from "node:os";
import { join, resolve } from "node:path";
import { brotliCompressSync, constants } from "node:zlib";
import { chromium } from "playwright-core";
import { createRequire } from "node:module";
import { checkScreens, closeNewsReader, timeUndoToast, walkOnboarding, walkSignIn } from "./screens.mjs";
import { listFiles, startServer } from "./serve.mjs";

const here = resolve(import.meta.dirname, "../..");
const dist = resolve(process.env.ZR_PAGE_DIST ?? join(here, "dist"));
const output = resolve(process.argv[2] ?? join(here, "../../..", "build/test-output/page"));
mkdirSync(output, { recursive: true });
const axeSource = readBytes(createRequire(import.meta.url).resolve("axe-core/axe.min.js"), "utf8");

function packedSize() {
  let raw = 0;
  let packed = 0;
  for (const path of listFiles(dist)) {
    const bytes = readBytes(path);
    raw += bytes.length;
    packed += brotliCompressSync(bytes, {
      params: {
        [constants.BROTLI_PARAM_QUALITY]: 11,
        [constants.BROTLI_PARAM_LGWIN]: 22,
        [constants.BROTLI_PARAM_SIZE_HINT]: bytes.length,
      },
    }).length;
  }
  return { raw, packed };
}

const failures = [];
function check(condition, message) {
  if (!condition) failures.push(message);
}

const { server, port, policy } = await startServer(dist);
const profile = mkdtempSync(join(tmpdir(), "zr-page-chromium-"));
let context;
try {
  context = await chromium.launchPersistentContext(profile, {
    executablePath: process.env.ZR_CHROMIUM ?? "/usr/bin/chromium",
    headless: true,
    locale: "en-GB",
    timezoneId: "Europe/London",
    viewport: { width: 1280, height: 760 },
    args: [
      "--headless",
      "--no-sandbox",
      "--disable-gpu",
      "--disable-quic",
      "--no-first-run",
      "--disable-background-networking",
      "--disable-component-update",
      "--disable-sync",
    ],
  });
  const page = context.pages()[0] ?? (await context.newPage());
  const problems = [];
  page.on("console", (message) => {
    if (message.type() === "error") problems.push(`console: ${message.text()}`);
  });
  page.on("pageerror", (error) => problems.push(`page error: ${error.message}`));
  // Nothing but the page's own origin may be asked for.
  page.on("request", (request) => {
    const url = new URL(request.url());
    if (url.protocol.startsWith("http") && url.host !== `127.0.0.1:${port}`) problems.push(`outside request: ${url}`);
  });

  const base = `http://127.0.0.1:${port}`;
  const response = await page.goto(`${base}/`, { waitUntil: "load" });
  check(response?.headers()["content-security-policy"] === policy, "the main page came without its policy");

  await page.waitForSelector(".instance-card", { timeout: 15_000 });
  const firstPaint = await page.evaluate(() => {
    const entry =
      performance.getEntriesByName("first-contentful-paint")[0] ?? performance.getEntriesByName("first-paint")[0];
    return entry ? entry.startTime : null;
  });
  const automatic = await page.evaluate(() => document.documentElement.lang);
  check(automatic === "en", `an English system in London should start in English, got "${automatic}"`);
  check((await page.locator(".rail-link").first().textContent()) === "Home", "the rail is not in English");
  check(
    (await page.evaluate(() => document.documentElement.dataset.os)) === "linux",
    "the page did not mark the system as Linux",
  );
  await page.screenshot({ path: join(output, "page-home.png") });

  // Play runs the demo launch through its channel to the game's window.
  await page.click(".instance-card button");
  await page.waitForSelector(".play-bar[data-phase='working']", { timeout: 10_000 });
  await page.waitForSelector(".play-bar[data-phase='running']", { timeout: 15_000 });

  await page.click("a.rail-link[href$='#/settings']");
  await page.waitForSelector(".segmented");
  await page.click("button[data-option='tr']");
  await page.waitForFunction(() => document.documentElement.lang === "tr");
  await page.waitForFunction(() => document.querySelector("h1")?.textContent === "Ayarlar");
  const stored = await page.evaluate(() => JSON.parse(localStorage.getItem("zr.prefs") ?? "null"));
  check(stored?.version === 5 && stored?.state?.language === "tr", "the language pick was not stored");
  await page.screenshot({ path: join(output, "page-settings-tr.png") });

  // A reload keeps the pick and starts in Turkish.
  await page.reload({ waitUntil: "load" });
  await page.waitForFunction(() => document.querySelector("h1")?.textContent === "Ayarlar");
  check(page.url().endsWith("#/settings"), "the route was not kept in the fragment");

  await page.click("button[data-option='en']");
  await page.waitForFunction(() => document.documentElement.lang === "en");
  await page.waitForFunction(() => document.querySelector("h1")?.textContent === "Settings");

  // Every screen in both languages, the onboarding steps and the Undo toast.
  for (const language of ["en", "tr"]) {
    failures.push(...(await checkScreens(page, base, language, output, axeSource)));
    failures.push(...(await walkOnboarding(page, base, language, output, axeSource)));
  }
  failures.push(...(await timeUndoToast(page, base)));
  failures.push(...(await walkSignIn(page, base)));
  failures.push(...(await closeNewsReader(page, base)));

  // The share and voice pages load too.
  for (const path of ["/share.html", "/voice"]) {
    const other = await page.goto(`${base}${path}`, { waitUntil: "load" });
    check(other?.headers()["content-security-policy"] === policy, `${path} came without its policy`);
  }
  check(
    (await page.evaluate(() => document.documentElement.dataset.backend)) === "none",
    "the voice page did not start",
  );

  // An inline script would be refused by the policy.
  const inline = await page.evaluate(() => {
    const script = document.createElement("script");
    script.textContent = "window.__inlineRan = true";
    document.head.append(script);
    return window.__inlineRan === true;
  });
  check(!inline, "an inline script ran under the policy");
  // That refusal is expected and reported on the console; everything before it must be clean.
  const expected = problems.filter((text) => !/Content Security Policy|inline script/i.test(text));
  failures.push(...expected);

  const { raw, packed } = packedSize();
  const figures = [
    `page size: ${raw} bytes raw, ${packed} bytes brotli (${listFiles(dist).length} files)`,
    `page first paint: ${firstPaint === null ? "not reported" : `${firstPaint.toFixed(0)} ms`}`,
  ];
  for (const line of figures) console.log(line);
  writeFileSync(join(output, "page-figures.txt"), `${figures.join("\n")}\n`);
  console.log(`screenshots: ${output}`);
} finally {
  await context?.close();
  server.close();
  rmSync(profile, { recursive: true, force: true });
}

if (failures.length > 0) {
  for (const failure of failures) console.error(`FAIL: ${failure}`);
  process.exit(1);
}
console.log("page browser test passed");

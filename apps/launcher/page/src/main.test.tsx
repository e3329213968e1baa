// The main page's start-up against a stand-in shell.
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "./bridge/core";

type Call = [string, Record<string, unknown>];

// What the document held when the page asked the shell to show its window.
let shownWith: string | null = null;

function standInShell(appInfo: () => Promise<unknown>): { shell: ShellBridge; calls: Call[] } {
  const calls: Call[] = [];
  shownWith = null;
  let next = 0;
  const shell: ShellBridge = {
    invoke: async (command, args) => {
      calls.push([command, args]);
      switch (command) {
        case "app_info":
          return appInfo();
        case "instances_list":
        case "accounts_list":
        case "game_adopted":
          return [];
        case "plugin:event|listen":
          return ++next;
        case "plugin:window|is_visible":
          return true;
        case "plugin:window|is_minimized":
          return false;
        case "plugin:window|show":
          shownWith = document.getElementById("root")?.innerHTML ?? "";
          return null;
        default:
          return null;
      }
    },
    transformCallback: () => ++next,
    unregisterCallback: () => {},
    metadata: { currentWindow: { label: "main" } },
  };
  return { shell, calls };
}

async function startPage(appInfo: () => Promise<unknown>): Promise<Call[]> {
  const { shell, calls } = standInShell(appInfo);
  window.__ZR_INTERNALS__ = shell;
  window.__ZR_SYSTEM__ = { language: "en-US", timeZone: "Europe/Istanbul", region: null };
  document.body.innerHTML = '<div id="root"></div><div id="layer-shield" aria-hidden="true"></div>';
  vi.resetModules();
  await import("./main");
  // the page's last start-up step, whether or not it shows its window: the hidden flag's evaluation
  await vi.waitFor(() => expect(calls.some(([command]) => command === "plugin:window|is_visible")).toBe(true), {
    timeout: 15_000,
  });
  // let the answer and what follows it settle
  await new Promise((resolve) => setTimeout(resolve, 50));
  return calls;
}

const names = (calls: Call[]) => calls.map(([command]) => command);

beforeEach(() => {
  localStorage.clear();
  // jsdom has no scrolling; the router restores scroll positions on navigation
  window.scrollTo = () => {};
});

afterEach(() => {
  delete window.__ZR_INTERNALS__;
  delete window.__ZR_SYSTEM__;
});

// The first start transforms the whole page's modules, which takes a while on a busy machine.
describe("main page start-up", { timeout: 30_000 }, () => {
  it("reports the language from the system facts, shows its window and then says it is ready", async () => {
    const calls = await startPage(async () => ({ version: "2.2.9", startMinimized: false }));
    expect(calls.find(([command]) => command === "app_set_language")?.[1]).toEqual({ lang: "tr", pick: null });
    expect(calls.find(([command]) => command === "plugin:event|emit")?.[1]).toEqual({
      event: "close-choice",
      payload: { choice: "quit" },
    });
    const order = names(calls);
    expect(order.indexOf("plugin:window|show")).toBeGreaterThan(order.indexOf("app_info"));
    expect(order.indexOf("telemetry_page_ready")).toBeGreaterThan(order.indexOf("plugin:window|show"));
    expect(document.documentElement.lang).toBe("tr");
    // the window is shown with its first screen already drawn: the rail and the home route
    expect(shownWith).toContain('class="rail"');
    expect(shownWith).toContain('class="screen home"');
  });

  it.each([
    ["started minimised", async () => ({ version: "2.2.9", startMinimized: true })],
    ["without the launcher's facts", () => Promise.reject(new Error("no answer"))],
  ])("keeps the window hidden and reports nothing when %s", async (_case, appInfo) => {
    const calls = await startPage(appInfo);
    expect(names(calls)).not.toContain("plugin:window|show");
    expect(names(calls)).not.toContain("telemetry_page_ready");
    // the hidden flag is still evaluated once more
    expect(names(calls)).toContain("plugin:window|is_visible");
  });
});

// The title bar drives the window through the shell: drags from the header, double clicks
// toggle maximise, and the buttons do what they say, in both languages.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { afterEach, describe, expect, it } from "vitest";
import { i18n, initLanguage } from "../i18n";
import { TitleBar, type WindowControls } from "./TitleBar";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

function standIn(maximized: boolean) {
  const calls: string[] = [];
  let onResized: (() => void) | null = null;
  const controls: WindowControls = {
    minimize: async () => void calls.push("minimize"),
    toggleMaximize: async () => void calls.push("toggleMaximize"),
    close: async () => void calls.push("close"),
    startDragging: async () => void calls.push("startDragging"),
    isMaximized: async () => maximized,
    onResized: async (callback) => {
      onResized = callback as () => void;
      return () => {};
    },
  };
  return {
    controls,
    calls,
    resize(now: boolean) {
      maximized = now;
      onResized?.();
    },
  };
}

let root: Root | null = null;
let host: HTMLElement | null = null;

async function mount(controls: WindowControls) {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  await act(async () => {
    root!.render(
      <I18nextProvider i18n={i18n}>
        <TitleBar controls={controls} />
      </I18nextProvider>,
    );
  });
  return host;
}

const press = (target: Element, type: string, detail = 1, button = 0) =>
  act(async () => {
    target.dispatchEvent(new MouseEvent(type, { bubbles: true, button, detail }));
  });
const buttons = (bar: HTMLElement) => [...bar.querySelectorAll("button")].map((b) => b.getAttribute("aria-label"));

afterEach(async () => {
  await act(async () => root?.unmount());
  host?.remove();
  root = null;
  await initLanguage("tr");
});

describe("title bar", () => {
  it("drags once the pressed pointer moves on the header, never from a button or another button", async () => {
    const shell = standIn(false);
    const bar = await mount(shell.controls);
    const header = bar.querySelector("header")!;
    const title = header.querySelector(".titlebar-title")!;
    const mouse = (target: Element, type: string, x: number, { button = 0, buttons = 1 } = {}) =>
      act(async () => {
        target.dispatchEvent(new MouseEvent(type, { bubbles: true, button, buttons, screenX: x, screenY: 10 }));
      });
    // a press and release without moving is a click: no drag
    await mouse(title, "mousedown", 100);
    await mouse(title, "mouseup", 100, { buttons: 0 });
    await mouse(title, "mousemove", 140, { buttons: 0 });
    // a secondary press, or a press on a button, never drags
    await mouse(title, "mousedown", 100, { button: 2, buttons: 2 });
    await mouse(title, "mousemove", 140, { buttons: 2 });
    await mouse(bar.querySelector("button")!, "mousedown", 100);
    await mouse(title, "mousemove", 140);
    expect(shell.calls).toEqual([]);
    // a press that moves past the threshold drags once
    await mouse(title, "mousedown", 100);
    await mouse(title, "mousemove", 101);
    await mouse(title, "mousemove", 110);
    await mouse(title, "mousemove", 120);
    expect(shell.calls).toEqual(["startDragging"]);
  });

  it("toggles maximise on a double click of the header but not of a button", async () => {
    const shell = standIn(false);
    const bar = await mount(shell.controls);
    await press(bar.querySelector("header")!, "dblclick");
    await press(bar.querySelector("button")!, "dblclick");
    expect(shell.calls).toEqual(["toggleMaximize"]);
  });

  it("minimises, maximises and closes from its buttons", async () => {
    const shell = standIn(false);
    const bar = await mount(shell.controls);
    for (const button of bar.querySelectorAll("button")) await press(button, "click");
    expect(shell.calls).toEqual(["minimize", "toggleMaximize", "close"]);
  });

  it.each([
    ["tr", false, ["Küçült", "Büyüt", "Kapat"]],
    ["tr", true, ["Küçült", "Önceki Boyut", "Kapat"]],
    ["en", false, ["Minimise", "Maximise", "Close"]],
    ["en", true, ["Minimise", "Restore", "Close"]],
  ] as const)("labels its buttons in %s (maximised: %s)", async (language, maximized, labels) => {
    await initLanguage(language);
    const shell = standIn(maximized);
    const bar = await mount(shell.controls);
    await act(async () => {});
    expect(buttons(bar)).toEqual(labels);
  });

  it("follows the window when it is maximised by other means", async () => {
    const shell = standIn(false);
    const bar = await mount(shell.controls);
    await act(async () => shell.resize(true));
    expect(buttons(bar)[1]).toBe("Önceki Boyut");
  });
});

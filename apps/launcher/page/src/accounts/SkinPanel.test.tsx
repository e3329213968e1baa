// The appearance panel's model: 3D where the web view can draw it, else the 2D front view.
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { initLanguage } from "../i18n";
import { mountPage, unmountPage, until } from "../testing/dom";
import { SkinPanel } from "./SkinPanel";

beforeAll(async () => {
  await initLanguage("tr");
});

afterEach(async () => {
  await unmountPage();
  vi.restoreAllMocks();
});

describe("the appearance panel's model", () => {
  it("loads the 3D model on demand and falls back to the front view when the web view cannot draw it", async () => {
    // the probe finds a 3D context, but it is not one the engine can use
    const getContext = vi.spyOn(HTMLCanvasElement.prototype, "getContext").mockImplementation(function (this: HTMLCanvasElement, kind: string) {
      return kind === "webgl2" ? ({} as RenderingContext) : null;
    } as never);
    await mountPage(<SkinPanel accountId="demo-account" />);
    // while the model's chunk comes, its place is held
    await until(() => document.querySelector(".skin-stage .skin-model"));
    const front = await until(() => document.querySelector<HTMLCanvasElement>(".skin-stage canvas.skin-front"), 15_000);
    expect(front.getAttribute("aria-label")).toContain("ZorvantaOyuncu");
    expect(document.querySelector(".skin-stage .skin-model")).toBeNull();
    expect(getContext.mock.calls.some(([kind]) => kind === "webgl2")).toBe(true);
  }, 30_000);
});

// The skin history on the demo account: pictures drawn on first look, favourites first, wearing
// a skin again, removal taken back through the Undo toast, and failures shown rather than lost.
import { act } from "react";
import { Toaster } from "sonner";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { backend } from "../backend";
import { SkinError } from "../backend/errors";
import { initLanguage } from "../i18n";
import { mountPage, unmountPage, until } from "../testing/dom";
import { SkinHistory } from "./SkinHistory";
import { SkinPanel } from "./SkinPanel";

beforeAll(async () => {
  await initLanguage("en");
});

afterEach(async () => {
  await unmountPage();
  vi.restoreAllMocks();
});

const entries = () => [...document.querySelectorAll<HTMLElement>(".skin-history-entry[data-id]")];
const click = (element: Element | null | undefined) => act(async () => (element as HTMLElement).click());

async function mount() {
  await mountPage(
    <>
      <SkinHistory accountId="demo-account" />
      <Toaster />
    </>,
  );
  // the demo history starts with two pictures not drawn yet
  await until(() => entries().length === 4 && entries().every((entry) => entry.querySelector("img.skin-history-picture")), 10_000);
}

describe("the skin history", () => {
  it("draws missing pictures once, lists favourites first and wears an entry with its arm model", async () => {
    const prepare = vi.spyOn(backend.skins, "prepareHistory");
    await mount();
    expect(prepare).toHaveBeenCalledTimes(1);
    // a favourite comes before the skin worn now
    expect(entries()[0].dataset.favorite).toBe("true");
    expect(entries()[1].dataset.current).toBe("true");

    // marking the oldest one lifts it above the unmarked ones
    const oldest = entries()[3].dataset.id!;
    await click(entries()[3].querySelector('[data-action="favorite"]'));
    await until(() => entries()[0].dataset.id === oldest || entries()[1].dataset.id === oldest);
    expect(document.querySelector(`[data-id="${oldest}"] [data-action="favorite"]`)!.getAttribute("aria-pressed")).toBe("true");

    const wear = vi.spyOn(backend.skins, "wearFromHistory");
    const slim = entries().find((entry) => entry.dataset.favorite && !entry.dataset.current && entry.dataset.id !== oldest)!;
    const slimId = slim.dataset.id!;
    await click(slim.querySelector('[data-action="wear"]'));
    await until(() => document.querySelector(`[data-id="${slimId}"]`)?.getAttribute("data-current"));
    expect(wear).toHaveBeenCalledWith("demo-account", slimId);
    expect((await backend.skins.appearance("demo-account")).skin?.variant).toBe("slim");
    // the one worn now has nothing to wear or remove
    expect(document.querySelector(`[data-id="${slimId}"] [data-action="wear"], [data-id="${slimId}"] [data-action="remove"]`)).toBeNull();
    expect(prepare).toHaveBeenCalledTimes(1);
  }, 30_000);

  it("removes an entry and brings it back with Undo", async () => {
    await mount();
    const last = entries().at(-1)!.dataset.id!;
    await click(entries().at(-1)!.querySelector('[data-action="remove"]'));
    await until(() => entries().length === 3);
    const undo = await until(() => [...document.querySelectorAll<HTMLButtonElement>(".undo-toast button")].find((button) => button.textContent === "Undo"));
    await click(undo);
    await until(() => entries().some((entry) => entry.dataset.id === last));
    expect(entries()).toHaveLength(4);
  }, 30_000);

  it("shows a refused change and reads the list again", async () => {
    await mount();
    vi.spyOn(backend.skins, "wearFromHistory").mockRejectedValueOnce(
      new SkinError({ code: "SKIN-GECMIS", message: "The skin is not in the account's skin history.", details: null }),
    );
    const reads = vi.spyOn(backend.skins, "history");
    const current = document.querySelector<HTMLElement>(".skin-history-entry[data-current]")!.dataset.id;
    await click(document.querySelector('.skin-history-entry [data-action="wear"]'));
    await until(() => document.body.textContent?.includes("Could not change the skin history: The skin is not in the account's skin history."));
    await until(() => reads.mock.calls.length > 0);
    expect(document.querySelector<HTMLElement>(".skin-history-entry[data-current]")!.dataset.id).toBe(current);
  }, 30_000);

  it("shows an entry on the look's stage until it is chosen again", async () => {
    const texture = vi.spyOn(backend.skins, "texture");
    await mountPage(<SkinPanel accountId="demo-account" />);
    const stage = () => document.querySelector<HTMLCanvasElement>(".skin-stage canvas.skin-front")?.getAttribute("aria-label");
    await until(() => stage() === "Skin of ZorvantaOyuncu" && entries().length === 4, 10_000);
    const other = entries().find((entry) => !entry.dataset.current)!;
    const { url } = (await backend.skins.history("demo-account")).entries.find((entry) => entry.id === other.dataset.id)!;
    await click(other.querySelector('[data-action="preview"]'));
    await until(() => stage()?.startsWith("Skin worn on"));
    expect(texture).toHaveBeenCalledWith(url);
    expect(other.querySelector('[data-action="preview"]')!.getAttribute("aria-pressed")).toBe("true");
    await click(other.querySelector('[data-action="preview"]'));
    await until(() => stage() === "Skin of ZorvantaOyuncu");
  }, 20_000);

  it("says so when the account has no history yet", async () => {
    vi.spyOn(backend.skins, "history").mockResolvedValue({ entries: [], currentId: null });
    const prepare = vi.spyOn(backend.skins, "prepareHistory");
    await mountPage(<SkinHistory accountId="demo-account" />);
    await until(() => document.body.textContent?.includes("No skins yet."));
    expect(prepare).not.toHaveBeenCalled();
  });
});

describe("the skin history over the launcher's commands", () => {
  afterEach(() => {
    delete window.__ZR_INTERNALS__;
  });

  it("asks for the missing pictures once and reads the history again, even when drawing fails", async () => {
    const { createRealSkins } = await import("../backend/skins");
    const texture = "3b60a1f6d562f52aaebbf1434f1de147933a3affe0e764fa49ea057536623cd3";
    const calls: [string, Record<string, unknown>][] = [];
    window.__ZR_INTERNALS__ = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        if (command === "skin_history")
          return {
            entries: [
              {
                id: texture,
                url: `https://textures.minecraft.net/texture/${texture}`,
                variant: "slim",
                firstSeen: "2026-12-01T10:00:00Z",
                lastWorn: "2026-12-17T10:00:00Z",
                favorite: false,
                thumbUrl: null,
              },
            ],
            currentId: texture,
          };
        if (command === "skin_history_prepare") throw { code: "GENEL", message: "No connection.", details: null };
        throw new Error(`unexpected ${command}`);
      },
      transformCallback: () => 1,
      unregisterCallback: () => {},
    };
    const real = createRealSkins();
    vi.spyOn(backend.skins, "history").mockImplementation(real.history);
    vi.spyOn(backend.skins, "prepareHistory").mockImplementation(real.prepareHistory);
    await mountPage(<SkinHistory accountId="acc-1" />);
    await until(() => calls.filter(([command]) => command === "skin_history").length === 2);
    expect(calls.slice(0, 3)).toEqual([
      ["skin_history", { accountId: "acc-1" }],
      ["skin_history_prepare", { accountId: "acc-1" }],
      ["skin_history", { accountId: "acc-1" }],
    ]);
    // still without a picture: its place is held, and it is not asked for again
    expect(document.querySelector(`[data-id="${texture}"] .skin-history-picture.skeleton[role="img"]`)).not.toBeNull();
    expect(document.querySelector(`[data-id="${texture}"]`)!.getAttribute("data-current")).toBe("true");
    expect(calls.filter(([command]) => command === "skin_history_prepare")).toHaveLength(1);
  });
});

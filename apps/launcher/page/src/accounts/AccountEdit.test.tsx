// The account centre's pinning, pinned order, rename and pictures, on the demo accounts.
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { backend } from "../backend";
import type { AccountView } from "../generated/bindings";
import { initLanguage } from "../i18n";
import { mountPage, unmountPage, until } from "../testing/dom";
import { movedPinned } from "./AccountCentre";
import { closeAccountCentre, openAccountCentre } from "./centre";
import { AccountCentreHost } from "./CentreHost";

beforeAll(async () => {
  await initLanguage("tr");
});

afterEach(async () => {
  await unmountPage();
  closeAccountCentre();
  vi.restoreAllMocks();
});

async function mount() {
  await mountPage(<AccountCentreHost covered={false} />);
  await act(async () => openAccountCentre());
}

const names = () => [...document.querySelectorAll<HTMLElement>(".account-row")].map((row) => row.dataset.name);
const row = (name: string) => document.querySelector<HTMLElement>(`.account-row[data-name="${name}"]`);
const click = (element: Element | null | undefined) => act(async () => (element as HTMLElement).click());
const type = async (input: HTMLInputElement, value: string) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });

describe("pinning accounts", () => {
  it("pins to the top, orders the pinned ones and unpins", async () => {
    await mount();
    await until(() => names().length === 3);
    expect(names()).toEqual(["ZorvantaOyuncu", "Madenci_Ali", "KaziciAyse"]);

    await click(row("KaziciAyse")!.querySelector('[data-action="pin"]'));
    await until(() => names()[0] === "KaziciAyse");
    expect(row("KaziciAyse")!.querySelector('[data-action="pin"]')!.getAttribute("aria-pressed")).toBe("true");
    // one pinned account has nowhere to move
    expect(row("KaziciAyse")!.querySelector('[data-action="move-down"]')).toBeNull();

    await click(row("Madenci_Ali")!.querySelector('[data-action="pin"]'));
    await until(() => names()[1] === "Madenci_Ali" && row("Madenci_Ali")?.querySelector('[data-action="move-up"]'));
    expect(names()).toEqual(["KaziciAyse", "Madenci_Ali", "ZorvantaOyuncu"]);
    expect((row("KaziciAyse")!.querySelector('[data-action="move-up"]') as HTMLButtonElement).disabled).toBe(true);

    const reorder = vi.spyOn(backend, "reorderPinnedAccounts");
    await click(row("Madenci_Ali")!.querySelector('[data-action="move-up"]'));
    await until(() => names()[0] === "Madenci_Ali");
    expect(reorder).toHaveBeenCalledWith([expect.stringMatching(/^5e1d8a73/), expect.stringMatching(/^9c2e4b81/)]);

    await click(row("Madenci_Ali")!.querySelector('[data-action="pin"]'));
    await click(row("KaziciAyse")!.querySelector('[data-action="pin"]'));
    await until(() => document.querySelectorAll('[aria-pressed="true"]').length === 0);
  }, 20_000);

  it.each([
    ["down from the top", "a", 1, ["b", "a", "c"]],
    ["up from the top stays", "a", -1, ["a", "b", "c"]],
    ["down from the bottom stays", "c", 1, ["a", "b", "c"]],
    ["an unpinned account", "x", -1, ["a", "b", "c"]],
  ] as const)("moving %s", (_name, id, by, order) => {
    const accounts = ["a", "b", "c", "x"].map((key) => ({ id: key, pinned: key !== "x" }) as AccountView);
    expect(movedPinned(accounts, id, by)).toEqual(order);
  });
});

describe("a username account's page", () => {
  it("renames with the launcher's answer inline, and shows a chosen picture in place of the head", async () => {
    await mount();
    await until(() => row("Madenci_Ali"));
    // Microsoft accounts keep their name and head
    expect(row("ZorvantaOyuncu")!.querySelector('[data-action="edit"]')).toBeNull();
    await click(row("Madenci_Ali")!.querySelector('[data-action="edit"]'));
    const form = await until(() => document.querySelector<HTMLFormElement>(".rename-form"));
    const input = form.querySelector("input")!;
    const save = form.querySelector<HTMLButtonElement>("button[type='submit']")!;
    expect(save.disabled).toBe(true);

    for (const [name, problem] of [
      ["Kazıcı Ayşe", "Oyuncu adında yalnızca İngilizce harf"],
      ["kaziciayse", "Bu adla bir hesabın zaten var"],
    ]) {
      await type(input, name);
      await act(async () => form.requestSubmit());
      const alert = await until(() => form.querySelector('[role="alert"]'));
      expect(alert.textContent).toContain(problem);
      expect(input.getAttribute("aria-invalid")).toBe("true");
    }

    await type(input, "  Madenci_Veli ");
    await act(async () => form.requestSubmit());
    await until(() => document.querySelector(".account-edit-face strong")?.textContent === "Madenci_Veli");
    expect(form.querySelector('[role="alert"]')).toBeNull();

    const pick = document.querySelector<HTMLInputElement>('.avatar-option[data-slug="van-cat"] input')!;
    expect(document.querySelector<HTMLInputElement>('.avatar-option[data-slug="head"] input')!.checked).toBe(true);
    await act(async () => pick.click());
    await until(() => document.querySelector('.account-edit-face .avatar-picture[data-slug="van-cat"]'));
    expect(pick.checked).toBe(true);
    expect(document.querySelector('.avatar-option[data-slug="van-cat"]')!.textContent).toBe("Van kedisi");

    await click(document.querySelector(".account-centre .panel-header .button"));
    await until(() => row("Madenci_Veli")?.querySelector('.avatar-picture[data-slug="van-cat"]'));
    // back to the head
    await click(row("Madenci_Veli")!.querySelector('[data-action="edit"]'));
    await act(async () => document.querySelector<HTMLInputElement>('.avatar-option[data-slug="head"] input')!.click());
    await until(() => !document.querySelector(".account-edit-face .avatar-picture"));
  }, 20_000);
});

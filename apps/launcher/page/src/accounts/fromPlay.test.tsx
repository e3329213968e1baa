// Play's account requests open the account centre at the right place: adding an account, or the
// sign-in of the account whose session ran out.
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it } from "vitest";
import { initLanguage } from "../i18n";
import { mountPage, unmountPage } from "../testing/dom";
import { accountCentre, openAccountCentre as askFromPlay } from "../play/surfaces";
import { centre, closeAccountCentre } from "./centre";
import { AccountCentreHost } from "./CentreHost";
import { viewForPlayRequest } from "./fromPlay";

beforeAll(async () => {
  await initLanguage("tr");
});

afterEach(async () => {
  await unmountPage();
  closeAccountCentre();
  accountCentre.setState({ request: null });
});

const mount = (covered = false) => mountPage(<AccountCentreHost covered={covered} />);

const dialog = () => document.querySelector<HTMLElement>('[role="dialog"]');

describe("the account centre from Play", () => {
  it("opens at adding an account when Play has none", async () => {
    await mount();
    expect(dialog()).toBeNull();
    await act(async () => askFromPlay({ mode: "add" }));
    expect(dialog()!.querySelector("h2")!.textContent).toBe("Hesap ekle");
    // both ways to add one are offered
    expect(dialog()!.querySelector('[data-action="sign-in"]')).not.toBeNull();
    expect(dialog()!.querySelector("input")).not.toBeNull();
    // the request is taken once
    expect(accountCentre.getState().request).toBeNull();
  });

  it("opens at the signed-out account's sign-in", async () => {
    await mount();
    await act(async () => askFromPlay({ mode: "signIn", accountId: "acc-7" }));
    expect(centre.getState()).toEqual({ open: true, view: { kind: "signIn", accountId: "acc-7" } });
    expect(dialog()!.querySelector('[data-action="sign-in"]')!.textContent).toBe("Yeniden giriş yap");
    expect(dialog()!.querySelector("input")).toBeNull();
  });

  it("takes a request made before the frame was up, and waits under the onboarding", async () => {
    askFromPlay({ mode: "add" });
    await mount(true);
    expect(centre.getState().open).toBe(true);
    expect(dialog()).toBeNull();
  });

  it.each([
    [{ mode: "add" } as const, { kind: "add" }],
    [{ mode: "signIn", accountId: "a" } as const, { kind: "signIn", accountId: "a" }],
    [{ mode: "signIn", accountId: null } as const, { kind: "list" }],
  ])("maps %o to %o", (request, view) => {
    expect(viewForPlayRequest(request)).toEqual(view);
  });
});

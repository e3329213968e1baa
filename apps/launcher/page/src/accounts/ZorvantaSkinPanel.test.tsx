// The Zorvanta skin panel of username accounts: what it shows without a working service (the
// real launcher answers signed out until the friends sign-in exists), a skin sent and settled on
// the demo service, refusals in words, and the link form of an account that is not linked.
import { act } from "react";
import { Toaster } from "sonner";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { skinService } from "../clients/services";
import type { ZorvantaSkinAccess, ZorvantaSkinView } from "../generated/bindings";
import { initLanguage } from "../i18n";
import { mountPage, unmountPage, until } from "../testing/dom";
import { ZorvantaSkinPanel } from "./ZorvantaSkinPanel";

const ALI = "5e1d8a73-2b44-4f0e-8c2a-1d9b7e6f3a20";
const AYSE = "9c2e4b81-7f3d-4a6b-b1c5-2e8d0f4a7c32";

beforeAll(async () => {
  await initLanguage("en");
});

afterEach(async () => {
  await unmountPage();
  vi.restoreAllMocks();
});

const text = () => document.body.textContent ?? "";
const button = (action: string) => document.querySelector<HTMLButtonElement>(`[data-action="${action}"]`);
const click = (element: Element | null | undefined) => act(async () => (element as HTMLElement).click());
const type = (input: HTMLInputElement, value: string) =>
  act(async () => {
    Object.getOwnPropertyDescriptor(HTMLInputElement.prototype, "value")!.set!.call(input, value);
    input.dispatchEvent(new Event("input", { bubbles: true }));
  });

/** The view the launcher answers without a friends session (no state at all). */
function viewWithout(access: ZorvantaSkinAccess): ZorvantaSkinView {
  return {
    accountId: ALI,
    name: "Madenci_Ali",
    access,
    serverAway: false,
    link: { state: "unknown", name: null, at: null, checkedAt: null },
    skin: null,
    job: null,
    lastJob: null,
    linkJob: null,
    limits: { perDay: 0, left: 0, resetAt: 0, linkTriesLeft: 0, linkRetryAt: null },
    blocked: null,
    limited: null,
    canUndo: false,
    onZorvanta: false,
  };
}

async function mount(accountId: string) {
  await mountPage(
    <>
      <ZorvantaSkinPanel accountId={accountId} />
      <Toaster />
    </>,
  );
  await until(() => document.querySelector(".zorvanta-skin[data-access]"));
}

describe("the Zorvanta skin panel", () => {
  it.each([
    ["signedOut", "Not signed in to friends (Discord).", true],
    ["session", "The Discord session ended.", true],
    ["off", "Zorvanta skins are switched off right now.", false],
    ["unreachable", "The skin service did not answer. Try again in a while.", false],
  ] as const)("without a working service (%s) says why and offers no change", async (access, says, hint) => {
    vi.spyOn(skinService, "state").mockResolvedValue(viewWithout(access));
    // no premium player of the name and no game jar: the default look cannot be drawn either
    vi.spyOn(skinService, "defaultLook").mockRejectedValue(new Error("Couldn't load the picture."));
    await mount(ALI);
    const notice = await until(() => document.querySelector('.notice[data-access]'));
    expect(notice.textContent).toContain(says);
    expect(text().includes("Sign in to friends with Discord")).toBe(hint);
    for (const action of ["pick", "default", "undo", "lookup", "save", "unlink"]) expect(button(action)).toBeNull();
    expect(document.querySelector("[data-link]")).toBeNull();
  });

  it("sends a picked skin with the chosen arms and shows it once the service has put it on", async () => {
    const save = vi.spyOn(skinService, "save");
    await mount(ALI);
    await until(() => button("pick") && !button("pick")!.disabled);
    expect(text()).toContain("2 of 3 changes left today");
    expect(document.querySelector("[data-link='here']")).not.toBeNull();

    await click(button("pick"));
    await until(() => document.querySelector(".zorvanta-skin-choice"));
    await click([...document.querySelectorAll<HTMLButtonElement>(".zorvanta-skin-choice [role='radio']")].find((radio) => radio.textContent === "Slim"));
    await click(button("save"));
    expect(save).toHaveBeenCalledWith(ALI, { kind: "choice", id: expect.any(String), variant: "slim" });
    await until(() => document.querySelector("[data-job='queued']"));
    expect(button("pick")!.disabled).toBe(true);
    expect(document.querySelector(".zorvanta-skin-choice")).toBeNull();

    // the service's change event brings the settled skin
    await until(() => document.querySelector("[data-result='applied']"), 5_000);
    expect(text()).toContain("1 of 3 changes left today");
    expect(document.querySelector("[data-current]")!.getAttribute("data-current")).toBe("png");
    expect(button("undo")).not.toBeNull();
  }, 20_000);

  it("puts a refusal into words and a lookup that finds nobody too", async () => {
    vi.spyOn(skinService, "save").mockResolvedValue({ status: "refused", refusal: { code: "quota" } });
    vi.spyOn(skinService, "lookup").mockResolvedValueOnce({ status: "noAccount" });
    await mount(ALI);
    await until(() => button("default") && !button("default")!.disabled);
    await click(button("default"));
    expect((await until(() => document.querySelector("[role='alert']"))).textContent).toBe("No skin changes left today.");

    await type(document.querySelector<HTMLInputElement>(".zorvanta-skin-row input")!, "Yokki");
    await click(button("lookup"));
    await until(() => document.querySelector("[role='alert']")?.textContent === "No premium player has that name.");
  });

  it("asks an account that is not linked for a link code and refuses a wrong one", async () => {
    await mount(AYSE);
    const form = await until(() => document.querySelector<HTMLFormElement>("[data-link]"));
    expect(form.getAttribute("data-link")).toBe("other");
    expect(text()).toContain("linked to Madenci_Ali, another game account");
    expect(button("pick")!.disabled).toBe(true);

    vi.spyOn(skinService, "state").mockImplementation(async () => ({
      ...viewWithout("ready"),
      accountId: AYSE,
      name: "KaziciAyse",
      link: { state: "none", name: null, at: null, checkedAt: 1 },
      limits: { perDay: 3, left: 3, resetAt: 0, linkTriesLeft: 5, linkRetryAt: null },
    }));
    await unmountPage();
    await mount(AYSE);
    const pin = await until(() => document.querySelector<HTMLInputElement>("[data-link='none'] input"));
    await type(pin, "12ab");
    await act(async () => pin.form!.requestSubmit());
    await until(() => document.querySelector("[role='alert']")?.textContent === "That link code is not right.");

    // after too many tries the service names a time; until then a code cannot be sent
    const ahead = Math.floor(Date.now() / 1000) + 600;
    vi.mocked(skinService.state).mockImplementation(async () => ({
      ...viewWithout("ready"),
      accountId: AYSE,
      name: "KaziciAyse",
      link: { state: "none", name: null, at: null, checkedAt: 1 },
      limits: { perDay: 3, left: 3, resetAt: 0, linkTriesLeft: 0, linkRetryAt: ahead },
    }));
    await unmountPage();
    await mount(AYSE);
    await type(await until(() => document.querySelector<HTMLInputElement>("[data-link='none'] input")), "123456");
    expect(text()).toContain("Too many link tries. You can try again at");
    expect(document.querySelector<HTMLButtonElement>("[data-link='none'] button[type='submit']")!.disabled).toBe(true);
  });
});

describe("the Zorvanta skin panel over the launcher's commands", () => {
  afterEach(() => {
    delete window.__ZR_INTERNALS__;
  });

  it("shows the launcher's signed-out answer and survives a default look it cannot draw", async () => {
    const { createRealSkinService } = await import("../clients/services");
    const calls: [string, Record<string, unknown>][] = [];
    window.__ZR_INTERNALS__ = {
      invoke: async (command, args) => {
        calls.push([command, args]);
        if (command === "zorvanta_skin_state")
          return {
            accountId: ALI,
            name: "Madenci_Ali",
            access: "signedOut",
            serverAway: false,
            link: { state: "unknown", name: null, at: null, checkedAt: null },
            skin: null,
            job: null,
            lastJob: null,
            linkJob: null,
            limits: { perDay: 0, left: 0, resetAt: 0, linkTriesLeft: 0, linkRetryAt: null },
            blocked: null,
            limited: null,
            canUndo: false,
            onZorvanta: false,
          };
        if (command === "zorvanta_skin_default")
          throw { code: "ZSKIN-VARSAYILAN", message: "Couldn't load the picture.", details: "no premium skin and no default skin in a client jar" };
        throw new Error(`unexpected ${command}`);
      },
      transformCallback: () => 1,
      unregisterCallback: () => {},
    };
    const real = createRealSkinService({ subscribe: async () => () => {} });
    vi.spyOn(skinService, "state").mockImplementation(real.state);
    vi.spyOn(skinService, "defaultLook").mockImplementation(real.defaultLook);
    await mount(ALI);
    await until(() => calls.some(([command]) => command === "zorvanta_skin_default"));
    expect(calls).toEqual([
      ["zorvanta_skin_state", { accountId: ALI }],
      ["zorvanta_skin_default", { accountId: ALI }],
    ]);
    expect(document.querySelector(".notice[data-access='signedOut']")!.textContent).toContain("Not signed in to friends (Discord).");
    // the look that could not be drawn leaves an empty place, not a skeleton for ever or an error
    await until(() => document.querySelector(".skin-stage .skin-front:not(.skeleton)"));
    expect(document.querySelector("[role='alert']")).toBeNull();
  });
});

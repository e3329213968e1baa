// Play's surfaces on the page: a failed play's toast offers what its code calls for, and the Java
// prompt and the switch dialog replay Play with the player's answer.
import { act } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { Toaster, toast } from "sonner";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { i18n, initLanguage } from "../i18n";
import { play, startPlay } from ".";
import { PlaySurfaces } from "./PlaySurfaces";
import { accountCentre, openPlayDialog, playDialogs, whenAccountReady } from "./surfaces";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let host: HTMLElement | null = null;

beforeAll(async () => {
  await initLanguage("tr");
  startPlay();
});

afterEach(async () => {
  // Toasts end on timers of their own: let them end while the document is still there.
  await act(async () => {
    toast.dismiss();
    await new Promise((resolve) => setTimeout(resolve, 400));
  });
  await act(async () => root?.unmount());
  host?.remove();
  root = null;
  vi.restoreAllMocks();
  playDialogs.setState({ dialog: null });
});

async function mount() {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  await act(async () => {
    root!.render(
      <I18nextProvider i18n={i18n}>
        <QueryClientProvider client={new QueryClient()}>
          <PlaySurfaces />
          <Toaster />
        </QueryClientProvider>
      </I18nextProvider>,
    );
  });
}

async function until<T>(find: () => T | null | undefined | false): Promise<T> {
  const end = Date.now() + 5_000;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) throw new Error("not found in time");
    await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

const button = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((element) => element.textContent?.trim() === label);

describe("play surfaces", () => {
  it("offers sign-in for a signed-out account and plays again once signed in", async () => {
    await mount();
    const waited = vi.spyOn(play, "waitForAccount");
    await act(async () => {
      play.store.setState({ selected: { id: "acc-1", name: "Ece" } });
      play.store.setState({ phase: { kind: "error", code: "MSA-SURESI", message: "Oturum kapandı. Tekrar dene.", details: "" } });
    });
    await until(() => document.body.textContent?.includes("Ece hesabının oturumu kapanmış"));
    // the controller's error phase is cleared once the toast is up
    expect(play.store.getState().phase.kind).not.toBe("error");
    await act(async () => button("Giriş yap")!.click());
    expect(waited).toHaveBeenCalledWith();
    expect(accountCentre.getState().request).toEqual({ mode: "signIn", accountId: "acc-1" });
  });

  it("opens the troubleshooter at the recorded failure from the toast of any other code", async () => {
    await mount();
    const failure = { instanceId: "survival", code: "INDIRME", message: "İndirme bozuldu", details: "sha1", at: 1 };
    await act(async () => {
      play.store.setState({ failure });
      play.store.setState({ phase: { kind: "error", code: "INDIRME", message: "İndirme bozuldu. Tekrar dene.", details: "sha1" } });
    });
    await until(() => button("Sorun gidericiyi aç"));
    // the closing "try again" is left out: the action does that
    expect(document.body.textContent).toContain("İndirme bozuldu.");
    expect(document.body.textContent).not.toContain("Tekrar dene.");
    await act(async () => button("Sorun gidericiyi aç")!.click());
    await until(() => document.querySelector('[role="dialog"]'));
    expect(document.querySelector('[role="dialog"] h2')!.textContent).toBe("Oyun başlatılamadı");
    expect(document.querySelector('[role="dialog"]')!.textContent).toContain("Hata kodu: INDIRME");
  });

  it("replays Play with the Java answer and opens a second run without joining the server", async () => {
    await mount();
    const press = vi.spyOn(play, "press").mockResolvedValue({ kind: "ignored" });
    const start = vi.spyOn(play, "start").mockResolvedValue(7);
    await act(async () =>
      openPlayDialog({
        kind: "java",
        instanceId: "modded",
        prompt: { instanceId: "modded", instanceName: "Modlu", problem: "tooOld", have: 17, need: 21, forMods: true, fixable: true, automatic: false },
      }),
    );
    expect(document.body.textContent).toContain("Modlu için Java 21 gerekiyor; bu kurulumda Java 17 var.");
    await act(async () => button("Java 21 kur ve oyna")!.click());
    expect(press).toHaveBeenCalledWith("modded", { settings: { java: "install" } });
    expect(document.querySelector('[role="dialog"]')).toBeNull();

    await act(async () => openPlayDialog({ kind: "switch", instanceId: "survival", options: {}, reason: "again", memoryShort: true }));
    expect(document.body.textContent).toContain("Boş bellek de az");
    await act(async () => button("İkinci oyunu aç")!.click());
    expect(start).toHaveBeenCalledWith("survival", { autoJoin: false });
  });

  it("tells when an account was just signed in or added, never after a failed sign-in", async () => {
    const ready = vi.fn();
    const members = {
      loginMicrosoft: vi.fn(async () => ({ outcome: "added" })),
      addOfflineAccount: vi.fn(async (name: string) => ({ id: name })),
      addOfflineAccounts: vi.fn(async () => {
        throw new Error("ad alınmış");
      }),
    };
    whenAccountReady(members as never, ready);
    await expect((members.addOfflineAccount as (name: string) => Promise<unknown>)("Ece")).resolves.toEqual({ id: "Ece" });
    expect(ready).toHaveBeenCalledTimes(1);
    await (members.loginMicrosoft as () => Promise<unknown>)();
    expect(ready).toHaveBeenCalledTimes(2);
    await expect((members.addOfflineAccounts as () => Promise<unknown>)()).rejects.toThrow("ad alınmış");
    expect(ready).toHaveBeenCalledTimes(2);
  });
});

// The library and instance screens on the demo data, in a router of their own.
import { createMemoryHistory, createRootRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import { act } from "react";
import { Toaster } from "sonner";
import { afterEach, describe, expect, it, vi } from "vitest";
import { backend } from "../../backend";
import { initLanguage } from "../../i18n";
import { mountPage, unmountPage, until as waitFor } from "../../testing/dom";
import { libraryRoutes } from "../library/routes";
import { plainMotd, resolveTab, safeIcon } from "./tabs";

afterEach(async () => {
  await unmountPage();
});

async function mount(path: string) {
  const rootRoute = createRootRoute({
    component: () => (
      <>
        <Outlet />
        <Toaster />
      </>
    ),
  });
  const router = createRouter({
    routeTree: rootRoute.addChildren([...libraryRoutes(() => rootRoute)]),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  await mountPage(<RouterProvider router={router} />);
  return router;
}

const until = <T,>(find: () => T | null | undefined | false) => waitFor(find, 12_000);

const text = () => document.body.textContent ?? "";
const button = (label: string) =>
  [...document.querySelectorAll<HTMLButtonElement>("button")].find((element) => element.textContent?.trim() === label);

describe("instance tabs and third-party text", () => {
  it.each([
    [undefined, undefined, "overview"],
    ["modcenter", undefined, "mods"],
    [undefined, "mod", "mods"],
    ["overview", "shaderPack", "shaders"],
    ["logs", undefined, "logs"],
    ["nope", undefined, "overview"],
  ])("tab %s with browse %s shows %s", (tab, browse, expected) => expect(resolveTab(tab, browse)).toBe(expected));

  it("strips the game's style codes from a message of the day and takes only inline PNG icons", () => {
    expect(plainMotd("§6Zorvanta §l§7Kış")).toBe("Zorvanta Kış");
    expect(safeIcon("data:image/png;base64,iVBORw0KGgo=")).toBe("data:image/png;base64,iVBORw0KGgo=");
    expect(safeIcon("javascript:alert(1)")).toBeNull();
    expect(safeIcon("data:image/svg+xml;base64,PHN2Zz4=")).toBeNull();
  });
});

// the demo answers after short delays, and a loaded machine runs many test files at once
describe("library and instance screens", { timeout: 30_000 }, () => {
  it("shows sections in the kept sort, removes an installation and brings it back with Undo", async () => {
    await initLanguage("tr");
    await mount("/library");
    await until(() => document.querySelector('[data-instance-id="zorvanta-survival"]'));
    const sections = [...document.querySelectorAll<HTMLElement>("[data-section]")].map((section) => section.dataset.section);
    expect(sections).toEqual(["official", "group:arkadaşlar", "group:modlu", "rest"]);
    const modlu = document.querySelector('[data-section="group:modlu"]')!;
    // "Teknik Paket" was played, "Işık ve Gölge" never: last played first
    expect([...modlu.querySelectorAll("[data-instance-id]")].map((card) => card.getAttribute("data-instance-id"))).toEqual([
      "teknik-paket",
      "isik-gölge",
    ]);

    const card = document.querySelector('[data-instance-id="yaratici-1-20"]')!;
    const remove = [...card.querySelectorAll("button")].find((element) => element.textContent === "Kaldır")!;
    await act(async () => remove.click());
    await until(() => !document.querySelector('[data-instance-id="yaratici-1-20"]') && button("Geri al"));
    expect(text()).toContain("Yaratıcı Dünya çöp kutusuna taşındı");
    await act(async () => button("Geri al")!.click());
    await until(() => document.querySelector('[data-instance-id="yaratici-1-20"]'));
  });

  it("opens the version switch offered by the address once and takes it out of the address", async () => {
    await initLanguage("tr");
    const router = await mount("/library/zorvanta-survival?switchTo=1.21.5&tab=servers");
    await until(() => document.querySelector('[role="dialog"]'));
    expect((document.querySelector('[role="dialog"] input') as HTMLInputElement).value).toBe("1.21.5");
    await until(() => !router.state.location.search.switchTo);
    expect(router.state.location.search).toEqual({ tab: "servers" });
    await act(async () => button("İptal")!.click());
    expect(document.querySelector('[role="dialog"]')).toBeNull();

    // server names and messages of the day are text, never markup
    await until(() => text().includes("Kış etkinliği"));
    expect(text()).toContain("<b>Kalın</b> Sunucu");
    expect(text()).toContain("<img src=x onerror=alert(1)>");
    expect(document.querySelector('[role="tabpanel"] b, [role="tabpanel"] img[src="x"]')).toBeNull();
  });

  it("shows a session's log lines as text and opens the settings tab with the instance's values", async () => {
    await initLanguage("en");
    const router = await mount("/library/teknik-paket?tab=logs");
    await until(() => text().includes("Setting user: Oyuncu"));
    expect(document.querySelector(".log-view script")).toBeNull();
    expect(text()).toContain("<script>alert(1)</script> selam!");
    await act(async () => router.navigate({ to: "/library/$instanceId", params: { instanceId: "teknik-paket" }, search: { tab: "settings" } } as never));
    await until(() => text().includes("Java arguments"));
    expect(button("Save")!.disabled).toBe(true);
  });

  it("keeps the header and Play from the library's list when the details cannot be read", async () => {
    await initLanguage("tr");
    const failing = vi.spyOn(backend, "instance").mockRejectedValue(new Error("komutun gövdesi yok"));
    await mount("/library/yaratici-1-20");
    await until(() => text().includes("Kurulum açılamadı: komutun gövdesi yok") && text().includes("Yaratıcı Dünya"));
    expect(document.querySelector(".instance-header h1")!.textContent).toContain("Yaratıcı Dünya");
    expect(button("Oyna")).toBeTruthy();
    failing.mockRestore();
    await act(async () => button("Tekrar dene")!.click());
    await until(() => text().includes("Genel bakış") && text().includes("1 dünya"));
  });
});

// The rail's news marker and friends entry, in a router of their own.
import { createMemoryHistory, createRootRoute, createRoute, createRouter, Outlet, RouterProvider } from "@tanstack/react-router";
import { act } from "react";
import { afterEach, beforeAll, describe, expect, it, vi } from "vitest";
import { backend } from "../backend";
import { social } from "../clients/rooms";
import { demoSocialView, signedOutSocialView } from "../clients/socialView";
import { initLanguage } from "../i18n";
import { mountPage, pause, unmountPage, until } from "../testing/dom";
import { NewsReader } from "./NewsReader";
import { useNewsSeen } from "./newsSeen";
import { usePlacement } from "./placement";
import { Rail } from "./Rail";

const DAY = 86_400_000;

beforeAll(async () => {
  await initLanguage("tr");
});

afterEach(async () => {
  await unmountPage();
  vi.restoreAllMocks();
  usePlacement.setState({ chosen: {} });
  useNewsSeen.setState({ watermark: null, read: {} });
});

async function mount(path = "/", reading: string | null = null) {
  const rootRoute = createRootRoute({
    component: () => (
      <>
        <Rail />
        <Outlet />
        {reading && <NewsReader id={reading} />}
      </>
    ),
  });
  const router = createRouter({
    routeTree: rootRoute.addChildren(["/", "/news", "/library", "/diz", "/settings"].map((to) => createRoute({ getParentRoute: () => rootRoute, path: to, component: () => null }))),
    history: createMemoryHistory({ initialEntries: [path] }),
  });
  await mountPage(<RouterProvider router={router} />);
  return router;
}

const newsLink = () => document.querySelector<HTMLAnchorElement>('a[href="/news"]');
const friends = () => document.querySelector<HTMLElement>(".rail-friends");

describe("the rail's news marker", () => {
  it("marks unseen news until the News screen is opened, which moves the watermark", async () => {
    const home = (await backend.homeContent())!;
    const publishedAt = new Date(Date.now() - DAY).toISOString();
    vi.spyOn(backend, "homeContent").mockResolvedValue({ ...home, news: [{ ...home.news[0], publishedAt }, { ...home.news[1], publishedAt: new Date(Date.now() - 9 * DAY).toISOString() }] });
    useNewsSeen.setState({ watermark: Date.now() - 3 * DAY, read: {} });

    const router = await mount("/");
    await until(() => newsLink()?.querySelector(".rail-marker"));
    expect(newsLink()!.textContent).toContain("Yeni haber var");

    await act(async () => router.navigate({ to: "/news" }));
    await until(() => useNewsSeen.getState().watermark === Date.parse(publishedAt));
    expect(newsLink()!.querySelector(".rail-marker")).toBeNull();

    await act(async () => router.navigate({ to: "/" }));
    await pause(50);
    expect(newsLink()!.querySelector(".rail-marker")).toBeNull();
  });

  it("shows no marker before the News screen was ever opened, nor for an item already read", async () => {
    const home = (await backend.homeContent())!;
    const fresh = { ...home.news[0], publishedAt: new Date(Date.now() - DAY).toISOString() };
    vi.spyOn(backend, "homeContent").mockResolvedValue({ ...home, news: [fresh] });
    await mount("/");
    await pause(400);
    expect(newsLink()!.querySelector(".rail-marker")).toBeNull();
    // the watermark is set, but the item was read in the news reader
    await act(async () => useNewsSeen.setState({ watermark: Date.now() - 3 * DAY, read: { [fresh.id]: Date.now() } }));
    expect(newsLink()!.querySelector(".rail-marker")).toBeNull();
    await act(async () => useNewsSeen.setState({ read: {} }));
    expect(newsLink()!.querySelector(".rail-marker")).not.toBeNull();
  });

  it("takes the marker away once the item is read in the news reader", async () => {
    const home = (await backend.homeContent())!;
    const fresh = { ...home.news[0], publishedAt: new Date(Date.now() - DAY).toISOString() };
    vi.spyOn(backend, "homeContent").mockResolvedValue({ ...home, news: [fresh] });
    useNewsSeen.setState({ watermark: Date.now() - 3 * DAY, read: {} });
    await mount("/", fresh.id);
    await until(() => document.querySelector(".news-reader article"));
    expect(Object.keys(useNewsSeen.getState().read)).toEqual([fresh.id]);
    expect(newsLink()!.querySelector(".rail-marker")).toBeNull();
  });
});

describe("the rail's friends entry", () => {
  it("shows the signed-out state when the social service cannot answer, with a card that Escape closes", async () => {
    vi.spyOn(social, "state").mockRejectedValue(new Error("Command social_state not found"));
    await mount();
    const entry = await until(friends);
    const button = entry.querySelector("button")!;
    expect(button.textContent).toContain("Giriş yapılmadı");
    await act(async () => button.click());
    expect(button.getAttribute("aria-expanded")).toBe("true");
    expect(entry.querySelector(".rail-card")!.textContent).toContain("arkadaş servisine giriş yap");
    await act(async () => window.dispatchEvent(new KeyboardEvent("keydown", { key: "Escape" })));
    expect(entry.querySelector(".rail-card")).toBeNull();
    expect(document.activeElement).toBe(button);
  });

  it("counts friends online and what waits for an answer", async () => {
    vi.spyOn(social, "state").mockResolvedValue(demoSocialView("online"));
    await mount();
    const entry = await until(() => friends()?.dataset.state === "ready" && friends());
    expect(entry.querySelector(".rail-friends-status")!.textContent).toBe("2 çevrimiçi");
    expect(entry.querySelector(".rail-count")!.textContent).toBe("1");
    await act(async () => entry.querySelector("button")!.click());
    expect([...entry.querySelectorAll(".rail-card-list li")].map((item) => item.textContent)).toEqual(["Madenci Ali · Oyunda", "Kazıcı Ayşe · Başlatıcıda"]);
  });

  it.each([
    ["the feature is off", { ...signedOutSocialView(), enabled: false }, "rail"],
    ["the entry was moved to the title bar", signedOutSocialView(), "titleBar"],
  ] as const)("is not on the rail when %s", async (_name, view, place) => {
    vi.spyOn(social, "state").mockResolvedValue(view);
    usePlacement.setState({ chosen: { friends: place } });
    await mount();
    await until(() => document.querySelector('a[href="/settings"]'));
    await pause(100);
    expect(friends()).toBeNull();
  });
});

// What the DOM tests share: rendering a piece of the page with its text engine and a fresh query
// cache, waiting for what it shows, and taking it down again.
import { QueryClient, QueryClientProvider } from "@tanstack/react-query";
import { act, type ReactNode } from "react";
import { createRoot, type Root } from "react-dom/client";
import { I18nextProvider } from "react-i18next";
import { i18n } from "../i18n";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

let root: Root | null = null;
let host: HTMLElement | null = null;

export async function mountPage(element: ReactNode): Promise<void> {
  host = document.createElement("div");
  document.body.append(host);
  root = createRoot(host);
  const client = new QueryClient({ defaultOptions: { queries: { retry: false } } });
  await act(async () => {
    root!.render(
      <I18nextProvider i18n={i18n}>
        <QueryClientProvider client={client}>{element}</QueryClientProvider>
      </I18nextProvider>,
    );
  });
}

export async function unmountPage(): Promise<void> {
  await act(async () => root?.unmount());
  host?.remove();
  root = null;
  host = null;
}

/** Waits until `find` gives something, letting timers and renders run meanwhile. */
export async function until<T>(find: () => T | null | undefined | false, ms = 5_000): Promise<T> {
  const end = Date.now() + ms;
  for (;;) {
    const found = find();
    if (found) return found;
    if (Date.now() > end) throw new Error("not found in time");
    await act(async () => new Promise((resolve) => setTimeout(resolve, 20)));
  }
}

export const pause = (ms: number) => act(async () => new Promise((resolve) => setTimeout(resolve, ms)));

// The shell's drag events reach the drop zone: a drag that enters is classified at once, the
// card under the pointer is marked, and the drop copies the files into that card's instance.
import { act } from "react";
import type { Root } from "react-dom/client";
import { afterEach, beforeEach, describe, expect, it, vi } from "vitest";
import type { ShellBridge } from "../../bridge/core";

(globalThis as { IS_REACT_ACT_ENVIRONMENT?: boolean }).IS_REACT_ACT_ENVIRONMENT = true;

type Call = [string, Record<string, unknown>];

function standInShell() {
  const calls: Call[] = [];
  const callbacks = new Map<number, (payload: unknown) => void>();
  const listeners = new Map<string, number>();
  let next = 0;
  const shell: ShellBridge = {
    invoke: async (command, args) => {
      calls.push([command, args]);
      switch (command) {
        case "plugin:event|listen":
          listeners.set(args.event as string, args.handler as number);
          return ++next;
        case "files_classify":
          return (args.paths as string[]).map((path) => ({ path, name: path.split("/").pop(), kind: "mod" }));
        case "files_drop":
          return {
            added: (args.paths as string[]).map((path) => ({ path, name: path.split("/").pop(), kind: "mod" })),
            existing: [],
            unknown: [],
            needsLoader: [],
            busy: [],
            modpacks: [],
            failed: [],
          };
        default:
          return null;
      }
    },
    transformCallback: (callback) => {
      callbacks.set(++next, callback);
      return next;
    },
    unregisterCallback: (id) => void callbacks.delete(id),
    metadata: { currentWindow: { label: "main" } },
  };
  const fire = (event: string, payload: unknown) => {
    const handler = listeners.get(event);
    if (handler === undefined) throw new Error(`nobody listens to ${event}`);
    callbacks.get(handler)!({ event, id: 1, payload });
  };
  return { shell, calls, fire, listening: () => listeners.size };
}

let root: Root | null = null;
let host: HTMLElement | null = null;

beforeEach(() => {
  document.body.innerHTML = "";
  vi.resetModules();
});

afterEach(async () => {
  await act(async () => root?.unmount());
  host?.remove();
  root = null;
  delete window.__ZR_INTERNALS__;
  vi.restoreAllMocks();
});

describe("the drop zone in the launcher's window", () => {
  it("follows the shell's drag from entering to the drop on a card", async () => {
    const { shell, calls, fire, listening } = standInShell();
    window.__ZR_INTERNALS__ = shell;
    const [{ createRoot }, { I18nextProvider }, { QueryClient, QueryClientProvider }, { i18n, initLanguage }, { usePrefs }, { DropZone }] =
      await Promise.all([
        import("react-dom/client"),
        import("react-i18next"),
        import("@tanstack/react-query"),
        import("../../i18n"),
        import("../../prefs/store"),
        import("./DropZone"),
      ]);
    await initLanguage("tr");
    usePrefs.setState({ onboarded: true });
    const card = document.createElement("div");
    card.dataset.instanceId = "survival";
    document.body.append(card);
    // the page has no layout here: the card is what lies under any point
    document.elementFromPoint = () => card;

    host = document.createElement("div");
    document.body.append(host);
    root = createRoot(host);
    await act(async () => {
      root!.render(
        <I18nextProvider i18n={i18n}>
          <QueryClientProvider client={new QueryClient()}>
            <DropZone />
          </QueryClientProvider>
        </I18nextProvider>,
      );
    });
    await vi.waitFor(() => expect(listening()).toBe(4));

    const paths = ["/home/ece/İndirilenler/sodium.jar", "/home/ece/lithium.jar"];
    await act(async () => fire("zr://drag-enter", { paths, position: { x: 10, y: 20 } }));
    expect(calls).toContainEqual(["files_classify", { paths }]);
    expect(host.querySelector(".drop-zone")).not.toBeNull();

    await act(async () => fire("zr://drag-over", { position: { x: 12, y: 24 } }));
    expect(card.dataset.dropTarget).toBe("true");

    await act(async () => fire("zr://drag-leave", null));
    expect(host.querySelector(".drop-zone")).toBeNull();
    expect(card.dataset.dropTarget).toBeUndefined();

    await act(async () => fire("zr://drag-drop", { paths, position: { x: 12, y: 24 } }));
    await vi.waitFor(() => expect(calls).toContainEqual(["files_drop", { instanceId: "survival", paths }]));
  });
});

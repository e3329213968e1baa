// The one page backend the screens import, chosen once when the page loads.
import { isInShell } from "../bridge/core";
import { commands } from "../generated/bindings";
import type { PageBackend } from "./api";
import { createDemoBackend } from "./demo";
import { events } from "./events";
import { createNotifications } from "./notifications";
import { createRealBackend } from "./real";

export const backend: PageBackend = isInShell() ? createRealBackend(createDemoBackend()) : createDemoBackend();
export type { PageBackend } from "./api";

/** Desktop notifications; a plain browser sends none. */
export const notifications = createNotifications(
  isInShell()
    ? {
        notify: (title, body, id, tag, popup) => commands.desktopNotify(title, body, id, tag, popup),
        clear: (tag) => commands.desktopNotifyClear(tag),
        subscribe: (event, callback) => events.subscribe(event, callback),
      }
    : {
        notify: async () => false,
        clear: async () => null,
        subscribe: async () => () => {},
      },
);

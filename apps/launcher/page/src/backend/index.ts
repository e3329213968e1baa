// The one page backend the screens import, chosen once when the page loads.
import { isInShell } from "../bridge/core";
import type { PageBackend } from "./api";
import { createDemoBackend } from "./demo";
import { createRealBackend } from "./real";

export const backend: PageBackend = isInShell() ? createRealBackend(createDemoBackend()) : createDemoBackend();
export type { PageBackend } from "./api";

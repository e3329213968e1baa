// Start-up of the hidden voice window's page. It shows nothing; its audio engine attaches to the
// backend through the bridge.
import { isInShell } from "./bridge/core";

document.documentElement.dataset.backend = isInShell() ? "shell" : "none";

// Starting the launcher at login, through the shell; a plain browser has nothing to start.
import { invoke, isInShell } from "../bridge/core";

export const autostart = {
  set(on: boolean): Promise<void> {
    if (!isInShell()) return Promise.resolve();
    return invoke<void>(on ? "plugin:autostart|enable" : "plugin:autostart|disable", {});
  },
  isEnabled(): Promise<boolean> {
    if (!isInShell()) return Promise.resolve(false);
    return invoke<boolean>("plugin:autostart|is_enabled", {});
  },
};

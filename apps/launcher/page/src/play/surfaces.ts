// Which of Play's dialogs is open, and what the account centre was asked to do for a play.
import { createStore } from "zustand/vanilla";
import type { JavaPromptView, ModCheckView } from "../generated/bindings";
import type { PlayFailure, PlayOptions } from "./controller";

export type SwitchReason = "preparing" | "again" | "memory";

export type TroubleshooterFocus =
  | { kind: "modsBlocked"; check: ModCheckView }
  | { kind: "keyClash"; check: ModCheckView }
  | { kind: "failure"; failure: PlayFailure };

export type PlayDialog =
  | { kind: "switch"; instanceId: string; options: PlayOptions; reason: SwitchReason; memoryShort: boolean }
  | { kind: "java"; instanceId: string; prompt: JavaPromptView }
  | { kind: "diz"; instanceId: string; options: PlayOptions }
  | { kind: "troubleshooter"; instanceId: string; focus: TroubleshooterFocus };

export const playDialogs = createStore<{ dialog: PlayDialog | null }>(() => ({ dialog: null }));

export function openPlayDialog(dialog: PlayDialog): void {
  playDialogs.setState({ dialog });
}

export function closePlayDialog(): void {
  playDialogs.setState({ dialog: null });
}

/** What the account centre is asked to open at: adding an account, or one account's sign-in. */
export type AccountCentreRequest = { mode: "add" } | { mode: "signIn"; accountId: string | null };

export const accountCentre = createStore<{ request: AccountCentreRequest | null }>(() => ({ request: null }));

export function openAccountCentre(request: AccountCentreRequest): void {
  accountCentre.setState({ request });
}

type AccountAdders = Record<"loginMicrosoft" | "addOfflineAccount" | "addOfflineAccounts", (...args: never[]) => Promise<unknown>>;

/**
 * Calls `ready` each time an account has just been signed in or added through `members`, so
 * that a play waiting for an account starts, whichever screen did the signing in.
 */
export function whenAccountReady(members: AccountAdders, ready: () => void): void {
  for (const name of ["loginMicrosoft", "addOfflineAccount", "addOfflineAccounts"] as const) {
    const original = members[name];
    members[name] = (async (...args: never[]) => {
      const result = await original(...args);
      ready();
      return result;
    }) as AccountAdders[typeof name];
  }
}

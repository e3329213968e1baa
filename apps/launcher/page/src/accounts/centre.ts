// The account centre's place in the page: whether it is open, on which view, and what waits for a
// new account (a Play that needed one starts again once an account was signed in or added).
import { createStore } from "zustand/vanilla";
import type { LoginStep, MicrosoftLoginOutcome } from "../generated/bindings";

export type CentreView =
  | { kind: "list" }
  | { kind: "add" }
  | { kind: "skins"; accountId: string }
  | { kind: "signIn"; accountId: string }
  | { kind: "edit"; accountId: string };

export type CentreState = { open: boolean; view: CentreView };

export const centre = createStore<CentreState>(() => ({ open: false, view: { kind: "list" } }));

let waiting: (() => void) | null = null;

/** Opens the account centre; `afterAccount` runs once when an account is next signed in or added. */
export function openAccountCentre(view: CentreView = { kind: "list" }, afterAccount?: () => void): void {
  if (afterAccount) waiting = afterAccount;
  centre.setState({ open: true, view });
}

export function showCentreView(view: CentreView): void {
  centre.setState({ view });
}

export function closeAccountCentre(): void {
  centre.setState({ open: false, view: { kind: "list" } });
}

/** An account was just signed in or added: what waited for one runs now, once. */
export function accountArrived(): void {
  const then = waiting;
  waiting = null;
  then?.();
}

/** The sign-in steps in the order the launcher reports them. */
export const SIGN_IN_STEPS: readonly LoginStep[] = [
  "openingBrowser",
  "waitingForBrowser",
  "microsoft",
  "xboxLive",
  "xsts",
  "minecraft",
  "profile",
  "done",
];

/** Where a sign-in stands: the step's number from 1, and whether each step is done, current or to come. */
export function signInProgress(step: LoginStep | null) {
  const current = step === null ? 0 : SIGN_IN_STEPS.indexOf(step) + 1;
  return {
    current,
    total: SIGN_IN_STEPS.length,
    steps: SIGN_IN_STEPS.map((name, index) => ({
      name,
      state: index + 1 < current || step === "done" ? "done" : index + 1 === current ? "current" : "waiting",
    })),
  };
}

/** The text key that tells how a Microsoft sign-in ended. */
export function outcomeKey(outcome: MicrosoftLoginOutcome): string {
  return `accounts.outcomes.${outcome}`;
}

/** A cancelled sign-in says nothing; any other failure is shown. */
export function isQuietSignInError(error: unknown): boolean {
  return typeof error === "object" && error !== null && (error as { code?: unknown }).code === "IPTAL";
}

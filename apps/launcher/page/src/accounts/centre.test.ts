import { describe, expect, it, vi } from "vitest";
import { accountArrived, centre, closeAccountCentre, isQuietSignInError, openAccountCentre, signInProgress } from "./centre";

describe("the account centre", () => {
  it("runs what waited for an account once, when one arrives", () => {
    const replay = vi.fn();
    openAccountCentre({ kind: "add" }, replay);
    expect(centre.getState()).toEqual({ open: true, view: { kind: "add" } });
    closeAccountCentre();
    accountArrived();
    accountArrived();
    expect(replay).toHaveBeenCalledTimes(1);
    expect(centre.getState().open).toBe(false);
  });

  it("counts the sign-in steps as the launcher reports them", () => {
    expect(signInProgress(null).current).toBe(0);
    const waiting = signInProgress("waitingForBrowser");
    expect(waiting.current).toBe(2);
    expect(waiting.total).toBe(8);
    expect(waiting.steps.slice(0, 3).map((step) => step.state)).toEqual(["done", "current", "waiting"]);
    expect(signInProgress("done").steps.every((step) => step.state === "done")).toBe(true);
  });

  it("keeps a cancelled sign-in quiet", () => {
    expect(isQuietSignInError({ code: "IPTAL", message: "" })).toBe(true);
    expect(isQuietSignInError({ code: "MSA-ZAMANASIMI", message: "" })).toBe(false);
    expect(isQuietSignInError(new Error("x"))).toBe(false);
  });
});

import { afterEach, describe, expect, it, vi } from "vitest";
import { choose } from "./choose";
import { fetchedOnce } from "./services";
import { createUpdater, UpdateError, type UpdateBackend } from "./updater";

afterEach(() => {
  delete window.__ZR_INTERNALS__;
});

describe("client choice", () => {
  it("answers from the demo in a plain browser and from the real client in the launcher", () => {
    const demo = () => ({ a: () => "demo a", b: () => "demo b" });
    expect(choose(() => ({ a: () => "real a", b: () => "real b" }), demo).a()).toBe("demo a");
    window.__ZR_INTERNALS__ = { invoke: async () => null, transformCallback: () => 1, unregisterCallback: () => {} };
    const chosen = choose(() => ({ a: () => "real a", b: () => "real b" }), demo);
    expect([chosen.a(), chosen.b()]).toEqual(["real a", "real b"]);
  });
});

describe("items", () => {
  it("are fetched once and shared; a failed fetch leaves them empty", async () => {
    const fetch = vi.fn().mockResolvedValue({ atlas: "x" });
    const atlas = fetchedOnce(fetch);
    expect(await Promise.all([atlas(), atlas()])).toEqual([{ atlas: "x" }, { atlas: "x" }]);
    expect(fetch).toHaveBeenCalledTimes(1);
    const broken = fetchedOnce(() => Promise.reject(new Error("offline")));
    expect(await broken()).toBeNull();
  });
});

describe("updater", () => {
  function backend(overrides: Partial<UpdateBackend> = {}): UpdateBackend {
    return {
      check: async () => ({ status: "ok", data: { state: "available", current: "2.2.9", version: "2.3.0", notes: null } }),
      download: async (_channel, onProgress) => {
        onProgress({ percent: 50 });
        return { status: "ok", data: true };
      },
      apply: async () => ({ status: "ok", data: null }),
      betaJoin: async () => ({ status: "ok", data: { verdict: "allowed", apply: "https://zorvanta.example/basvuru" } }),
      betaKeep: async () => ({ status: "ok", data: { verdict: "allowed", apply: "https://zorvanta.example/basvuru" } }),
      ...overrides,
    };
  }

  it("shares one check between callers and follows a download", async () => {
    const check = vi.fn(backend().check);
    const updater = createUpdater(backend({ check }));
    const [first, second] = await Promise.all([updater.check("stable"), updater.check("stable")]);
    expect(first).toBe(second);
    expect(check).toHaveBeenCalledTimes(1);
    expect(await updater.download("stable")).toBe(true);
    expect(updater.store.getState()).toMatchObject({ phase: "downloaded", progress: { percent: 50 } });
  });

  it("turns a signature failure into a failed phase with the backend's error", async () => {
    const updater = createUpdater(
      backend({ download: async () => ({ status: "error", error: { code: "IMZA", message: "İmza doğrulanamadı", details: null } }) }),
    );
    await expect(updater.download("stable")).rejects.toBeInstanceOf(UpdateError);
    expect(updater.store.getState()).toMatchObject({ phase: "failed", error: { code: "IMZA" } });
  });
});

import { describe, expect, it } from "vitest";
import { BackendError, TelemetryError, unwrap, withPageDefaults } from "./errors";
import { createDuties } from "./duties";

describe("result unwrapping", () => {
  it("gives the data or throws the family's error with code and details", async () => {
    expect(await unwrap(Promise.resolve({ status: "ok" as const, data: 7 }))).toBe(7);
    const failed = unwrap(
      Promise.resolve({ status: "error" as const, error: { code: "KC-YOK", message: "Oturum yok", details: { id: "a" } } }),
      TelemetryError,
    );
    await expect(failed).rejects.toBeInstanceOf(TelemetryError);
    await expect(failed).rejects.toMatchObject({ message: "Oturum yok", code: "KC-YOK", details: { id: "a" } });
    await expect(failed).rejects.not.toBeInstanceOf(BackendError);
  });

  it("maps nulls to absent fields and a picture path to its address", () => {
    expect(withPageDefaults({ id: "a", group: null, iconPath: "/home/p/icon.png" })).toEqual({
      id: "a",
      iconPath: "/home/p/icon.png",
      iconUrl: "asset://localhost/%2Fhome%2Fp%2Ficon.png",
    });
    expect(withPageDefaults({ iconPath: "/x.png", iconUrl: "https://cdn.example/x.png" }).iconUrl).toBe(
      "https://cdn.example/x.png",
    );
  });
});

describe("page duties", () => {
  it("sends only changes of busy, and repeats a failed send at the next change", async () => {
    const sent: unknown[] = [];
    let fail = true;
    const duties = createDuties(async (_event, payload) => {
      if (fail) throw new Error("window gone");
      sent.push(payload);
    });
    duties.set("game-opening", true);
    await Promise.resolve();
    fail = false;
    duties.set("reminders", true);
    duties.set("reminders", true);
    await Promise.resolve();
    duties.set("game-opening", false);
    await Promise.resolve();
    duties.set("reminders", false);
    await Promise.resolve();
    expect(sent).toEqual([{ busy: true }, { busy: false }]);
  });
});

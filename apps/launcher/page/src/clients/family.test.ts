import { afterEach, describe, expect, expectTypeOf, it } from "vitest";
import { PageError } from "../backend/errors";
import { createEventHub } from "../backend/events";
import { familyClient } from "./family";
import { createRealCloudDiz, createRealPaidTier, createRealVoice, voice } from "./rooms";

class TestError extends PageError {}

afterEach(() => {
  delete window.__ZR_INTERNALS__;
});

describe("family clients", () => {
  const source = {
    fooState: async () => ({ status: "ok", data: { n: 1 } }),
    fooBreak: async () => ({ status: "error", error: { code: "BOZUK", message: "Bozuk", details: null } }),
    fooPlain: async (value: number) => ({ value, status: "ok" }),
    fooSkipped: async () => null,
    foobar: async () => null,
    barState: async () => null,
  };

  it("maps members, unwraps results into the family's error and leaves plain answers alone", async () => {
    const client = familyClient("foo", TestError, ["fooSkipped"] as never, source) as unknown as Record<
      string,
      (...args: unknown[]) => Promise<unknown>
    >;
    expect(Object.keys(client).sort()).toEqual(["break", "plain", "state"]);
    expect(await client.state()).toEqual({ n: 1 });
    await expect(client.break()).rejects.toBeInstanceOf(TestError);
    await expect(client.break()).rejects.toMatchObject({ code: "BOZUK", message: "Bozuk" });
    expect(await client.plain(3)).toEqual({ value: 3, status: "ok" });
  });

  it("splits the cloud DIZ commands from the paid tier's and keeps the voice window's own out", () => {
    const hub = createEventHub({ listen: async () => () => {} });
    const cloud = createRealCloudDiz(hub);
    const tier = createRealPaidTier(hub);
    const voiceClient = createRealVoice(hub);
    expect(Object.keys(cloud).some((name) => name.startsWith("plus"))).toBe(false);
    expect(cloud).not.toHaveProperty("noticeSeen");
    expect(tier).toHaveProperty("noticeSeen");
    expect(tier).toHaveProperty("panel");
    expect(voiceClient).not.toHaveProperty("pageAttach");
    expect(voiceClient).not.toHaveProperty("chatSend");
    expect(voiceClient).toHaveProperty("setMute");
    expectTypeOf(voiceClient.setMute).parameter(0).toEqualTypeOf<boolean>();
  });

  it("answers from sample data in a plain browser", async () => {
    expect(await voice.state()).toMatchObject({ room: null });
    expect(await voice.setMute(true)).toBeNull();
    const stop = await voice.onState(() => {});
    stop();
  });
});

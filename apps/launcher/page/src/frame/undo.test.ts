import { describe, expect, it, vi } from "vitest";
import { createUndoChoice } from "./undo";

describe("the Undo choice", () => {
  it("takes the first outcome only", () => {
    const undo = vi.fn();
    const expire = vi.fn();
    const choice = createUndoChoice(undo, expire);
    expect(choice.undo()).toBe(true);
    // the toast closing after Undo does not make the removal final
    expect(choice.expire()).toBe(false);
    expect(choice.undo()).toBe(false);
    expect(undo).toHaveBeenCalledTimes(1);
    expect(expire).not.toHaveBeenCalled();
  });

  it("makes the removal final once when the toast ends", () => {
    const undo = vi.fn();
    const expire = vi.fn();
    const choice = createUndoChoice(undo, expire);
    expect(choice.expire()).toBe(true);
    expect(choice.expire()).toBe(false);
    expect(choice.undo()).toBe(false);
    expect(expire).toHaveBeenCalledTimes(1);
    expect(undo).not.toHaveBeenCalled();
  });
});

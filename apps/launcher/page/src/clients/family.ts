// Clients whose members are one-to-one with a family of commands: each member is the command's
// binding without the family's prefix, its result unwrapped into the family's error on failure.
import type { CmdError, Result } from "../bridge/core";
import { commands } from "../generated/bindings";
import type { PageError } from "../backend/errors";

type Commands = typeof commands;
type CommandName = keyof Commands;

type Unwrapped<R> = R extends Promise<infer A> ? (A extends Result<infer T> ? Promise<T> : R) : R;

export type FamilyClient<P extends string, Skip extends CommandName = never> = {
  [K in CommandName as K extends Skip ? never : K extends `${P}${infer Rest}` ? (Rest extends Capitalize<Rest> ? Uncapitalize<Rest> : never) : never]: (
    ...args: Parameters<Commands[K]>
  ) => Unwrapped<ReturnType<Commands[K]>>;
};

function isResultRecord(value: unknown): value is Result<unknown> {
  if (typeof value !== "object" || value === null) return false;
  const record = value as Record<string, unknown>;
  const keys = Object.keys(record);
  return (
    keys.length === 2 &&
    ((record.status === "ok" && "data" in record) || (record.status === "error" && "error" in record))
  );
}

// The command table is listed once for all the families made from it at start-up.
const listed = new WeakMap<object, [string, (...args: never[]) => Promise<unknown>][]>();
function entriesOf(source: Record<string, (...args: never[]) => Promise<unknown>>) {
  let entries = listed.get(source);
  if (!entries) {
    entries = Object.entries(source);
    listed.set(source, entries);
  }
  return entries;
}

export function familyClient<P extends string, Skip extends CommandName = never>(
  prefix: P,
  Kind: new (error: CmdError) => PageError,
  skip: readonly Skip[] = [],
  source: Record<string, (...args: never[]) => Promise<unknown>> = commands as never,
): FamilyClient<P, Skip> {
  const client: Record<string, (...args: unknown[]) => Promise<unknown>> = {};
  for (const [name, call] of entriesOf(source)) {
    if (!name.startsWith(prefix)) continue;
    const rest = name.slice(prefix.length);
    if (!/^[A-Z]/.test(rest) || (skip as readonly string[]).includes(name)) continue;
    client[rest[0].toLowerCase() + rest.slice(1)] = async (...args: unknown[]) => {
      const answer = await (call as (...values: unknown[]) => Promise<unknown>)(...args);
      if (!isResultRecord(answer)) return answer;
      if (answer.status === "error") throw new Kind(answer.error);
      return answer.data;
    };
  }
  return client as unknown as FamilyClient<P, Skip>;
}

/** A demo family answering nothing for every member, with canned answers where given. */
export function demoFamily<T extends object>(real: T, canned: Partial<T> = {}): T {
  const demo: Record<string, unknown> = {};
  for (const key of Object.keys(real)) demo[key] = async () => null;
  return { ...demo, ...canned } as T;
}

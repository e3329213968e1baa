// Command errors as the page's code sees them: thrown errors carrying the backend's code.
import type { CmdError, Result } from "../bridge/core";
import { convertFileSrc } from "../bridge/core";

export class PageError extends Error {
  readonly code: string;
  readonly details: unknown;
  constructor(error: CmdError) {
    super(error.message);
    this.name = new.target.name;
    this.code = error.code;
    this.details = error.details;
  }
}

/** Each client family throws its own kind, so a screen can tell where a failure came from. */
export class BackendError extends PageError {}
export class TelemetryError extends PageError {}
export class JavaError extends PageError {}
export class LibraryError extends PageError {}
export class DataError extends PageError {}
export class CleanupError extends PageError {}
export class ModHealthError extends PageError {}
export class ImportError extends PageError {}
export class HelpError extends PageError {}
export class ContentError extends PageError {}
export class SkinError extends PageError {}
export class ModCenterError extends PageError {}
export class ModSetsError extends PageError {}

/** The unwrapping of one client family. */
export function unwrapper(Kind: ErrorClass) {
  return <T>(result: Promise<Result<T>>): Promise<T> => unwrap(result, Kind);
}

type ErrorClass = new (error: CmdError) => PageError;

/** Awaits a binding's result record: its data, or the family's error thrown. */
export async function unwrap<T>(result: Promise<Result<T>>, Kind: ErrorClass = BackendError): Promise<T> {
  const settled = await result;
  if (settled.status === "error") throw new Kind(settled.error);
  return settled.data;
}

/**
 * Lays the page's defaults over a record from the backend: nulls of optional fields become absent
 * and a missing picture address is made from the picture's local path.
 */
export function withPageDefaults<T extends Record<string, unknown>>(record: T): T {
  const out: Record<string, unknown> = {};
  for (const [key, value] of Object.entries(record)) if (value !== null) out[key] = value;
  if (out.iconUrl === undefined && typeof out.iconPath === "string" && out.iconPath !== "") {
    out.iconUrl = convertFileSrc(out.iconPath, "asset");
  }
  return out as T;
}

/** A job id for a cancellable long operation. */
export function newJobId(prefix = ""): string {
  if (typeof crypto !== "undefined" && typeof crypto.randomUUID === "function") return crypto.randomUUID();
  return `${prefix}${Date.now()}-${Math.random().toString(36).slice(2)}`;
}

/** What a failed call says to the player: the error's message, or the thrown value as text. */
export function reasonOf(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

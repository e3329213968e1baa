// The page's side of the shell's calling interface: command calls, callback registration and
// channels. Everything else that talks to the backend is built on these few functions.

/** The error a failing command answers with. */
export type CmdError = { code: string; message: string; details: unknown };

/** What a binding of a command that can fail gives back. */
export type Result<T, E = CmdError> = { status: "ok"; data: T } | { status: "error"; error: E };

/** What the shell puts on the window for its pages, before any page script runs. */
export interface ShellBridge {
  invoke(command: string, args: Record<string, unknown>): Promise<unknown>;
  /** Registers a function the backend can call by number; `once` releases it after one call. */
  transformCallback(callback: (payload: unknown) => void, once?: boolean): number;
  unregisterCallback(id: number): void;
  /** Turns a local file path into an address of the shell's asset scheme. */
  convertFileSrc?(path: string, protocol?: string): string;
  /** The shell's facts about this page's window. */
  metadata?: { currentWindow?: { label?: string } };
}

declare global {
  interface Window {
    __ZR_INTERNALS__?: ShellBridge;
  }
}

/** True when the page runs inside the launcher's window, false in a plain browser. */
export function isInShell(): boolean {
  return typeof window !== "undefined" && window.__ZR_INTERNALS__ !== undefined;
}

function bridge(): ShellBridge {
  const shell = typeof window !== "undefined" ? window.__ZR_INTERNALS__ : undefined;
  if (!shell) throw new Error("the launcher's backend is not reachable from a plain browser");
  return shell;
}

/** Calls a command and resolves with its JSON result; rejects with whatever the backend rejects. */
export function invoke<T>(command: string, args: Record<string, unknown>): Promise<T> {
  try {
    return bridge().invoke(command, args) as Promise<T>;
  } catch (error) {
    return Promise.reject(error);
  }
}

export function isCmdError(value: unknown): value is CmdError {
  return typeof value === "object" && value !== null && "code" in value && "details" in value;
}

/**
 * Calls a command that can fail. A script error (the call itself broke) is thrown on; any other
 * rejection becomes the error record. A rejection that is not shaped like a command error (the
 * shell refusing the call with a bare text) is given that shape, so that callers can always read
 * `code` and `message`.
 */
export async function invokeResult<T>(command: string, args: Record<string, unknown>): Promise<Result<T>> {
  try {
    return { status: "ok", data: await invoke<T>(command, args) };
  } catch (error) {
    if (error instanceof Error) throw error;
    if (isCmdError(error)) {
      const message = typeof error.message === "string" ? error.message : String(error.code);
      return { status: "error", error: { code: String(error.code), message, details: error.details } };
    }
    return { status: "error", error: { code: "ipc", message: String(error), details: error ?? null } };
  }
}

/**
 * One packet of a channel as the backend sends it: a message numbered from 0, or the end mark
 * carrying the number of messages sent.
 */
export type ChannelPacket<T> = { index: number; message: T } | { end: number };

// Outside the shell, channels still get numbers so that demo code can feed them.
let localCallbackId = 0;

/**
 * A channel for streamed values. The backend numbers its messages; they are handed to
 * `onmessage` strictly in that order, a message that arrives early waiting for those before it.
 * A fault in the handler is rethrown asynchronously and does not stop the channel. After the end
 * mark the channel releases its callback.
 */
export class Channel<T = unknown> {
  readonly id: number;
  #onmessage: (message: T) => void;
  #next = 0;
  #early = new Map<number, T>();
  #end: number | null = null;
  #closed = false;

  constructor(onmessage?: (message: T) => void) {
    this.#onmessage = onmessage ?? (() => {});
    this.id = isInShell()
      ? bridge().transformCallback((packet) => this.receive(packet as ChannelPacket<T>))
      : ++localCallbackId;
  }

  set onmessage(handler: (message: T) => void) {
    this.#onmessage = handler;
  }

  get onmessage(): (message: T) => void {
    return this.#onmessage;
  }

  get closed(): boolean {
    return this.#closed;
  }

  /** Takes one numbered packet from the backend (or from demo code). */
  receive(packet: ChannelPacket<T>): void {
    if (this.#closed) return;
    if ("end" in packet) {
      if (Number.isInteger(packet.end) && packet.end >= 0) this.#end = packet.end;
    } else if (Number.isInteger(packet.index) && packet.index >= this.#next) {
      this.#early.set(packet.index, packet.message);
    }
    while (this.#early.has(this.#next)) {
      const message = this.#early.get(this.#next) as T;
      this.#early.delete(this.#next);
      this.#next += 1;
      try {
        this.#onmessage(message);
      } catch (error) {
        queueMicrotask(() => {
          throw error;
        });
      }
    }
    if (this.#end !== null && this.#next >= this.#end) this.#close();
  }

  #close(): void {
    this.#closed = true;
    this.#early.clear();
    if (isInShell()) bridge().unregisterCallback(this.id);
  }

  toJSON(): string {
    return `__CHANNEL__:${this.id}`;
  }
}

/** Registers a callback with the shell and gives its number (used by event listening). */
export function transformCallback(callback: (payload: unknown) => void, once = false): number {
  return bridge().transformCallback(callback, once);
}

export function unregisterCallback(id: number): void {
  if (isInShell()) bridge().unregisterCallback(id);
}

/** Local pictures given as file paths are shown through the shell's asset scheme. */
/** The label the shell gave this page's window ("main", "voice" or "share"). */
export function windowLabel(): string {
  const shell = typeof window !== "undefined" ? window.__ZR_INTERNALS__ : undefined;
  return shell?.metadata?.currentWindow?.label ?? "main";
}

export function convertFileSrc(pathOrUrl: string, protocol = "asset"): string {
  if (/^[a-z][a-z0-9+.-]*:/i.test(pathOrUrl) && !pathOrUrl.startsWith("/")) return pathOrUrl;
  const shell = typeof window !== "undefined" ? window.__ZR_INTERNALS__ : undefined;
  if (shell?.convertFileSrc) return shell.convertFileSrc(pathOrUrl, protocol);
  return `${protocol}://localhost/${encodeURIComponent(pathOrUrl)}`;
}

// Reports faults that nothing in the page caught, a few per page load.
import { isCmdError } from "../bridge/core";

export type FaultReport = { message: string; source: string; line: number; column: number };

const IGNORED = [/^AbortError\b/, /Transition was skipped/, /^ResizeObserver loop/, /^Script error\.?$/];
const MAX_REPORTS = 5;

export function describe(value: unknown): string {
  const isError =
    value instanceof Error || (typeof DOMException !== "undefined" && value instanceof DOMException);
  if (isError) return `${(value as Error).name}: ${(value as Error).message}`;
  if (typeof value === "string") return value;
  if (typeof value === "object" && value !== null) return "Non-Error object";
  return String(value);
}

/** The first page address with line and column in a stack text. */
export function locationFromStack(stack: unknown): { source: string; line: number; column: number } {
  if (typeof stack === "string") {
    const match = /((?:https?|asset|zr):\/\/[^\s)]+):(\d+):(\d+)/.exec(stack);
    if (match) return { source: match[1], line: Number(match[2]), column: Number(match[3]) };
  }
  return { source: "", line: 0, column: 0 };
}

export function createFaultReporter(send: (report: FaultReport) => void) {
  const reported = new Set<string>();
  function report(fault: FaultReport): void {
    if (!fault.message || IGNORED.some((pattern) => pattern.test(fault.message))) return;
    if (reported.has(fault.message) || reported.size >= MAX_REPORTS) return;
    reported.add(fault.message);
    send(fault);
  }
  return {
    onError(event: ErrorEvent): void {
      report({
        message: event.error !== undefined && event.error !== null ? describe(event.error) : event.message ?? "",
        source: event.filename ?? "",
        line: event.lineno ?? 0,
        column: event.colno ?? 0,
      });
    },
    onRejection(event: PromiseRejectionEvent): void {
      const reason: unknown = event.reason;
      // a command error is the caller's business, never a page fault
      if (isCmdError(reason)) return;
      const stack = typeof reason === "object" && reason !== null ? (reason as { stack?: unknown }).stack : undefined;
      report({ message: describe(reason), ...locationFromStack(stack) });
    },
  };
}

export function installFaultReporting(target: Window, send: (report: FaultReport) => void): void {
  const reporter = createFaultReporter(send);
  target.addEventListener("error", (event) => reporter.onError(event));
  target.addEventListener("unhandledrejection", (event) => reporter.onRejection(event));
}

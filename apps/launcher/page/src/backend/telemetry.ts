// The telemetry client: the player's consent and the page's own reports.
import { commands, type TelemetryView } from "../generated/bindings";
import type { PageFault } from "./api";

export type TelemetryClient = {
  state(): Promise<TelemetryView>;
  configure(enabled: boolean): Promise<TelemetryView>;
  pageReady(): Promise<void>;
  pageError(fault: PageFault): Promise<void>;
};

export function createRealTelemetry(): TelemetryClient {
  return {
    state: () => commands.telemetryState(),
    configure: (enabled) => commands.telemetryConfigure(enabled),
    pageReady: async () => {
      await commands.telemetryPageReady();
    },
    pageError: async ({ message, source, line, column }) => {
      await commands.telemetryPageError(message, source, line, column);
    },
  };
}

export function createDemoTelemetry(): TelemetryClient {
  let shown = false;
  let enabled = false;
  return {
    state: async () => ({ shown, enabled }),
    configure: async (on) => {
      shown = true;
      enabled = on;
      return { shown, enabled };
    },
    pageReady: async () => {},
    pageError: async () => {},
  };
}

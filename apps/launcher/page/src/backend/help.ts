// The help client: the troubleshooter, stored crash reports and the clock settings.
import { Channel } from "../bridge/core";
import { commands, type TroubleshootEvent } from "../generated/bindings";
import { HelpError, unwrapper } from "./errors";

const run = unwrapper(HelpError);

export function createRealHelp() {
  return {
    run: (instanceId: string | null, onEvent: (event: unknown) => void) =>
      run(commands.troubleshootRun(instanceId, new Channel<TroubleshootEvent>(onEvent))),
    crash: (instanceId: string) => run(commands.troubleshootCrash(instanceId)),
    openClock: () => run(commands.troubleshootOpenClock()),
  };
}

export type HelpClient = ReturnType<typeof createRealHelp>;

export function createDemoHelp(): HelpClient {
  return {
    run: async () => ({ findings: [] }),
    crash: async () => null,
    openClock: async () => null,
  } as unknown as HelpClient;
}

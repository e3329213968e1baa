// Play for one installation: what the controller decides opens the matching dialog.
import { useTranslation } from "react-i18next";
import { useStore } from "zustand";
import { play } from "../play";
import type { PlayOptions } from "../play/controller";
import { openDecision } from "../play/PlaySurfaces";
import { openAccountCentre, openPlayDialog } from "../play/surfaces";

/** Presses Play for an instance and opens what the decision asks for. */
export async function pressPlay(instanceId: string, options: PlayOptions = {}): Promise<void> {
  const decision = await play.press(instanceId, options);
  if (decision.kind === "needAccount") openAccountCentre({ mode: "add" });
  else if (decision.kind === "switch") openDecision(instanceId, options, decision);
  else if (decision.kind === "diz") openPlayDialog({ kind: "diz", instanceId, options });
}

export function PlayButton({ instanceId, label }: { instanceId: string; label?: string }) {
  const { t } = useTranslation();
  const busy = useStore(play.store, (state) => state.progress !== 0 && state.instanceId === instanceId);
  return (
    <button
      type="button"
      className="button primary"
      aria-busy={busy}
      aria-label={label ? `${t("play.play")}: ${label}` : undefined}
      onClick={() => void pressPlay(instanceId)}
    >
      {t("play.play")}
    </button>
  );
}

// The bar under every screen: what the play controller is doing, with Cancel while it prepares.
import { useStore } from "zustand";
import { useTranslation } from "react-i18next";
import { formatPercent } from "../i18n/format";
import { play } from "../play";

export function PlayBar() {
  const { t } = useTranslation();
  const phase = useStore(play.store, (state) => state.phase);
  const preparing = useStore(play.store, (state) => state.progress !== 0);
  if (phase.kind === "idle" || phase.kind === "error") return null;
  return (
    <div className="play-bar" role="status" data-phase={phase.kind}>
      {phase.kind === "working" && (
        <>
          <span>{t("play.preparing", { percent: formatPercent(phase.percent) })}</span>
          <progress max={100} value={phase.percent} />
        </>
      )}
      {phase.kind === "launching" && <span>{t("play.launching")}</span>}
      {phase.kind === "running" && <span>{t("play.running")}</span>}
      {preparing && (
        <button type="button" className="button secondary" onClick={() => void play.cancel()}>
          {t("play.cancel")}
        </button>
      )}
    </div>
  );
}

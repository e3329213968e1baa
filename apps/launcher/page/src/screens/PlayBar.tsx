// The bar under every screen: the instance picker, Play with its progress and Cancel, and the
// dialogs Play opens.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { useStore } from "zustand";
import { backend } from "../backend";
import type { ResumeView } from "../generated/bindings";
import { formatPercent, formatRate } from "../i18n/format";
import { play } from "../play";
import { PlaySurfaces } from "../play/PlaySurfaces";
import { usePrefs } from "../prefs/store";
import { DropZone } from "./library/DropZone";
import { pressPlay } from "./PlayButton";
import "./screens.css";

export function PlayBar() {
  const { t } = useTranslation();
  const phase = useStore(play.store, (state) => state.phase);
  const preparing = useStore(play.store, (state) => state.progress !== 0);
  const playing = useStore(play.store, (state) => state.instanceId);
  const selectedId = usePrefs((prefs) => prefs.selectedInstanceId);
  const choose = usePrefs((prefs) => prefs.selectInstance);
  const instances = useQuery({ queryKey: ["instances"], queryFn: () => backend.instances() });
  const list = instances.data ?? [];
  const chosen = list.find((instance) => instance.id === (preparing ? playing : selectedId)) ?? list[0];
  // "Continue" rejoins the world or server last played, where the game version allows it
  const resume = useQuery({
    queryKey: ["resume", chosen?.id],
    queryFn: () => backend.resumeTarget(chosen!.id) as Promise<ResumeView | null>,
    enabled: chosen !== undefined,
    retry: false,
  });

  return (
    <>
      <div className="play-bar" role="region" aria-label={t("playOpen.bar")} data-phase={phase.kind}>
        <label className="play-bar-picker">
          <span className="sr-only">{t("playOpen.pick")}</span>
          <select
            value={chosen?.id ?? ""}
            disabled={list.length === 0 || preparing}
            onChange={(event) => choose(event.target.value)}
          >
            {list.length === 0 && <option value="">{instances.isPending ? t("home.loading") : t("home.noInstances")}</option>}
            {list.map((instance) => (
              <option key={instance.id} value={instance.id}>
                {instance.name}
              </option>
            ))}
          </select>
        </label>
        <div className="play-bar-state" role="status" aria-live="polite">
          {phase.kind === "working" && (
            <>
              <span>
                {t(`playOpen.stages.${phase.stage}`, { defaultValue: phase.stage })} · {formatPercent(phase.percent)}
                {phase.bytesPerSec > 0 ? ` · ${formatRate(phase.bytesPerSec)}` : ""}
              </span>
              <progress max={100} value={phase.percent} aria-label={t("play.preparing", { percent: formatPercent(phase.percent) })} />
            </>
          )}
          {phase.kind === "launching" && <span>{t("play.launching")}</span>}
          {phase.kind === "running" && <span>{t("play.running")}</span>}
        </div>
        {preparing ? (
          <button type="button" className="button secondary" onClick={() => void play.cancel()}>
            {t("play.cancel")}
          </button>
        ) : (
          <>
            {resume.data && chosen && (
              <button
                type="button"
                className="button secondary"
                title={resume.data.name}
                onClick={() => void pressPlay(chosen.id, { settings: { quickPlay: resume.data!.quickPlay } })}
              >
                {t("instance.overview.continue")}
              </button>
            )}
          <button
            type="button"
            className="button primary play-bar-play"
            disabled={!chosen}
            onClick={() => chosen && void pressPlay(chosen.id)}
          >
            {t("play.play")}
          </button>
          </>
        )}
      </div>
      <PlaySurfaces />
      <DropZone />
    </>
  );
}

// The overview: summary cards of what the installation holds, each leading to its tab.
import { useQuery } from "@tanstack/react-query";
import { useTranslation } from "react-i18next";
import { backend } from "../../backend";
import type { InstanceDetailView, ResumeView } from "../../generated/bindings";
import { formatBytes, formatMemoryMb, formatMoment } from "../../i18n/format";
import { pressPlay } from "../PlayButton";
import type { InstanceTab } from "./tabs";

function Card({ title, children, tab, onTab }: { title: string; children: React.ReactNode; tab?: InstanceTab; onTab: (tab: InstanceTab) => void }) {
  const { t } = useTranslation();
  return (
    <div className="card">
      <h3>{title}</h3>
      <div>{children}</div>
      {tab && (
        <button type="button" className="button secondary" style={{ marginTop: 12 }} onClick={() => onTab(tab)}>
          {t("instance.open")}
        </button>
      )}
    </div>
  );
}

export function OverviewTab({ detail, onTab }: { detail: InstanceDetailView; onTab: (tab: InstanceTab) => void }) {
  const { t } = useTranslation();
  const disk = useQuery({
    queryKey: ["instance-disk", detail.id],
    queryFn: ({ signal }) => backend.library.diskUsage(detail.id, signal) as Promise<{ bytes?: number; totalBytes?: number }>,
    retry: false,
  });
  const resume = useQuery({
    queryKey: ["resume", detail.id],
    queryFn: () => backend.resumeTarget(detail.id) as Promise<ResumeView | null>,
    retry: false,
  });
  const running = useQuery({ queryKey: ["game-running"], queryFn: () => backend.library.runningInstances() as Promise<unknown> });
  const isRunning = Array.isArray(running.data) && running.data.some((entry) => entry === detail.id || (entry as { instanceId?: string })?.instanceId === detail.id);
  const enabledMods = detail.mods.filter((mod) => mod.enabled).length;
  const lastShot = [...detail.screenshots].sort((a, b) => b.takenAt.localeCompare(a.takenAt))[0];
  const diskBytes = disk.data ? (disk.data.bytes ?? disk.data.totalBytes ?? null) : null;

  return (
    <div className="cards">
      {isRunning && (
        <Card title={t("instance.overview.running")} onTab={onTab} tab="logs">
          {t("instance.overview.runningBody")}
        </Card>
      )}
      {resume.data && (
        <Card title={t("instance.overview.resume")} onTab={onTab}>
          <p style={{ margin: "0 0 8px" }}>{resume.data.name}</p>
          <button
            type="button"
            className="button primary"
            onClick={() => void pressPlay(detail.id, { settings: { quickPlay: resume.data!.quickPlay } })}
          >
            {t("instance.overview.continue")}
          </button>
        </Card>
      )}
      <Card title={t("instance.tabs.mods")} onTab={onTab} tab="mods">
        {detail.loader === "vanilla" ? t("instance.overview.noLoader") : t("instance.overview.mods", { count: enabledMods, total: detail.mods.length })}
      </Card>
      <Card title={t("instance.tabs.worlds")} onTab={onTab} tab="worlds">
        {t("instance.overview.worlds", { count: detail.worlds.length })}
      </Card>
      <Card title={t("instance.tabs.screenshots")} onTab={onTab} tab="screenshots">
        {t("instance.overview.shots", { count: detail.screenshots.length })}
        {lastShot ? <p className="muted" style={{ margin: "4px 0 0" }}>{formatMoment(new Date(lastShot.takenAt))}</p> : null}
      </Card>
      <Card title={t("instance.tabs.servers")} onTab={onTab} tab="servers">
        {t("instance.overview.servers", { count: detail.servers.length })}
      </Card>
      <Card title={t("instance.overview.disk")} onTab={onTab}>
        {disk.isPending ? <span className="muted">{t("home.loading")}</span> : diskBytes !== null ? formatBytes(diskBytes) : t("instance.overview.unknown")}
      </Card>
      <Card title={t("instance.overview.memory")} onTab={onTab} tab="settings">
        {detail.settings.memoryAuto
          ? t("instance.overview.memoryAuto", { size: formatMemoryMb(detail.autoMemoryMb) })
          : formatMemoryMb(detail.settings.maxMemoryMb)}
      </Card>
    </div>
  );
}

// One installation: its header and its nine tabs.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../../backend";
import { newJobId, reasonOf } from "../../backend/errors";
import type { InstanceDetailView, InstanceView, SwitchPreviewView } from "../../generated/bindings";
import { formatBytes, formatDuration, formatMoment } from "../../i18n/format";
import { Dialog } from "../Dialog";
import { PlayButton } from "../PlayButton";
import type { InstanceSearch } from "../library/routes";
import "../screens.css";
import { ContentList } from "./ContentList";
import { LogsTab } from "./LogsTab";
import { OverviewTab } from "./OverviewTab";
import { ServersTab } from "./ServersTab";
import { SettingsTab } from "./SettingsTab";
import { INSTANCE_TABS, resolveTab, type InstanceTab } from "./tabs";

export function useInstanceDetail(instanceId: string) {
  return useQuery({
    queryKey: ["instance", instanceId],
    queryFn: () => backend.instance(instanceId) as Promise<InstanceDetailView>,
  });
}

export function InstanceScreen({
  instanceId,
  search,
  onSearch,
}: {
  instanceId: string;
  search: InstanceSearch;
  onSearch: (search: InstanceSearch) => void;
}) {
  const { t } = useTranslation();
  const detail = useInstanceDetail(instanceId);
  const instances = useQuery({ queryKey: ["instances"], queryFn: () => backend.instances() });
  const tab = resolveTab(search.tab, search.browse);
  const [switchTo, setSwitchTo] = useState<string | null>(null);
  const consumed = useRef(false);
  const tabRefs = useRef<Partial<Record<InstanceTab, HTMLButtonElement | null>>>({});

  // the address's version offer opens the switch dialog once and leaves the address
  useEffect(() => {
    if (search.switchTo && !consumed.current) {
      consumed.current = true;
      setSwitchTo(search.switchTo);
      const { switchTo: _gone, ...rest } = search;
      onSearch(rest);
    }
  }, [search, onSearch]);

  const choose = (next: InstanceTab) => onSearch({ ...(next === "overview" ? {} : { tab: next }) });
  const onTabKey = (event: React.KeyboardEvent, index: number) => {
    const step = event.key === "ArrowRight" ? 1 : event.key === "ArrowLeft" ? -1 : 0;
    if (step === 0) return;
    event.preventDefault();
    const next = INSTANCE_TABS[(index + step + INSTANCE_TABS.length) % INSTANCE_TABS.length];
    choose(next);
    tabRefs.current[next]?.focus();
  };

  const data = detail.data;
  // without the details the header still comes from the library's list, and Play still works
  const summary = data ?? instances.data?.find((entry) => entry.id === instanceId);
  if (detail.isError && instances.data && !summary) {
    return (
      <section className="screen instance">
        <p className="error" role="alert">
          {t("instance.loadFailed", { reason: detail.error.message })}
        </p>
        <Link to="/library">{t("instance.back")}</Link>
      </section>
    );
  }
  return (
    <section className="screen instance" aria-busy={detail.isPending}>
      <Header detail={summary} instanceId={instanceId} onSwitch={() => setSwitchTo("")} />
      <div className="tabs" role="tablist" aria-label={t("instance.tabsLabel")}>
        {INSTANCE_TABS.map((key, index) => (
          <button
            key={key}
            ref={(element) => {
              tabRefs.current[key] = element;
            }}
            type="button"
            role="tab"
            id={`instance-tab-${key}`}
            aria-selected={tab === key}
            aria-controls="instance-panel"
            tabIndex={tab === key ? 0 : -1}
            onClick={() => choose(key)}
            onKeyDown={(event) => onTabKey(event, index)}
          >
            {t(`instance.tabs.${key}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel" id="instance-panel" aria-labelledby={`instance-tab-${tab}`}>
        {detail.isError ? (
          <p className="error" role="alert">
            {t("instance.loadFailed", { reason: detail.error.message })}{" "}
            <button type="button" className="button secondary" onClick={() => void detail.refetch()}>
              {t("common.retry")}
            </button>
          </p>
        ) : !data ? (
          <div className="cards">
            {[0, 1, 2, 3].map((index) => (
              <div key={index} className="card skeleton" />
            ))}
          </div>
        ) : (
          <>
            {tab === "overview" && <OverviewTab detail={data} onTab={choose} />}
            {tab === "settings" && <SettingsTab detail={data} />}
            {tab === "logs" && <LogsTab instanceId={instanceId} initial={search.log} />}
            {tab === "servers" && <ServersTab detail={data} />}
            {tab === "mods" && <ContentList items={data.mods.map((mod) => ({ key: mod.fileName, name: mod.name, note: mod.version, on: mod.enabled }))} />}
            {tab === "resourcePacks" && <ContentList items={data.resourcePacks.map((pack) => ({ key: pack.fileName, name: pack.name, note: formatBytes(pack.sizeBytes), on: pack.enabled }))} />}
            {tab === "shaders" && <ContentList items={data.shaderPacks.map((pack) => ({ key: pack.fileName, name: pack.name, note: formatBytes(pack.sizeBytes), on: pack.enabled }))} />}
            {tab === "worlds" && <ContentList items={data.worlds.map((world) => ({ key: world.folder, name: world.name, note: formatMoment(new Date(world.lastPlayedAt)) }))} />}
            {tab === "screenshots" && <ContentList items={data.screenshots.map((shot) => ({ key: shot.fileName, name: shot.fileName, note: formatMoment(new Date(shot.takenAt)) }))} />}
          </>
        )}
      </div>
      {switchTo !== null && summary && <SwitchVersionDialog detail={summary} initial={switchTo} onClose={() => setSwitchTo(null)} />}
    </section>
  );
}

function Header({ detail, instanceId, onSwitch }: { detail: InstanceView | undefined; instanceId: string; onSwitch: () => void }) {
  const { t } = useTranslation();
  if (!detail) {
    return (
      <header className="instance-header">
        <div className="instance-icon skeleton" />
        <h1 className="muted">{t("home.loading")}</h1>
      </header>
    );
  }
  const icon = /^(data:image\/|https?:|asset:)/u.test(detail.icon) ? detail.icon : null;
  return (
    <header className="instance-header">
      {icon ? <img className="instance-icon" src={icon} alt="" /> : <div className="instance-icon" aria-hidden="true" />}
      <div style={{ flex: 1, minWidth: 0 }}>
        <h1>
          {detail.name} {detail.managed && <span className="badge">{t("instance.managed")}</span>}
        </h1>
        <p className="muted" style={{ margin: "4px 0 0" }}>
          {[
            t("instances.version", { version: detail.mcVersion }),
            detail.loader !== "vanilla" ? `${t(`loaders.${detail.loader}`)} ${detail.loaderVersion ?? ""}`.trim() : null,
            detail.playTimeSecs > 0 ? t("instance.playTime", { time: formatDuration(detail.playTimeSecs) }) : null,
            detail.lastPlayedAt ? t("library.lastPlayed", { when: formatMoment(new Date(detail.lastPlayedAt)) }) : t("library.neverPlayed"),
          ]
            .filter(Boolean)
            .join(" · ")}
        </p>
      </div>
      <button type="button" className="button secondary" onClick={onSwitch}>
        {t("instance.switchVersion")}
      </button>
      <PlayButton instanceId={instanceId} label={detail.name} />
    </header>
  );
}

function SwitchVersionDialog({ detail, initial, onClose }: { detail: InstanceView; initial: string; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [target, setTarget] = useState(initial);
  const [preview, setPreview] = useState<SwitchPreviewView | null>(null);
  const [state, setState] = useState<{ kind: "idle" | "working" } | { kind: "failed"; reason: string }>({ kind: "idle" });
  const look = async () => {
    setState({ kind: "working" });
    try {
      setPreview((await backend.modCenter.switchPreview(detail.id, target.trim())) as SwitchPreviewView);
      setState({ kind: "idle" });
    } catch (error) {
      setState({ kind: "failed", reason: reasonOf(error) });
    }
  };
  const go = async () => {
    setState({ kind: "working" });
    try {
      await backend.modCenter.switchVersion(detail.id, target.trim(), newJobId(), () => {});
      void queryClient.invalidateQueries({ queryKey: ["instance", detail.id] });
      void queryClient.invalidateQueries({ queryKey: ["instances"] });
      toast.success(t("instance.switched", { version: target.trim() }));
      onClose();
    } catch (error) {
      setState({ kind: "failed", reason: reasonOf(error) });
    }
  };
  const valid = /^[A-Za-z0-9._-]{1,40}$/u.test(target.trim());
  return (
    <Dialog
      title={t("instance.switchTitle", { name: detail.name })}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="button secondary" onClick={onClose}>
            {t("common.cancel")}
          </button>
          {preview === null ? (
            <button type="button" className="button primary" disabled={!valid || state.kind === "working"} onClick={() => void look()}>
              {t("instance.switchPreview")}
            </button>
          ) : (
            <button type="button" className="button primary" disabled={state.kind === "working"} onClick={() => void go()}>
              {t("instance.switchGo", { version: preview.to })}
            </button>
          )}
        </>
      }
    >
      <label className="field">
        <span>{t("instance.switchTarget", { version: detail.mcVersion })}</span>
        <input
          value={target}
          maxLength={40}
          onChange={(event) => {
            setTarget(event.target.value);
            setPreview(null);
          }}
        />
      </label>
      {preview && (
        <p>
          {t("instance.switchSummary", {
            from: preview.from,
            to: preview.to,
            parked: preview.parkedMods,
            restored: preview.restoredMods,
            size: formatBytes(preview.downloadBytes),
          })}
        </p>
      )}
      <p className="dialog-status" role="status" aria-live="polite">
        {state.kind === "working" && t("fix2.working")}
        {state.kind === "failed" && t("fix2.failed", { reason: state.reason })}
      </p>
    </Dialog>
  );
}

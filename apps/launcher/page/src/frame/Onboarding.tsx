// The first start: welcome, what the earlier launcher and other launchers left, the account, and
// the official Zorvanta installation. It covers the screens until it is finished or skipped.
import { useQuery } from "@tanstack/react-query";
import { useNavigate } from "@tanstack/react-router";
import { useEffect, useId, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import { newJobId } from "../backend/errors";
import type { ImportScanView, LegacyImportRequest, LegacyScan, SettingsChange } from "../generated/bindings";
import { formatBytes, formatPercent } from "../i18n/format";
import { usePrefs } from "../prefs/store";
import { OfflineForm } from "../accounts/OfflineForm";
import { SignIn } from "../accounts/SignIn";
import { useAccounts } from "../accounts/useAccounts";
import { autostart } from "./autostart";
import { FRESH_START_KEY, finishOnboarding, onboardingSteps, readFreshStart, skipOnboarding, type FinishDeps, type OnboardingStep } from "./onboarding";

const SCAN_PATIENCE_MS = 8_000;

const reason = (error: unknown) => (error instanceof Error ? error.message : String(error));

function Switch({ checked, onChange, children, disabled }: { checked: boolean; onChange: (on: boolean) => void; children: ReactNode; disabled?: boolean }) {
  return (
    <label className="switch-row">
      <input type="checkbox" role="switch" checked={checked} disabled={disabled} onChange={(event) => onChange(event.target.checked)} />
      <span>{children}</span>
    </label>
  );
}

/** The game settings an import brought in can be put back as they were. */
function SettingsUndo({ change }: { change: SettingsChange }) {
  const { t } = useTranslation();
  const [state, setState] = useState<"idle" | "busy" | "done" | "gone">("idle");
  if (state === "done" || state === "gone")
    return <p className="small muted" role="status">{t(`onboarding.settingsUndo.${state}`)}</p>;
  return (
    <button
      type="button"
      className="button secondary small"
      disabled={state === "busy"}
      onClick={() => {
        setState("busy");
        backend.importer
          .undoSettings(change.instanceId, change.backup)
          .then((undone) => setState(undone ? "done" : "gone"))
          .catch((error) => {
            setState("idle");
            toast.error(reason(error));
          });
      }}
    >
      {t("onboarding.settingsUndo.action")}
    </button>
  );
}

function LegacyStep({ scan, onPrepared }: { scan: LegacyScan; onPrepared: (id: string | null) => void }) {
  const { t } = useTranslation();
  const [choice, setChoice] = useState<LegacyImportRequest>({
    premium: scan.hasPremium,
    nickname: scan.nickname !== null,
    diz: scan.dizAccounts > 0,
    gameData: true,
    worlds: scan.worlds > 0,
  });
  const [state, setState] = useState<"idle" | "busy" | "done" | { failed: string }>("idle");
  const [settings, setSettings] = useState<SettingsChange | null>(null);
  const rows: [keyof LegacyImportRequest, boolean, string][] = [
    ["premium", scan.hasPremium, t("onboarding.legacy.premium")],
    ["nickname", scan.nickname !== null, t("onboarding.legacy.nickname", { name: scan.nickname ?? "" })],
    ["diz", scan.dizAccounts > 0, t("onboarding.legacy.diz", { count: scan.dizAccounts })],
    ["gameData", true, t("onboarding.legacy.gameData", { count: scan.screenshots })],
    ["worlds", scan.worlds > 0, t("onboarding.legacy.worlds", { count: scan.worlds, size: formatBytes(scan.worldsBytes) })],
  ];
  const bring = async () => {
    setState("busy");
    try {
      const report = await backend.legacyImport(choice);
      onPrepared(report.instanceId);
      setSettings(report.settings);
      setState("done");
    } catch (error) {
      setState({ failed: reason(error) });
    }
  };
  return (
    <>
      <ul className="check-list">
        {rows
          .filter(([, present]) => present)
          .map(([key, , label]) => (
            <li key={key}>
              <Switch checked={choice[key]} disabled={state !== "idle"} onChange={(on) => setChoice({ ...choice, [key]: on })}>
                {label}
              </Switch>
            </li>
          ))}
      </ul>
      {state === "done" ? (
        <div className="button-row">
          <p className="success-text" role="status">{t("onboarding.legacy.done")}</p>
          {settings && <SettingsUndo change={settings} />}
        </div>
      ) : (
        <button type="button" className="button" disabled={state === "busy"} onClick={() => void bring()}>
          {state === "busy" ? t("onboarding.legacy.bringing") : t("onboarding.legacy.bring")}
        </button>
      )}
      {typeof state === "object" && <p className="field-error" role="alert">{t("onboarding.legacy.failed", { reason: state.failed })}</p>}
    </>
  );
}

function ImportStep({ scan, onPrepared }: { scan: ImportScanView; onPrepared: (id: string | null) => void }) {
  const { t } = useTranslation();
  const [percent, setPercent] = useState<number | null>(null);
  const [outcome, setOutcome] = useState<{ created: number; settings: SettingsChange | null } | { failed: string } | null>(null);
  const bring = async () => {
    setPercent(0);
    try {
      const report = await backend.importer.start(
        {
          sources: scan.sources.map((source) => ({
            sourceId: source.id,
            shared: source.shared
              ? (["options", "servers", "worlds", "resourcePacks", "shaderPacks", "screenshots"] as const).filter((kind) =>
                  kind === "options" ? source.shared?.options : (source.shared?.[kind] ?? 0) > 0,
                )
              : [],
            profiles: source.profiles.filter((profile) => profile.unsupported === null).map((profile) => profile.id),
          })),
        },
        newJobId("import-"),
        (progress) => setPercent(progress.totalBytes > 0 ? (100 * progress.doneBytes) / progress.totalBytes : 0),
      );
      onPrepared(report.officialId ?? report.created[0]?.id ?? null);
      setOutcome({ created: report.created.length, settings: report.settings });
    } catch (error) {
      setOutcome({ failed: reason(error) });
    } finally {
      setPercent(null);
    }
  };
  return (
    <>
      <ul className="source-list">
        {scan.sources.map((source) => (
          <li key={source.id} className="card">
            <strong>{t(`onboarding.import.sources.${source.kind}`)}</strong>
            <span className="small muted">
              {t("onboarding.import.detail", {
                profiles: source.profiles.length,
                worlds: source.shared?.worlds ?? 0,
                shots: source.shared?.screenshots ?? 0,
              })}
            </span>
          </li>
        ))}
      </ul>
      {percent !== null ? (
        <div role="status">
          <p className="small">{t("onboarding.import.copying", { percent: formatPercent(percent) })}</p>
          <progress max={100} value={percent} aria-label={t("onboarding.import.title")} />
        </div>
      ) : outcome && "created" in outcome ? (
        <div className="button-row">
          <p className="success-text" role="status">{t("onboarding.import.done", { count: outcome.created })}</p>
          {outcome.settings && <SettingsUndo change={outcome.settings} />}
        </div>
      ) : (
        <button type="button" className="button" onClick={() => void bring()}>
          {t("onboarding.import.bring")}
        </button>
      )}
      {outcome && "failed" in outcome && <p className="field-error" role="alert">{t("onboarding.import.failed", { reason: outcome.failed })}</p>}
    </>
  );
}

function AccountStep() {
  const { t } = useTranslation();
  const accounts = useAccounts();
  const active = accounts.data?.find((account) => account.active);
  return (
    <>
      {active && (
        <p className="account-ready success-text" role="status">
          {t("onboarding.account.ready", { name: active.username })}
        </p>
      )}
      <div className="add-account">
        <SignIn />
        <OfflineForm />
      </div>
    </>
  );
}

function ZorvantaStep({ official, setOfficial, busy }: { official: boolean; setOfficial: (on: boolean) => void; busy: boolean }) {
  const { t } = useTranslation();
  const startOnBoot = usePrefs((state) => state.startOnBoot);
  const discord = usePrefs((state) => state.discordEnabled);
  const set = usePrefs((state) => state.set);
  const changeStartup = (on: boolean) => {
    set("startOnBoot", on);
    autostart.set(on).catch(() => {
      set("startOnBoot", !on);
      toast.error(t("onboarding.zorvanta.startupFailed"));
    });
  };
  return (
    <ul className="check-list">
      <li>
        <Switch checked={official} disabled={busy} onChange={setOfficial}>
          {t("onboarding.zorvanta.official")}
        </Switch>
      </li>
      <li>
        <Switch checked={startOnBoot} disabled={busy} onChange={changeStartup}>
          {t("onboarding.zorvanta.startup")}
        </Switch>
      </li>
      <li>
        <Switch checked={discord} disabled={busy} onChange={(on) => set("discordEnabled", on)}>
          {t("onboarding.zorvanta.discord")}
        </Switch>
      </li>
    </ul>
  );
}

export function Onboarding() {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const titleId = useId();
  const heading = useRef<HTMLHeadingElement>(null);
  const legacy = useQuery({ queryKey: ["legacy-scan"], queryFn: () => backend.legacyScan(), retry: false });
  const others = useQuery({ queryKey: ["import-scan"], queryFn: () => backend.importer.scan(), retry: false });
  const [index, setIndex] = useState(0);
  const [prepared, setPrepared] = useState<string | null>(null);
  const [official, setOfficial] = useState(true);
  const [busy, setBusy] = useState(false);

  // a scan that takes too long counts as finding nothing, so the player is never held on the welcome
  const [waited, setWaited] = useState(false);
  useEffect(() => {
    const timer = setTimeout(() => setWaited(true), SCAN_PATIENCE_MS);
    return () => clearTimeout(timer);
  }, []);
  const settled = waited || (!legacy.isPending && !others.isPending);
  // once known, the steps stay as they are: a late answer does not move the player's place
  const known = useRef<OnboardingStep[] | null>(null);
  const steps =
    known.current ??
    onboardingSteps({
      legacyFound: legacy.data?.found === true,
      freshStart: readFreshStart(typeof localStorage === "undefined" ? undefined : localStorage),
      otherLaunchers: (others.data?.sources.length ?? 0) > 0,
    });
  if (settled && known.current === null) known.current = steps;
  const step: OnboardingStep = steps[Math.min(index, steps.length - 1)];
  const last = index >= steps.length - 1;

  useEffect(() => {
    heading.current?.focus();
  }, [step]);

  const finishDeps = (): FinishDeps => {
    const prefs = usePrefs.getState();
    return {
      selectedInstanceId: prefs.selectedInstanceId,
      selectInstance: (id) => prefs.selectInstance(id),
      setDone: () => {
        prefs.set("legacyOffered", true);
        prefs.set("onboarded", true);
      },
      removeFreshStart: () => {
        try {
          localStorage.removeItem(FRESH_START_KEY);
        } catch {
          // a storage failure never stops the page
        }
      },
      goHome: () => void navigate({ to: "/" }),
    };
  };

  const finish = async () => {
    setBusy(true);
    let chosen = prepared;
    if (official) {
      try {
        chosen = (await backend.ensureOfficialInstance(false, null)).id;
      } catch (error) {
        toast.error(t("onboarding.zorvanta.failed", { reason: reason(error) }));
      }
    }
    setBusy(false);
    finishOnboarding(chosen, finishDeps());
  };

  const skip = async () => {
    setBusy(true);
    await skipOnboarding(() => backend.ensureOfficialInstance(false, null), finishDeps());
    setBusy(false);
  };

  return (
    <div className="onboarding" data-step={step} data-settled={settled || undefined} role="dialog" aria-modal="true" aria-labelledby={titleId}>
      <div className="onboarding-card panel">
        <header className="onboarding-header">
          <span className="onboarding-brand">Zorvanta</span>
          <span className="onboarding-counter" aria-label={t("onboarding.stepOf", { current: index + 1, total: steps.length })}>
            {index + 1} / {steps.length}
          </span>
        </header>
        <ol className="onboarding-dots" aria-hidden="true">
          {steps.map((name, position) => (
            <li key={name} data-state={position < index ? "done" : position === index ? "current" : "waiting"} />
          ))}
        </ol>
        <section className="onboarding-step" key={step}>
          <h1 id={titleId} ref={heading} tabIndex={-1}>
            {t(`onboarding.${step}.title`)}
          </h1>
          <p className="lead">{t(`onboarding.${step}.body`)}</p>
          {step === "legacy" && legacy.data && <LegacyStep scan={legacy.data} onPrepared={(id) => id && setPrepared(id)} />}
          {step === "import" && others.data && <ImportStep scan={others.data} onPrepared={(id) => id && setPrepared(id)} />}
          {step === "account" && <AccountStep />}
          {step === "zorvanta" && <ZorvantaStep official={official} setOfficial={setOfficial} busy={busy} />}
        </section>
        <footer className="onboarding-footer">
          <button type="button" className="button ghost" data-action="skip" disabled={busy} onClick={() => void skip()}>
            {busy && !last ? t("onboarding.skipping") : t("onboarding.skip")}
          </button>
          <span className="spacer" />
          {index > 0 && (
            <button type="button" className="button secondary" data-action="back" disabled={busy} onClick={() => setIndex(index - 1)}>
              {t("onboarding.back")}
            </button>
          )}
          <button
            type="button"
            className="button"
            data-action="next"
            disabled={busy || !settled}
            onClick={() => (last ? void finish() : setIndex(index + 1))}
          >
            {last ? (busy ? t("onboarding.zorvanta.preparing") : t("onboarding.finish")) : t("onboarding.next")}
          </button>
        </footer>
      </div>
    </div>
  );
}

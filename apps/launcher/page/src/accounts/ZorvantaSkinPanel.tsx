// The Zorvanta skin of a username account: the look it has on the community's own servers, set
// from a file, a premium player's skin or the default, once the game account is linked to the
// player's Discord account. Without a working friends session the panel says why and offers nothing.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { skinService } from "../clients/services";
import type { SkinVariant, ZorvantaSkinChoice, ZorvantaSkinOutcome, ZorvantaSkinSave, ZorvantaSkinView } from "../generated/bindings";
import { dateFormat } from "../i18n/format";
import { SkinFront } from "./SkinPanel";
import "./skins.css";

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));
const sameName = (a: string | null, b: string) => a !== null && a.toLowerCase() === b.toLowerCase();

/** Whether the panel may send a skin for the account now. */
export function canChangeSkin(view: ZorvantaSkinView): boolean {
  return (
    view.access === "ready" &&
    view.link.state === "linked" &&
    sameName(view.link.name, view.name) &&
    view.blocked === null &&
    view.limited === null &&
    view.job === null &&
    view.limits.left > 0
  );
}

function Choice({ choice, busy, onSave }: { choice: ZorvantaSkinChoice; busy: boolean; onSave: (variant: SkinVariant) => void }) {
  const { t } = useTranslation();
  const [variant, setVariant] = useState<SkinVariant>(choice.variant);
  return (
    <div className="zorvanta-skin-choice" data-choice={choice.kind}>
      <SkinFront texture={choice.picture} variant={variant} label={t("zorvantaSkin.picked", { name: choice.name })} />
      <div className="zorvanta-skin-controls">
        <p>{t("zorvantaSkin.picked", { name: choice.name })}</p>
        {choice.legacy && <p className="muted small">{t("zorvantaSkin.legacy")}</p>}
        {choice.blackParts && <p className="warning-text small">{t("zorvantaSkin.blackParts")}</p>}
        {choice.kind === "png" && !choice.legacy && (
          <div className="segmented" role="radiogroup" aria-label={t("skins.variant")}>
            {(["classic", "slim"] as const).map((option) => (
              <button key={option} type="button" role="radio" className={variant === option ? "segment active" : "segment"} aria-checked={variant === option} onClick={() => setVariant(option)}>
                {t(`skins.${option}`)}
              </button>
            ))}
          </div>
        )}
        <div>
          <button type="button" className="button small" data-action="save" disabled={busy} onClick={() => onSave(variant)}>
            {busy ? t("zorvantaSkin.saving") : t("zorvantaSkin.save")}
          </button>
        </div>
      </div>
    </div>
  );
}

function LinkPart({ view, onOutcome }: { view: ZorvantaSkinView; onOutcome: (outcome: ZorvantaSkinOutcome, done: string) => void }) {
  const { t } = useTranslation();
  const [pin, setPin] = useState("");
  const [busy, setBusy] = useState(false);
  const run = async (call: () => Promise<ZorvantaSkinOutcome>, done: string) => {
    setBusy(true);
    try {
      onOutcome(await call(), done);
    } catch (error) {
      toast.error(t("zorvantaSkin.failed", { reason: reasonOf(error) }));
    } finally {
      setBusy(false);
    }
  };
  if (view.linkJob) return <p className="muted small" role="status">{t(`zorvantaSkin.job.${view.linkJob.state === "pending" || view.linkJob.state === "working" ? view.linkJob.state : "queued"}`)}</p>;
  const linked = view.link.state === "linked" && view.link.name !== null;
  if (linked)
    return (
      <div className="zorvanta-skin-row" data-link={sameName(view.link.name, view.name) ? "here" : "other"}>
        <p className="small">{sameName(view.link.name, view.name) ? t("zorvantaSkin.link.linked") : t("zorvantaSkin.link.other", { name: view.link.name })}</p>
        <button type="button" className="button secondary small" data-action="unlink" disabled={busy} onClick={() => void run(() => skinService.unlink(), t("zorvantaSkin.link.unlinked"))}>
          {t("zorvantaSkin.link.unlink")}
        </button>
      </div>
    );
  const submit = (event: FormEvent) => {
    event.preventDefault();
    void run(() => skinService.link(view.accountId, pin), t("zorvantaSkin.link.sent"));
  };
  return (
    <form className="zorvanta-skin-controls" data-link="none" onSubmit={submit}>
      <p className="small">{t("zorvantaSkin.link.none")}</p>
      <div className="zorvanta-skin-row">
        <label>
          {t("zorvantaSkin.link.pin")}
          <input className="input" inputMode="numeric" autoComplete="one-time-code" maxLength={8} value={pin} onChange={(event) => setPin(event.target.value)} />
        </label>
        <button type="submit" className="button small" disabled={busy || pin.trim() === "" || view.limits.linkTriesLeft === 0 || view.limits.linkRetryAt !== null}>
          {t("zorvantaSkin.link.send")}
        </button>
      </div>
      {view.limits.linkRetryAt !== null && (
        <p className="warning-text small">
          {t("zorvantaSkin.link.retryAt", { when: dateFormat({ timeStyle: "short" }).format(new Date(view.limits.linkRetryAt * 1000)) })}
        </p>
      )}
    </form>
  );
}

export function ZorvantaSkinPanel({ accountId }: { accountId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const key = ["zorvanta-skin", accountId];
  const state = useQuery({
    queryKey: key,
    queryFn: () => skinService.state(accountId),
    refetchInterval: (query) => (query.state.data?.job || query.state.data?.linkJob ? 5_000 : false),
  });
  const view = state.data;
  const needsDefault = view !== undefined && (view.skin === null || view.skin.kind === "default");
  const fallback = useQuery({ queryKey: [...key, "default"], queryFn: () => skinService.defaultLook(accountId), enabled: needsDefault, staleTime: Infinity, retry: false });
  const [choice, setChoice] = useState<ZorvantaSkinChoice | null>(null);
  const [problem, setProblem] = useState<string | null>(null);
  const [lookupName, setLookupName] = useState("");
  const [busy, setBusy] = useState<string | null>(null);

  useEffect(() => {
    let off: (() => void) | null = null;
    let gone = false;
    void skinService
      .onChange(() => void queryClient.invalidateQueries({ queryKey: ["zorvanta-skin"] }))
      .then((unsubscribe) => (gone ? unsubscribe() : (off = unsubscribe)));
    return () => {
      gone = true;
      off?.();
    };
  }, [queryClient]);

  const refusal = (outcome: ZorvantaSkinOutcome) => (outcome.status === "refused" ? t(`zorvantaSkin.refusals.${outcome.refusal.code}`) : null);
  const settle = (outcome: ZorvantaSkinOutcome, done: string) => {
    const refused = refusal(outcome);
    setProblem(refused);
    if (!refused) {
      toast.success(done);
      setChoice(null);
    }
    void queryClient.invalidateQueries({ queryKey: key });
  };
  const work = async (what: string, call: () => Promise<void>) => {
    if (busy) return;
    setBusy(what);
    setProblem(null);
    try {
      await call();
    } catch (error) {
      setProblem(t("zorvantaSkin.failed", { reason: reasonOf(error) }));
    } finally {
      setBusy(null);
    }
  };
  const save = (wanted: ZorvantaSkinSave) => void work("save", async () => settle(await skinService.save(accountId, wanted), t("zorvantaSkin.sent")));
  const pick = () =>
    void work("pick", async () => {
      const picked = await skinService.pickFile();
      if (!picked) return;
      if (picked.status === "ready") setChoice(picked.choice);
      else setProblem(t(`zorvantaSkin.refusedPick.${picked.reason}`));
    });
  const lookup = (event: FormEvent) => {
    event.preventDefault();
    void work("lookup", async () => {
      const found = await skinService.lookup(accountId, lookupName.trim());
      if (found.status === "found") setChoice(found.choice);
      else setProblem(t(found.status === "unreachable" ? "zorvantaSkin.lookupUnreachable" : `zorvantaSkin.${found.status}`));
    });
  };

  if (state.isPending)
    return (
      <div className="zorvanta-skin" aria-busy="true">
        <div className="skin-stage">
          <div className="skin-front skeleton" aria-hidden="true" />
        </div>
        <p className="muted">{t("zorvantaSkin.loading")}</p>
      </div>
    );
  if (state.isError)
    return (
      <div className="zorvanta-skin-controls">
        <p className="field-error" role="alert">
          {t("zorvantaSkin.loadFailed", { reason: state.error.message })}
        </p>
        <div>
          <button type="button" className="button secondary small" onClick={() => void state.refetch()}>
            {t("zorvantaSkin.retry")}
          </button>
        </div>
      </div>
    );

  const data = state.data;
  const ready = data.access === "ready";
  const changeable = canChangeSkin(data);
  const shown = data.skin?.picture ?? (needsDefault ? fallback.data?.picture : null) ?? null;
  const shownVariant = data.skin?.picture ? data.skin.variant : (fallback.data?.variant ?? "classic");
  const when = (seconds: number) => dateFormat({ dateStyle: "medium", timeStyle: "short" }).format(new Date(seconds * 1000));
  const open = data.job && (data.job.state === "pending" || data.job.state === "working" || data.job.state === "queued") ? data.job.state : null;
  return (
    <div className="zorvanta-skin" data-access={data.access}>
      <div className="skin-stage">
        {shown ? (
          <SkinFront texture={shown} variant={shownVariant} label={data.skin?.picture ? t("zorvantaSkin.preview", { name: data.name }) : t("zorvantaSkin.defaultPreview", { name: data.name })} />
        ) : (
          <div className={fallback.isPending && needsDefault ? "skin-front skeleton" : "skin-front"} aria-hidden="true" />
        )}
      </div>
      <div className="zorvanta-skin-controls">
        <p className="muted small">{t("zorvantaSkin.note", { name: data.name })}</p>
        {!ready && (
          <div className="notice" role="status" data-access={data.access}>
            <p>{t(`zorvantaSkin.access.${data.access}`)}</p>
            {(data.access === "signedOut" || data.access === "session") && <p className="small">{t("zorvantaSkin.accessHint")}</p>}
          </div>
        )}
        {data.serverAway && <p className="notice small">{t("zorvantaSkin.serverAway")}</p>}
        {data.blocked && <p className="warning-text small">{data.blocked.until === null ? t("zorvantaSkin.blockedForGood") : t("zorvantaSkin.blocked", { when: when(data.blocked.until) })}</p>}
        {data.limited && <p className="warning-text small">{t("zorvantaSkin.limited", { when: when(data.limited.until) })}</p>}
        {ready && (
          <>
            <p data-current={data.skin?.kind ?? "none"}>
              {data.skin ? t(`zorvantaSkin.current.${data.skin.kind}`, { name: data.skin.premium ?? "" }) : t("zorvantaSkin.current.none")}
              {data.skin?.by === "staff" && <span className="badge">{t("zorvantaSkin.byStaff")}</span>}
            </p>
            <LinkPart view={data} onOutcome={settle} />
            {open && (
              <p className="muted small" role="status" data-job={open}>
                {t(`zorvantaSkin.job.${open}`)}
              </p>
            )}
            {!open && data.lastJob?.result && (
              <p className="small" data-result={data.lastJob.result.code}>
                {data.lastJob.result.code === "applied" ? t("zorvantaSkin.result.applied") : t("zorvantaSkin.result.failed")}
              </p>
            )}
            {data.limits.perDay > 0 && <p className="muted small">{t("zorvantaSkin.left", { left: data.limits.left, perDay: data.limits.perDay })}</p>}
            <div className="button-row">
              <button type="button" className="button small" data-action="pick" disabled={!changeable || busy !== null} onClick={pick}>
                {t("zorvantaSkin.pickFile")}
              </button>
              <button
                type="button"
                className="button secondary small"
                data-action="default"
                disabled={!changeable || busy !== null || data.skin === null || data.skin.kind === "default"}
                onClick={() => save({ kind: "default" })}
              >
                {t("zorvantaSkin.useDefault")}
              </button>
              {data.canUndo && (
                <button type="button" className="button secondary small" data-action="undo" disabled={!changeable || busy !== null} onClick={() => save({ kind: "undo" })}>
                  {t("zorvantaSkin.undo")}
                </button>
              )}
            </div>
            <form className="zorvanta-skin-row" onSubmit={lookup}>
              <label>
                {t("zorvantaSkin.lookup")}
                <input className="input" value={lookupName} maxLength={16} placeholder={t("zorvantaSkin.lookupName")} onChange={(event) => setLookupName(event.target.value)} />
              </label>
              <button type="submit" className="button secondary small" data-action="lookup" disabled={!changeable || busy !== null || lookupName.trim() === ""}>
                {t("zorvantaSkin.find")}
              </button>
            </form>
            {choice && <Choice key={choice.id} choice={choice} busy={busy === "save"} onSave={(variant) => save({ kind: "choice", id: choice.id, variant })} />}
          </>
        )}
        {problem && (
          <p className="field-error" role="alert">
            {problem}
          </p>
        )}
      </div>
    </div>
  );
}

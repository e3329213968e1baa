// Play's dialogs: the switch dialog, the Java prompt and the troubleshooter, over whatever screen
// is open.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { useStore } from "zustand";
import { backend } from "../backend";
import { newJobId, reasonOf } from "../backend/errors";
import type { CrashView as FullCrashView, ModCheckView } from "../generated/bindings";
import { formatMemoryMb } from "../i18n/format";
import { Dialog } from "../screens/Dialog";
import { play } from ".";
import type { PlayOptions } from "./controller";
import { closePlayDialog, playDialogs, type PlayDialog, type TroubleshooterFocus } from "./surfaces";

function useInstanceName(): (id: string) => string {
  const instances = useQuery({ queryKey: ["instances"], queryFn: () => backend.instances() });
  return (id) => instances.data?.find((instance) => instance.id === id)?.name ?? id;
}

export function PlaySurfaces() {
  const dialog = useStore(playDialogs, (state) => state.dialog);
  const crash = useStore(play.store, (state) => state.crash);
  return (
    <>
      {dialog?.kind === "switch" && <SwitchDialog dialog={dialog} />}
      {dialog?.kind === "java" && <JavaPrompt dialog={dialog} />}
      {dialog?.kind === "diz" && <DizChoice dialog={dialog} />}
      {dialog?.kind === "troubleshooter" && (
        <Troubleshooter instanceId={dialog.instanceId} focus={dialog.focus} onClose={closePlayDialog} />
      )}
      {crash && dialog === null && (
        <Troubleshooter
          instanceId={(crash as Partial<FullCrashView>).instanceId ?? play.store.getState().instanceId ?? ""}
          crash={crash as Partial<FullCrashView> & typeof crash}
          onClose={() => play.dismissCrash()}
        />
      )}
    </>
  );
}

function SwitchDialog({ dialog }: { dialog: Extract<PlayDialog, { kind: "switch" }> }) {
  const { t } = useTranslation();
  const name = useInstanceName();
  const preparingId = useStore(play.store, (state) => state.instanceId) ?? "";
  const next = name(dialog.instanceId);
  const go = async () => {
    closePlayDialog();
    if (dialog.reason === "preparing") {
      await play.cancel();
      const decision = await play.press(dialog.instanceId, dialog.options);
      if (decision.kind === "switch") openDecision(dialog.instanceId, dialog.options, decision);
    } else {
      await play.start(dialog.instanceId, dialog.reason === "again" ? { ...dialog.options, autoJoin: false } : dialog.options);
    }
  };
  const title =
    dialog.reason === "preparing"
      ? t("playAgain.preparingTitle")
      : dialog.reason === "again"
        ? t("playAgain.againTitle")
        : t("playAgain.memoryTitle");
  return (
    <Dialog
      title={title}
      onClose={closePlayDialog}
      actions={
        <>
          <button type="button" className="button secondary" onClick={closePlayDialog}>
            {t("common.cancel")}
          </button>
          <button type="button" className="button primary" onClick={() => void go()}>
            {dialog.reason === "preparing"
              ? t("playAgain.stopAndPlay")
              : dialog.reason === "again"
                ? t("playAgain.secondRun")
                : t("playAgain.playAnyway")}
          </button>
        </>
      }
    >
      {dialog.reason === "preparing" && <p>{t("playAgain.preparingBody", { name: name(preparingId), next })}</p>}
      {dialog.reason === "again" && <p>{t("playAgain.againBody", { next })}</p>}
      {dialog.reason === "memory" && <p>{t("playAgain.memoryBody")}</p>}
      {dialog.reason === "again" && dialog.memoryShort && <p className="warning">{t("playAgain.memoryNote")}</p>}
    </Dialog>
  );
}

/** Opens the dialog a switch decision asks for. */
export function openDecision(
  instanceId: string,
  options: PlayOptions,
  decision: { kind: "switch"; reason: "preparing" | "again" | "memory"; memoryShort: boolean },
): void {
  playDialogs.setState({
    dialog: { kind: "switch", instanceId, options, reason: decision.reason, memoryShort: decision.memoryShort },
  });
}

function DizChoice({ dialog }: { dialog: Extract<PlayDialog, { kind: "diz" }> }) {
  const { t } = useTranslation();
  const choose = (diz: "stop" | "continue") => {
    closePlayDialog();
    void play.press(dialog.instanceId, { ...dialog.options, diz });
  };
  return (
    <Dialog
      title={t("playAgain.dizTitle")}
      onClose={closePlayDialog}
      actions={
        <>
          <button type="button" className="button secondary" onClick={closePlayDialog}>
            {t("common.cancel")}
          </button>
          <button type="button" className="button secondary" onClick={() => choose("continue")}>
            {t("playAgain.dizContinue")}
          </button>
          <button type="button" className="button primary" onClick={() => choose("stop")}>
            {t("playAgain.dizStop")}
          </button>
        </>
      }
    >
      <p>{t("playAgain.dizBody")}</p>
    </Dialog>
  );
}

function JavaPrompt({ dialog }: { dialog: Extract<PlayDialog, { kind: "java" }> }) {
  const { t } = useTranslation();
  const { prompt } = dialog;
  const replay = (java: "install" | "tryAnyway") => {
    closePlayDialog();
    void play.press(dialog.instanceId, { settings: { java } });
  };
  const values = { name: prompt.instanceName, need: prompt.need, have: prompt.have ?? "?" };
  return (
    <Dialog
      title={t("javaPrompt.title")}
      onClose={closePlayDialog}
      actions={
        <>
          <button type="button" className="button secondary" onClick={closePlayDialog}>
            {t("common.cancel")}
          </button>
          <button type="button" className={prompt.fixable ? "button secondary" : "button primary"} onClick={() => replay("tryAnyway")}>
            {t("javaPrompt.tryAnyway")}
          </button>
          {prompt.fixable && (
            <button type="button" className="button primary" onClick={() => replay("install")}>
              {t("javaPrompt.install", values)}
            </button>
          )}
        </>
      }
    >
      <p>{t(`javaPrompt.${prompt.problem}`, values)}</p>
      {prompt.forMods && <p className="muted">{t("javaPrompt.forMods")}</p>}
    </Dialog>
  );
}

type Status = { kind: "idle" } | { kind: "working" } | { kind: "done" } | { kind: "failed"; reason: string };

function IssueList({ check }: { check: ModCheckView }) {
  const { t } = useTranslation();
  return (
    <>
      <h3>{t("fix2.issues")}</h3>
      <ul className="plain-list">
        {check.issues.map((issue) => (
          <li key={issue.key}>
            {issue.mods.join(", ")}
            {issue.target ? ` → ${issue.target}` : ""}
          </li>
        ))}
      </ul>
    </>
  );
}

export function Troubleshooter({
  instanceId,
  focus,
  crash,
  onClose,
}: {
  instanceId: string;
  focus?: TroubleshooterFocus;
  crash?: Partial<FullCrashView> & { title: string; hint: string; mods: string[] };
  onClose: () => void;
}) {
  const { t } = useTranslation();
  const [status, setStatus] = useState<Status>({ kind: "idle" });
  const [keyBackup, setKeyBackup] = useState<string | null>(null);
  const [findings, setFindings] = useState<{ check: string; code: string }[] | null>(null);

  const act = async (work: () => Promise<unknown>, thenPlay = false, options: PlayOptions = {}) => {
    setStatus({ kind: "working" });
    try {
      await work();
      setStatus({ kind: "done" });
      if (thenPlay) {
        onClose();
        void play.press(instanceId, options);
      }
    } catch (error) {
      setStatus({ kind: "failed", reason: reasonOf(error) });
    }
  };
  const busy = status.kind === "working";

  const title = crash
    ? t("fix2.crashTitle")
    : focus?.kind === "modsBlocked"
      ? t("fix2.blockedTitle")
      : focus?.kind === "keyClash"
        ? t("fix2.keyClashTitle")
        : t("fix2.failureTitle");

  const buttons: { key: string; label: string; run: () => void; primary?: boolean }[] = [];
  if (crash) {
    if (crash.repairable)
      buttons.push({
        key: "repair",
        label: t("fix2.repair"),
        run: () => void act(() => backend.modHealth.repair(instanceId, { kind: "crash" }, newJobId(), () => {})),
      });
    if (crash.turnOff) {
      const turnOff = crash.turnOff;
      buttons.push({
        key: "turnOff",
        label: t("fix2.turnOff", { name: turnOff.name }),
        run: () => void act(() => backend.setModEnabled(instanceId, turnOff.file, false), true),
      });
    }
    if (crash.reinstall)
      buttons.push({
        key: "reinstall",
        label: t("fix2.reinstall"),
        run: () => void act(() => backend.modHealth.reinstall(instanceId, newJobId(), () => {})),
      });
    if (crash.memory) {
      const memory = crash.memory;
      buttons.push({
        key: "memory",
        label: t("fix2.memory", { size: formatMemoryMb(memory.suggestedMb) }),
        run: () => void act(() => backend.modHealth.setMaxMemory(instanceId, memory.suggestedMb), true),
        primary: true,
      });
    }
    if (crash.resetJvmArgs)
      buttons.push({
        key: "resetArgs",
        label: t("fix2.resetArgs"),
        run: () => void act(() => backend.modHealth.setJvmArgs(instanceId, ""), true),
        primary: true,
      });
  } else if (focus?.kind === "modsBlocked") {
    if (focus.check.repairable)
      buttons.push({
        key: "repair",
        label: t("fix2.repair"),
        run: () => void act(() => backend.modHealth.repair(instanceId, { kind: "all" }, newJobId(), () => {}), true),
        primary: true,
      });
    if (focus.check.hasMods)
      buttons.push({
        key: "reinstall",
        label: t("fix2.reinstall"),
        run: () => void act(() => backend.modHealth.reinstall(instanceId, newJobId(), () => {})),
      });
    buttons.push({
      key: "startAnyway",
      label: t("fix2.startAnyway"),
      run: () => void act(async () => {}, true, { settings: { ignoreModIssues: true } }),
    });
  } else if (focus?.kind === "keyClash") {
    if (keyBackup === null)
      buttons.push({
        key: "fixKeys",
        label: t("fix2.fixKeys"),
        run: () =>
          void act(async () => {
            const fix = (await backend.modHealth.fixKeys(instanceId)) as { backup?: string | null } | null;
            setKeyBackup(fix?.backup ?? "");
          }),
        primary: true,
      });
    else {
      if (keyBackup !== "")
        buttons.push({
          key: "undoKeys",
          label: t("fix2.undoKeys"),
          run: () => void act(async () => {
            await backend.modHealth.undoKeys(instanceId, keyBackup);
            setKeyBackup(null);
          }),
        });
      buttons.push({ key: "play", label: t("fix2.playAgain"), run: () => void act(async () => {}, true), primary: true });
    }
  } else if (focus?.kind === "failure") {
    buttons.push({
      key: "checks",
      label: t("fix2.runChecks"),
      run: () =>
        void act(async () => {
          const report = (await backend.help.run(instanceId || null, () => {})) as {
            findings?: { check: string; code: unknown; level?: string }[];
          };
          setFindings(
            (report?.findings ?? [])
              .filter((finding) => finding.level !== "ok")
              .map((finding) => ({ check: finding.check, code: String(finding.code) })),
          );
        }),
      primary: true,
    });
  }
  buttons.push({ key: "folder", label: t("fix2.openFolder"), run: () => void act(() => backend.openInstanceFolder(instanceId)) });

  return (
    <Dialog
      title={title}
      onClose={onClose}
      wide
      actions={
        <>
          {buttons.map((button) => (
            <button
              key={button.key}
              type="button"
              className={button.primary ? "button primary" : "button secondary"}
              disabled={busy}
              onClick={button.run}
            >
              {button.label}
            </button>
          ))}
          <button type="button" className="button secondary" onClick={onClose}>
            {t("common.close")}
          </button>
        </>
      }
    >
      {crash && (
        <>
          <p className="strong">{crash.title}</p>
          {crash.hint && <p>{crash.hint}</p>}
          {(crash.suspects?.length ?? 0) > 0 ? (
            <>
              <h3>{t("fix2.suspects")}</h3>
              <ul className="plain-list">
                {crash.suspects!.map((suspect) => (
                  <li key={suspect.name}>
                    {suspect.name}
                    {suspect.related ? ` ↔ ${suspect.related}` : ""}
                  </li>
                ))}
              </ul>
            </>
          ) : (
            crash.mods.length > 0 && (
              <>
                <h3>{t("fix2.suspects")}</h3>
                <ul className="plain-list">
                  {crash.mods.map((mod) => (
                    <li key={mod}>{mod}</li>
                  ))}
                </ul>
              </>
            )
          )}
        </>
      )}
      {focus?.kind === "modsBlocked" && <IssueList check={focus.check} />}
      {focus?.kind === "keyClash" && (
        <>
          <h3>{t("fix2.keys")}</h3>
          <ul className="plain-list">
            {focus.check.issues.flatMap((issue) =>
              issue.keys.map((key) => (
                <li key={`${issue.key}-${key.name}`}>{t("fix2.keyLine", { mod: key.modName, action: key.action, key: key.key })}</li>
              )),
            )}
          </ul>
        </>
      )}
      {focus?.kind === "failure" && (
        <>
          <p>{focus.failure.message}</p>
          <p className="muted">{t("fix2.code", { code: focus.failure.code })}</p>
          {findings !== null &&
            (findings.length === 0 ? (
              <p>{t("fix2.noFindings")}</p>
            ) : (
              <ul className="plain-list">
                {findings.map((finding, index) => (
                  <li key={index}>{t("fix2.finding", finding)}</li>
                ))}
              </ul>
            ))}
        </>
      )}
      <p className="dialog-status" role="status" aria-live="polite">
        {status.kind === "working" && t("fix2.working")}
        {status.kind === "done" && t("fix2.done")}
        {status.kind === "failed" && t("fix2.failed", { reason: status.reason })}
      </p>
    </Dialog>
  );
}

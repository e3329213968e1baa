// Signing in with Microsoft: the launcher opens the browser and reports each step on a channel.
import { useEffect, useId, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import type { AccountView, LoginStep } from "../generated/bindings";
import { accountArrived, isQuietSignInError, outcomeKey, signInProgress } from "./centre";
import { useAccountChange } from "./useAccounts";

export function SignIn({ relogin = null, onDone }: { relogin?: string | null; onDone?: (account: AccountView) => void }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  const [step, setStep] = useState<LoginStep | null>(null);
  const [running, setRunning] = useState(false);
  const [problem, setProblem] = useState<string | null>(null);
  const titleId = useId();
  const live = useRef(true);
  useEffect(() => {
    live.current = true;
    return () => {
      live.current = false;
    };
  }, []);

  const start = async () => {
    if (running) return;
    setRunning(true);
    setProblem(null);
    setStep(null);
    try {
      const result = await change(() => backend.loginMicrosoft((next) => live.current && setStep(next), relogin));
      toast.success(t(outcomeKey(result.outcome), { name: result.account.username }));
      onDone?.(result.account);
      accountArrived();
    } catch (error) {
      if (live.current && !isQuietSignInError(error))
        setProblem(t("accounts.microsoft.failed", { reason: error instanceof Error ? error.message : String(error) }));
    } finally {
      if (live.current) {
        setRunning(false);
        setStep(null);
      }
    }
  };

  const progress = signInProgress(step);
  return (
    <section className="sign-in card" aria-labelledby={titleId}>
      <h3 id={titleId}>{t("accounts.microsoft.title")}</h3>
      <p className="muted">{t("accounts.microsoft.body")}</p>
      {running ? (
        <>
          <p className="small" aria-live="polite">
            {t("accounts.microsoft.progress", { current: Math.max(progress.current, 1), total: progress.total })}
          </p>
          <ol className="sign-in-steps">
            {progress.steps.map((entry) => (
              <li key={entry.name} data-state={entry.state} aria-current={entry.state === "current" ? "step" : undefined}>
                {t(`accounts.steps.${entry.name}`)}
              </li>
            ))}
          </ol>
          <button type="button" className="button secondary" onClick={() => void backend.cancelLogin()}>
            {t("accounts.microsoft.cancel")}
          </button>
        </>
      ) : (
        <button type="button" className="button" data-action="sign-in" onClick={() => void start()}>
          {relogin ? t("accounts.signInAgain") : t("accounts.microsoft.start")}
        </button>
      )}
      {problem && (
        <p className="field-error" role="alert">
          {problem}
        </p>
      )}
    </section>
  );
}

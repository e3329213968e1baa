// Adding an offline (username) account: the launcher checks the name and answers in the
// player's language.
import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import type { AccountView } from "../generated/bindings";
import { accountArrived } from "./centre";
import { useAccountChange } from "./useAccounts";

export function OfflineForm({ onAdded }: { onAdded?: (account: AccountView) => void }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  const [name, setName] = useState("");
  const [problem, setProblem] = useState<string | null>(null);
  const [busy, setBusy] = useState(false);
  const inputId = useId();
  const hintId = useId();

  const submit = async (event: FormEvent) => {
    event.preventDefault();
    if (busy) return;
    setBusy(true);
    setProblem(null);
    try {
      const account = await change(() => backend.addOfflineAccount(name));
      setName("");
      toast.success(t("accounts.offline.added", { name: account.username }));
      onAdded?.(account);
      accountArrived();
    } catch (error) {
      setProblem(error instanceof Error ? error.message : String(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="offline-form card" onSubmit={(event) => void submit(event)}>
      <h3>{t("accounts.offline.title")}</h3>
      <p className="muted">{t("accounts.offline.body")}</p>
      <label htmlFor={inputId}>{t("accounts.offline.name")}</label>
      <div className="field-row">
        <input
          id={inputId}
          value={name}
          maxLength={32}
          autoComplete="off"
          spellCheck={false}
          aria-describedby={hintId}
          aria-invalid={problem !== null}
          onChange={(event) => setName(event.target.value)}
        />
        <button type="submit" className="button" disabled={busy}>
          {t("accounts.offline.add")}
        </button>
      </div>
      <p id={hintId} className={problem ? "field-error" : "muted small"} role={problem ? "alert" : undefined}>
        {problem ?? t("accounts.offline.hint")}
      </p>
    </form>
  );
}

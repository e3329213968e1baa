// A username account's own page in the account centre: its player name and the picture shown in
// place of its head.
import { useId, useState, type FormEvent } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import type { AccountView } from "../generated/bindings";
import { AVATAR_SLUGS, AvatarPicture, avatarSlug, avatarTextKey, type AvatarSlug } from "./avatars";
import { Head } from "./Head";
import { useAccountChange } from "./useAccounts";

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function RenameForm({ account }: { account: AccountView }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  const [name, setName] = useState(account.username);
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
      const renamed = await change(() => backend.renameAccount(account.id, name));
      setName(renamed.username);
      if (renamed.username !== account.username) toast.success(t("accountEdit.renamed", { name: renamed.username }));
    } catch (error) {
      setProblem(reason(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <form className="rename-form card" onSubmit={(event) => void submit(event)}>
      <label htmlFor={inputId}>{t("accountEdit.name")}</label>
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
        <button type="submit" className="button" disabled={busy || name.trim() === account.username}>
          {busy ? t("accountEdit.saving") : t("accountEdit.save")}
        </button>
      </div>
      <p id={hintId} className={problem ? "field-error" : "muted small"} role={problem ? "alert" : undefined}>
        {problem ?? t("accountEdit.renameNote")}
      </p>
    </form>
  );
}

function PicturePicker({ account }: { account: AccountView }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  const [busy, setBusy] = useState(false);
  const chosen = avatarSlug(account);
  const group = useId();

  const choose = async (slug: AvatarSlug | null) => {
    if (busy || slug === chosen) return;
    setBusy(true);
    try {
      await change(() => backend.setAccountAvatar(account.id, slug === null ? null : `preset:${slug}`));
    } catch (error) {
      toast.error(t("accountEdit.failed", { reason: reason(error) }));
    } finally {
      setBusy(false);
    }
  };

  const option = (slug: AvatarSlug | null, label: string, face: React.ReactNode) => (
    <label key={slug ?? "head"} className="avatar-option" title={label} data-slug={slug ?? "head"}>
      <input type="radio" name={group} className="sr-only" checked={chosen === slug} disabled={busy} onChange={() => void choose(slug)} />
      {face}
      <span className="sr-only">{label}</span>
    </label>
  );

  return (
    <fieldset className="avatar-picker card" aria-busy={busy}>
      <legend>{t("accountEdit.picture")}</legend>
      <p className="muted small">{t("accountEdit.pictureHint")}</p>
      <div className="avatar-grid">
        {option(null, t("accountEdit.useHead"), <Head account={{ ...account, avatar: null }} size={44} />)}
        {AVATAR_SLUGS.map((slug) => option(slug, t(`avatars.${avatarTextKey(slug)}`), <AvatarPicture slug={slug} size={44} />))}
      </div>
    </fieldset>
  );
}

export function AccountEdit({ account }: { account: AccountView }) {
  return (
    <div className="account-edit">
      <div className="account-edit-face">
        <Head account={account} size={64} />
        <strong>{account.username}</strong>
      </div>
      <RenameForm key={account.id} account={account} />
      <PicturePicker account={account} />
    </div>
  );
}

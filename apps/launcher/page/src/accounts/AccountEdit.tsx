// A username account's own page in the account centre: its player name and the picture shown in
// place of its head.
import { useId, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import type { AccountView } from "../generated/bindings";
import { AVATAR_SLUGS, AvatarPicture, avatarSlug, avatarTextKey, type AvatarSlug } from "./avatars";
import { Head } from "./Head";
import { PlayerNameForm } from "./PlayerNameForm";
import { useAccountChange } from "./useAccounts";

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

function RenameForm({ account }: { account: AccountView }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  return (
    <PlayerNameForm
      className="rename-form card"
      initial={account.username}
      label={t("accountEdit.name")}
      hint={t("accountEdit.renameNote")}
      button={(busy) => (busy ? t("accountEdit.saving") : t("accountEdit.save"))}
      unchanged={(name) => name.trim() === account.username}
      submit={async (name) => {
        const renamed = await change(() => backend.renameAccount(account.id, name));
        if (renamed.username !== account.username) toast.success(t("accountEdit.renamed", { name: renamed.username }));
        return renamed.username;
      }}
    />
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

// The account centre: the saved accounts, signing in and adding, removal with Undo, and each
// Microsoft account's skin and capes. It opens over the screens from the title bar's switcher,
// from Play when an account is missing or signed out, and from the palette.
import { useRef } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useStore } from "zustand";
import { backend } from "../backend";
import type { AccountView } from "../generated/bindings";
import { Dialog } from "../frame/Dialog";
import { showUndoToast } from "../frame/undo";
import { AccountEdit } from "./AccountEdit";
import { centre, closeAccountCentre, openAccountCentre, showCentreView } from "./centre";
import { FoundNames } from "./FoundNames";
import { Head } from "./Head";
import { OfflineForm } from "./OfflineForm";
import { SignIn } from "./SignIn";
import { SkinPanel } from "./SkinPanel";
import { ZorvantaSkinPanel } from "./ZorvantaSkinPanel";
import { useAccountChange, useAccounts } from "./useAccounts";

function reason(error: unknown): string {
  return error instanceof Error ? error.message : String(error);
}

/** The pinned accounts' order after moving one of them a place up (-1) or down (+1). */
export function movedPinned(accounts: readonly AccountView[], id: string, by: -1 | 1): string[] {
  const pinned = accounts.filter((account) => account.pinned).map((account) => account.id);
  const from = pinned.indexOf(id);
  const to = from + by;
  if (from < 0 || to < 0 || to >= pinned.length) return pinned;
  [pinned[from], pinned[to]] = [pinned[to], pinned[from]];
  return pinned;
}

function ArrowIcon({ up }: { up: boolean }) {
  return (
    <svg viewBox="0 0 10 10" aria-hidden="true">
      <path d={up ? "M2 6.5l3-3 3 3" : "M2 3.5l3 3 3-3"} />
    </svg>
  );
}

function PinControls({ account, accounts }: { account: AccountView; accounts: readonly AccountView[] }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  const name = account.username;
  const pinned = accounts.filter((entry) => entry.pinned);
  const place = pinned.findIndex((entry) => entry.id === account.id);
  const fail = (error: unknown) => toast.error(t("accountEdit.failed", { reason: reason(error) }));
  const move = (by: -1 | 1) => void change(() => backend.reorderPinnedAccounts(movedPinned(accounts, account.id, by))).catch(fail);
  const pinLabel = account.pinned ? t("accountEdit.unpin", { name }) : t("accountEdit.pin", { name });
  return (
    <>
      {account.pinned && pinned.length > 1 && (
        <>
          <button type="button" className="icon-button" data-action="move-up" aria-label={t("accountEdit.moveUp", { name })} title={t("accountEdit.moveUp", { name })} disabled={place === 0} onClick={() => move(-1)}>
            <ArrowIcon up />
          </button>
          <button
            type="button"
            className="icon-button"
            data-action="move-down"
            aria-label={t("accountEdit.moveDown", { name })}
            title={t("accountEdit.moveDown", { name })}
            disabled={place === pinned.length - 1}
            onClick={() => move(1)}
          >
            <ArrowIcon up={false} />
          </button>
        </>
      )}
      <button
        type="button"
        className="icon-button pin-button"
        data-action="pin"
        aria-pressed={account.pinned}
        aria-label={pinLabel}
        title={pinLabel}
        onClick={() => void change(() => backend.setAccountPinned(account.id, !account.pinned)).catch(fail)}
      >
        <svg viewBox="0 0 10 10" aria-hidden="true">
          <path d="M3.5 1h3M4 1v3L2.5 6h5L6 4V1M5 6v3.5" />
        </svg>
      </button>
    </>
  );
}

function AccountRow({ account, accounts }: { account: AccountView; accounts: readonly AccountView[] }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  const name = account.username;

  const use = () =>
    void change(() => backend.setActiveAccount(account.id))
      .then(() => toast.success(t("accounts.nowUsing", { name })))
      .catch((error) => toast.error(reason(error)));

  const remove = async () => {
    try {
      await change(() => backend.removeAccount(account.id));
    } catch (error) {
      toast.error(reason(error));
      return;
    }
    showUndoToast({
      message: t("accounts.removed", { name }),
      onUndo: () =>
        void change(() => backend.undoRemoveAccount(account.id))
          .then(() => toast.success(t("accounts.restored", { name })))
          .catch((error) => toast.error(reason(error))),
      onExpire: () => void backend.forgetRemovedAccount(account.id).catch(() => {}),
    });
  };

  return (
    <li className="account-row" data-kind={account.kind} data-name={name} data-active={account.active || undefined}>
      <Head account={account} size={36} />
      <div className="account-text">
        <strong>{name}</strong>
        <span className="small muted">
          {t(`accounts.kinds.${account.kind}`)}
          {account.active && <span className="badge">{t("accounts.active")}</span>}
          {account.pinned && <span className="badge pinned-badge">{t("accountEdit.pinned")}</span>}
        </span>
        {account.needsRelogin && <span className="small warning-text">{t("accounts.needsRelogin")}</span>}
      </div>
      <div className="account-actions">
        <PinControls account={account} accounts={accounts} />
        {account.needsRelogin && (
          <button type="button" className="button small" onClick={() => showCentreView({ kind: "signIn", accountId: account.id })}>
            {t("accounts.signInAgain")}
          </button>
        )}
        {!account.active && (
          <button type="button" className="button secondary small" aria-label={t("accounts.useNamed", { name })} onClick={use}>
            {t("accounts.use")}
          </button>
        )}
        {account.kind === "offline" && (
          <button
            type="button"
            className="button secondary small"
            data-action="edit"
            aria-label={t("accountEdit.editNamed", { name })}
            onClick={() => showCentreView({ kind: "edit", accountId: account.id })}
          >
            {t("accountEdit.edit")}
          </button>
        )}
        <button
          type="button"
          className="button secondary small"
          data-action="skins"
          aria-label={account.kind === "offline" ? t("zorvantaSkin.openNamed", { name }) : t("accounts.skinsNamed", { name })}
          onClick={() => showCentreView({ kind: "skins", accountId: account.id })}
        >
          {t("accounts.skins")}
        </button>
        <button
          type="button"
          className="button danger small"
          data-action="remove"
          aria-label={t("accounts.removeNamed", { name })}
          onClick={() => void remove()}
        >
          {t("accounts.remove")}
        </button>
      </div>
    </li>
  );
}

function AccountList() {
  const { t } = useTranslation();
  const accounts = useAccounts();
  if (accounts.isPending)
    return (
      <ul className="account-list" aria-busy="true">
        {[0, 1].map((index) => (
          <li key={index} className="account-row skeleton" aria-hidden="true" />
        ))}
      </ul>
    );
  if (accounts.isError)
    return (
      <p className="field-error" role="alert">
        {t("accounts.loadFailed", { reason: accounts.error.message })}
      </p>
    );
  if (accounts.data.length === 0) return <p className="muted">{t("accounts.empty")}</p>;
  return (
    <ul className="account-list">
      {accounts.data.map((account) => (
        <AccountRow key={account.id} account={account} accounts={accounts.data} />
      ))}
    </ul>
  );
}

export function AccountCentre() {
  const { t } = useTranslation();
  const view = useStore(centre, (state) => state.view);
  const accounts = useAccounts();

  const skinOwner = view.kind === "skins" ? accounts.data?.find((account) => account.id === view.accountId) : undefined;
  const edited = view.kind === "edit" ? accounts.data?.find((account) => account.id === view.accountId) : undefined;
  const title =
    view.kind === "skins"
      ? `${skinOwner?.kind === "offline" ? t("zorvantaSkin.title") : t("skins.title")}${skinOwner ? ` · ${skinOwner.username}` : ""}`
      : view.kind === "edit"
        ? t("accountEdit.title")
        : view.kind === "list"
          ? t("accounts.title")
          : t("accounts.add");
  return (
    <Dialog
      className="account-centre"
      title={title}
      onClose={closeAccountCentre}
      before={
        view.kind !== "list" && (
          <button type="button" className="button ghost small" onClick={() => showCentreView({ kind: "list" })}>
            <span aria-hidden="true">←</span>
            {t("accounts.back")}
          </button>
        )
      }
    >
      {view.kind === "list" && (
        <>
          <AccountList />
          <button type="button" className="button" data-action="add" onClick={() => showCentreView({ kind: "add" })}>
            {t("accounts.add")}
          </button>
        </>
      )}
      {view.kind === "add" && (
        <div className="add-account">
          <SignIn onDone={() => showCentreView({ kind: "list" })} />
          <OfflineForm onAdded={() => showCentreView({ kind: "list" })} />
          <FoundNames />
        </div>
      )}
      {view.kind === "signIn" && <SignIn relogin={view.accountId} onDone={() => showCentreView({ kind: "list" })} />}
      {view.kind === "edit" &&
        (edited?.kind === "offline" ? (
          <AccountEdit account={edited} />
        ) : accounts.isPending ? (
          <div className="skeleton account-edit-skeleton" aria-busy="true" />
        ) : (
          <p className="muted">{t("accounts.empty")}</p>
        ))}
      {view.kind === "skins" && (skinOwner?.kind === "offline" ? <ZorvantaSkinPanel accountId={view.accountId} /> : <SkinPanel accountId={view.accountId} />)}
    </Dialog>
  );
}

/** The title bar's account button: the account in use, opening the account centre. */
export function AccountSwitcher() {
  const { t } = useTranslation();
  const accounts = useAccounts();
  const change = useAccountChange();
  const headsAsked = useRef(false);
  const active = accounts.data?.find((account) => account.active) ?? null;
  const label = active ? t("accounts.switcher", { name: active.username }) : t("accounts.noAccount");
  return (
    <button
      type="button"
      className="account-switcher"
      data-no-drag
      aria-haspopup="dialog"
      title={label}
      onClick={() => {
        if (!headsAsked.current) {
          headsAsked.current = true;
          void change(() => backend.ensureHeads()).catch(() => {});
        }
        openAccountCentre();
      }}
    >
      <Head account={active} size={22} />
      <span className="account-switcher-name">{active ? active.username : t("accounts.noAccount")}</span>
    </button>
  );
}

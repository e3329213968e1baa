// Adding an offline (username) account: the launcher checks the name and answers in the
// player's language.
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import type { AccountView } from "../generated/bindings";
import { accountArrived } from "./centre";
import { PlayerNameForm } from "./PlayerNameForm";
import { useAccountChange } from "./useAccounts";

export function OfflineForm({ onAdded }: { onAdded?: (account: AccountView) => void }) {
  const { t } = useTranslation();
  const change = useAccountChange();
  return (
    <PlayerNameForm
      className="offline-form card"
      initial=""
      label={t("accounts.offline.name")}
      hint={t("accounts.offline.hint")}
      button={() => t("accounts.offline.add")}
      submit={async (name) => {
        const account = await change(() => backend.addOfflineAccount(name));
        toast.success(t("accounts.offline.added", { name: account.username }));
        onAdded?.(account);
        accountArrived();
        return "";
      }}
    >
      <h3>{t("accounts.offline.title")}</h3>
      <p className="muted">{t("accounts.offline.body")}</p>
    </PlayerNameForm>
  );
}

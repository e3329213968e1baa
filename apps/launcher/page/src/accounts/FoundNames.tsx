// Player names that other launchers on this computer used, offered as offline accounts all at
// once, with Undo.
import { useQuery } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import { showUndoToast } from "../frame/undo";
import { accountArrived } from "./centre";
import { useAccountChange, useAccounts } from "./useAccounts";

/** The names found, each once, that no saved offline account has yet (letters compared A to Z folded). */
export function namesToOffer(found: (string | null)[], saved: string[]): string[] {
  const seen = new Set(saved.map((name) => name.toLowerCase()));
  const out: string[] = [];
  for (const name of found) {
    const trimmed = name?.trim();
    if (!trimmed || seen.has(trimmed.toLowerCase())) continue;
    seen.add(trimmed.toLowerCase());
    out.push(trimmed);
  }
  return out;
}

export function FoundNames() {
  const { t } = useTranslation();
  const change = useAccountChange();
  const accounts = useAccounts();
  const scan = useQuery({ queryKey: ["import-scan"], queryFn: () => backend.importer.scan(), retry: false });
  const [busy, setBusy] = useState(false);
  if (!scan.data || !accounts.data) return null;
  const names = namesToOffer(
    scan.data.sources.map((source) => source.offlineName),
    accounts.data.filter((account) => account.kind === "offline").map((account) => account.username),
  );
  if (names.length === 0) return null;

  const addAll = async () => {
    setBusy(true);
    try {
      const added = await change(() => backend.addOfflineAccounts(names));
      if (added.length === 0) return;
      accountArrived();
      const ids = added.map((account) => account.id);
      showUndoToast({
        message: t("accounts.found.added", { count: added.length }),
        onUndo: () =>
          void change(() => backend.removeAddedAccounts(ids))
            .then(() => toast(t("accounts.found.undone")))
            .catch((error) => toast.error(error instanceof Error ? error.message : String(error))),
      });
    } catch (error) {
      toast.error(error instanceof Error ? error.message : String(error));
    } finally {
      setBusy(false);
    }
  };

  return (
    <section className="found-names card">
      <h3>{t("accounts.found.title")}</h3>
      <p className="small muted">{names.join(", ")}</p>
      <button type="button" className="button secondary" data-action="add-all" disabled={busy} onClick={() => void addAll()}>
        {t("accounts.found.addAll")}
      </button>
    </section>
  );
}

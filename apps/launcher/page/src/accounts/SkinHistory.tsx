// The skin history of a Microsoft account: the skins it wore while the launcher knew it, with
// their front pictures (drawn on first look), wearing one again, favourites and removal with Undo.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import { showUndoToast } from "../frame/undo";
import type { SkinHistoryEntryView } from "../generated/bindings";
import { dateFormat } from "../i18n/format";
import "./skins.css";

const reasonOf = (error: unknown) => (error instanceof Error ? error.message : String(error));

export type HistoryPreview = { id: string; url: string; variant: SkinHistoryEntryView["variant"]; label: string };

export function SkinHistory({
  accountId,
  previewed = null,
  onPreview = () => {},
}: {
  accountId: string;
  /** The entry shown on the look's stage in place of the skin worn now. */
  previewed?: string | null;
  onPreview?: (preview: HistoryPreview | null) => void;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const key = ["skin-history-pictures", accountId];
  const history = useQuery({ queryKey: key, queryFn: () => backend.skins.history(accountId) });
  const [busy, setBusy] = useState<string | null>(null);
  const [drawing, setDrawing] = useState(false);
  const prepared = useRef(false);

  // pictures not drawn yet are drawn once per opening; the list is read again whatever happens
  const missing = history.data?.entries.some((entry) => entry.thumbUrl === null) ?? false;
  useEffect(() => {
    if (!missing || prepared.current) return;
    prepared.current = true;
    setDrawing(true);
    void backend.skins
      .prepareHistory(accountId)
      .catch(() => 0)
      .then(() => queryClient.invalidateQueries({ queryKey: ["skin-history-pictures", accountId] }))
      .finally(() => setDrawing(false));
  }, [missing, accountId, queryClient]);

  const reread = () => queryClient.invalidateQueries({ queryKey: key });
  const act = async (entry: SkinHistoryEntryView, change: () => Promise<unknown>) => {
    if (busy) return false;
    setBusy(entry.id);
    try {
      await change();
      return true;
    } catch (error) {
      toast.error(t("skinHistory.failed", { reason: reasonOf(error) }));
      return false;
    } finally {
      setBusy(null);
      void reread();
    }
  };

  const wear = (entry: SkinHistoryEntryView) =>
    void act(entry, async () => {
      const look = await backend.skins.wearFromHistory(accountId, entry.id);
      onPreview(null);
      queryClient.setQueryData(["skin-appearance", accountId], look);
      toast.success(t("skinHistory.worn"));
    });
  const favorite = (entry: SkinHistoryEntryView) => void act(entry, () => backend.skins.setHistoryFavorite(accountId, entry.id, !entry.favorite));
  const remove = (entry: SkinHistoryEntryView) =>
    void act(entry, () => backend.skins.removeFromHistory(accountId, entry.id)).then((removed) => {
      if (!removed) return;
      if (previewed === entry.id) onPreview(null);
      showUndoToast({
        message: t("skinHistory.removed"),
        onUndo: () =>
          void backend.skins
            .restoreToHistory(accountId, entry.id)
            .then(() => toast.success(t("skinHistory.restored")))
            .catch((error) => toast.error(t("skinHistory.failed", { reason: reasonOf(error) })))
            .finally(() => void reread()),
      });
    });

  const day = dateFormat({ dateStyle: "medium" });
  return (
    <section className="skin-history" aria-labelledby={`skin-history-${accountId}`} aria-busy={history.isPending || drawing}>
      <h3 id={`skin-history-${accountId}`}>{t("skinHistory.title")}</h3>
      <p className="muted small">{drawing ? t("skinHistory.drawing") : t("skinHistory.note")}</p>
      {history.isPending ? (
        <ul className="skin-history-list" aria-label={t("skinHistory.loading")}>
          {[0, 1, 2].map((index) => (
            <li key={index} className="skin-history-entry skeleton" aria-hidden="true" />
          ))}
        </ul>
      ) : history.isError ? (
        <p className="field-error" role="alert">
          {t("skinHistory.loadFailed", { reason: history.error.message })}
        </p>
      ) : history.data.entries.length === 0 ? (
        <p className="muted">{t("skinHistory.empty")}</p>
      ) : (
        <ul className="skin-history-list">
          {history.data.entries.map((entry) => {
            const date = day.format(new Date(entry.lastWorn));
            const current = entry.id === history.data.currentId;
            return (
              <li key={entry.id} className="skin-history-entry" data-id={entry.id} data-current={current || undefined} data-favorite={entry.favorite || undefined}>
                <button
                  type="button"
                  className="skin-history-look"
                  data-action="preview"
                  aria-pressed={previewed === entry.id}
                  title={t("skinHistory.preview", { date })}
                  onClick={() =>
                    onPreview(previewed === entry.id ? null : { id: entry.id, url: entry.url, variant: entry.variant, label: t("skinHistory.picture", { date }) })
                  }
                >
                  {entry.thumbUrl ? (
                    <img className="skin-history-picture" src={entry.thumbUrl} alt={t("skinHistory.picture", { date })} width={32} height={64} />
                  ) : (
                    <span className="skin-history-picture skeleton" role="img" aria-label={t("skinHistory.picture", { date })} />
                  )}
                </button>
                <span className="skin-history-date small">{date}</span>
                {current ? (
                  <span className="badge">{t("skinHistory.current")}</span>
                ) : (
                  <button
                    type="button"
                    className="button secondary small"
                    data-action="wear"
                    aria-label={t("skinHistory.wearNamed", { date })}
                    disabled={busy !== null}
                    onClick={() => wear(entry)}
                  >
                    {busy === entry.id ? t("skinHistory.wearing") : t("skinHistory.wear")}
                  </button>
                )}
                <span className="skin-history-tools">
                  <button
                    type="button"
                    className="icon-button"
                    data-action="favorite"
                    aria-pressed={entry.favorite}
                    aria-label={entry.favorite ? t("skinHistory.unfavorite", { date }) : t("skinHistory.favorite", { date })}
                    title={entry.favorite ? t("skinHistory.unfavorite", { date }) : t("skinHistory.favorite", { date })}
                    disabled={busy !== null}
                    onClick={() => favorite(entry)}
                  >
                    <svg viewBox="0 0 10 10" aria-hidden="true">
                      <path d="M5 1l1.2 2.5 2.8.4-2 2 .5 2.8L5 7.4 2.5 8.7 3 5.9l-2-2 2.8-.4z" />
                    </svg>
                  </button>
                  {!current && (
                    <button
                      type="button"
                      className="icon-button"
                      data-action="remove"
                      aria-label={t("skinHistory.remove", { date })}
                      title={t("skinHistory.remove", { date })}
                      disabled={busy !== null}
                      onClick={() => remove(entry)}
                    >
                      <svg viewBox="0 0 10 10" aria-hidden="true">
                        <path d="M2 2l6 6M8 2l-6 6" />
                      </svg>
                    </button>
                  )}
                </span>
              </li>
            );
          })}
        </ul>
      )}
    </section>
  );
}

// The news reader: the root route's `news` parameter opens one news item of the home content over
// the current screen; closing it removes the parameter.
import { useNavigate, useRouterState } from "@tanstack/react-router";
import { useEffect } from "react";
import { useTranslation } from "react-i18next";
import { backend } from "../backend";
import { convertFileSrc } from "../bridge/core";
import { dateFormat } from "../i18n/format";
import { useHomeContent } from "./Background";
import { Dialog } from "./Dialog";
import { Markdown } from "./markdown";
import { useNewsSeen } from "./newsSeen";

export function useNewsParam(): string | null {
  return useRouterState({
    select: (state) => {
      const news = (state.location.search as { news?: unknown }).news;
      return typeof news === "string" && news !== "" ? news : null;
    },
  });
}

export function NewsReader({ id }: { id: string }) {
  const { t } = useTranslation();
  const navigate = useNavigate();
  const home = useHomeContent();
  const item = home.data?.news?.find((entry) => entry.id === id) ?? null;
  const readId = item?.id ?? null;
  useEffect(() => {
    if (readId !== null) useNewsSeen.getState().markRead(readId);
  }, [readId]);

  const close = () =>
    void navigate({
      to: ".",
      search: ((previous: Record<string, unknown>) => {
        const { news: _news, ...rest } = previous;
        return rest;
      }) as never,
    });

  const openLink = (url: string) => void backend.openUrl(url).catch(() => {});
  return (
    <Dialog className="news-reader" title={item?.title ?? t("newsColumn.reader")} onClose={close}>
      <div className="news-body">
        {home.isPending && <div className="skeleton news-skeleton" aria-busy="true" />}
        {!home.isPending && !item && <p className="muted">{t("newsColumn.missing")}</p>}
        {item && (
          <article>
            {item.coverPath && <img className="news-cover" src={convertFileSrc(item.coverPath)} alt="" />}
            <p className="small muted">
              <time dateTime={item.publishedAt}>{dateFormat({ day: "numeric", month: "long", year: "numeric" }).format(new Date(item.publishedAt))}</time>
            </p>
            <Markdown text={item.body} openLink={openLink} />
            {item.sourceUrl && /^https?:\/\//i.test(item.sourceUrl) && (
              <p>
                <a
                  href={item.sourceUrl}
                  rel="noopener noreferrer"
                  onClick={(event) => {
                    event.preventDefault();
                    openLink(item.sourceUrl ?? "");
                  }}
                >
                  {t("newsColumn.readOnWeb")}
                </a>
              </p>
            )}
          </article>
        )}
      </div>
    </Dialog>
  );
}

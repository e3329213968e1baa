// Game and launcher logs: the sessions, one session's lines, the live game log and sharing.
import { useQuery } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../../backend";
import { reasonOf } from "../../backend/errors";
import type { GameLogSessionView, GameLogView, LogLine } from "../../generated/bindings";
import { formatBytes, formatMoment } from "../../i18n/format";

/** A live line as the game-log event carries it: a parsed line or plain text. */
export function readLiveLine(line: unknown): LogLine {
  if (typeof line === "string") return { time: null, level: "info", thread: null, logger: null, message: line };
  const value = (line ?? {}) as Partial<LogLine>;
  return {
    time: typeof value.time === "string" ? value.time : null,
    level: value.level ?? "info",
    thread: value.thread ?? null,
    logger: value.logger ?? null,
    message: typeof value.message === "string" ? value.message : String(value.message ?? ""),
  };
}

const LIVE_LIMIT = 5_000;

export function LogsTab({ instanceId, initial }: { instanceId: string; initial?: string }) {
  const { t } = useTranslation();
  const sessions = useQuery({
    queryKey: ["game-logs", instanceId],
    queryFn: () => backend.library.logSessions(instanceId) as Promise<GameLogSessionView[]>,
  });
  const [chosen, setChosen] = useState<string | null>(initial ?? null);
  const session = sessions.data?.find((entry) => entry.fileName === chosen) ?? sessions.data?.[0] ?? null;
  const log = useQuery({
    queryKey: ["game-log", instanceId, session?.fileName, session?.source],
    queryFn: () => backend.library.readLog(instanceId, session!.fileName, session!.source) as Promise<GameLogView>,
    enabled: session !== null,
  });
  const [live, setLive] = useState<LogLine[]>([]);
  const view = useRef<HTMLPreElement>(null);

  useEffect(() => {
    setLive([]);
    if (!session?.live) return;
    let stop: (() => void) | null = null;
    let gone = false;
    void backend.library
      .onGameLog((payload) => {
        if (payload.instanceId !== instanceId) return;
        setLive((lines) => [...lines, readLiveLine(payload.line)].slice(-LIVE_LIMIT));
      })
      .then((unsubscribe) => (gone ? unsubscribe() : (stop = unsubscribe)))
      .catch(() => {});
    return () => {
      gone = true;
      stop?.();
    };
  }, [instanceId, session?.fileName, session?.live]);

  useEffect(() => {
    if (view.current) view.current.scrollTop = view.current.scrollHeight;
  }, [log.data, live]);

  const share = async () => {
    if (!session) return;
    try {
      const url = String(await backend.library.shareLog(instanceId, session.fileName, session.source));
      await navigator.clipboard?.writeText(url).catch(() => {});
      toast.success(t("instance.logs.shared", { url }));
    } catch (error) {
      toast.error(t("instance.logs.failed", { reason: reasonOf(error) }));
    }
  };
  const reveal = () =>
    void backend.library
      .revealLog(instanceId, session?.fileName ?? null, session?.source ?? null)
      .catch((error: unknown) => toast.error(t("instance.logs.failed", { reason: reasonOf(error) })));

  if (sessions.isError) return <p className="error">{t("instance.logs.failed", { reason: sessions.error.message })}</p>;
  if (sessions.isPending) return <div className="card skeleton" style={{ height: 420 }} />;
  if (sessions.data.length === 0) return <p className="muted">{t("instance.logs.none")}</p>;
  const lines = [...(log.data?.lines ?? []), ...live];

  return (
    <div className="split">
      <ul className="list-box" aria-label={t("instance.logs.sessions")}>
        {sessions.data.map((entry) => (
          <li key={`${entry.source}:${entry.fileName}`}>
            <button type="button" aria-pressed={entry.fileName === session?.fileName} onClick={() => setChosen(entry.fileName)}>
              {t(`instance.logs.source.${entry.source}`)}
              {entry.live ? ` · ${t("instance.logs.live")}` : ""}
              <br />
              <span className="muted">
                {entry.startedAt ? formatMoment(new Date(entry.startedAt)) : entry.fileName} · {formatBytes(entry.sizeBytes)}
              </span>
            </button>
          </li>
        ))}
      </ul>
      <div>
        <div className="toolbar">
          <button type="button" className="button secondary" onClick={() => void share()}>
            {t("instance.logs.share")}
          </button>
          <button type="button" className="button secondary" onClick={reveal}>
            {t("instance.logs.reveal")}
          </button>
          {log.data?.truncated && <span className="muted">{t("instance.logs.truncated")}</span>}
        </div>
        {log.isError ? (
          <p className="error">{t("instance.logs.failed", { reason: log.error.message })}</p>
        ) : (
          <pre className="log-view" ref={view} tabIndex={0} aria-label={t("instance.logs.lines")} aria-busy={log.isPending}>
            {lines.map((line, index) => (
              <span key={index} className={line.level}>
                {line.time ? `[${line.time}] ` : ""}
                {line.level !== "info" ? `${line.level.toUpperCase()} ` : ""}
                {line.message}
                {"\n"}
              </span>
            ))}
          </pre>
        )}
      </div>
    </div>
  );
}

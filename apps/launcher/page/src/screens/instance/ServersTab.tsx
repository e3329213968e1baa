// The installation's server list with pings. Names and messages of the day come from servers
// anyone runs: they are shown as text, never as markup.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../../backend";
import { reasonOf } from "../../backend/errors";
import type { InstanceDetailView, ServerEditView, ServerStatusView, ServerView } from "../../generated/bindings";
import { plainMotd, safeIcon } from "./tabs";

function ServerRow({ server, index, onRemove }: { server: ServerView; index: number; onRemove: (index: number, server: ServerView) => void }) {
  const { t } = useTranslation();
  const status = useQuery({
    queryKey: ["server-status", server.address],
    queryFn: () => backend.library.pingServer(server.name, server.address) as Promise<ServerStatusView>,
    retry: false,
    staleTime: 30_000,
  });
  const icon = safeIcon(status.data?.iconUrl ?? null) ?? safeIcon(server.iconUrl);
  const motd = plainMotd(status.data?.motd ?? null);
  return (
    <li className="server-row" data-server={index}>
      {icon ? <img src={icon} alt="" /> : <span className="instance-icon" style={{ width: 32, height: 32 }} aria-hidden="true" />}
      <div className="grow">
        <p className="strong" style={{ margin: 0 }}>
          {server.name}
        </p>
        <p className="muted" style={{ margin: 0 }}>
          {server.address}
        </p>
        {motd && <p className="motd">{motd}</p>}
      </div>
      <span className="muted" aria-live="polite">
        {status.isPending
          ? t("instance.servers.pinging")
          : status.data?.online
            ? t("instance.servers.online", {
                players: status.data.players,
                max: status.data.maxPlayers,
                ping: status.data.latencyMs ?? "?",
              })
            : t("instance.servers.offline")}
      </span>
      <button
        type="button"
        className="button secondary"
        aria-label={t("instance.servers.removeNamed", { name: server.name })}
        onClick={() => onRemove(index, server)}
      >
        {t("instance.servers.remove")}
      </button>
    </li>
  );
}

export function ServersTab({ detail }: { detail: InstanceDetailView }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [servers, setServers] = useState<ServerView[]>(detail.servers);
  const [name, setName] = useState("");
  const [address, setAddress] = useState("");

  const apply = (view: ServerEditView) => {
    setServers(view.servers);
    void queryClient.invalidateQueries({ queryKey: ["instance", detail.id] });
    return view;
  };
  const add = async () => {
    try {
      apply((await backend.library.editServers(detail.id, { kind: "add", name: name.trim(), address: address.trim() })) as ServerEditView);
      setName("");
      setAddress("");
    } catch (error) {
      toast.error(t("instance.servers.failed", { reason: reasonOf(error) }));
    }
  };
  const remove = async (index: number, server: ServerView) => {
    try {
      const view = apply((await backend.library.editServers(detail.id, { kind: "remove", index, was: server.address })) as ServerEditView);
      const removed = view.removed;
      toast(t("instance.servers.removed", { name: server.name }), {
        duration: 9_000,
        action: removed
          ? {
              label: t("library.undo"),
              onClick: () =>
                void backend.library
                  .editServers(detail.id, { kind: "restore", index, server: removed })
                  .then((restored) => apply(restored as ServerEditView))
                  .catch((error: unknown) => toast.error(t("instance.servers.failed", { reason: reasonOf(error) }))),
            }
          : undefined,
      });
    } catch (error) {
      toast.error(t("instance.servers.failed", { reason: reasonOf(error) }));
    }
  };

  return (
    <div>
      {servers.length === 0 ? (
        <p className="muted">{t("instance.servers.none")}</p>
      ) : (
        <ul className="server-list">
          {servers.map((server, index) => (
            <ServerRow key={`${index}:${server.address}`} server={server} index={index} onRemove={(i, s) => void remove(i, s)} />
          ))}
        </ul>
      )}
      <form
        className="toolbar"
        style={{ marginTop: 16 }}
        onSubmit={(event) => {
          event.preventDefault();
          if (name.trim() && address.trim()) void add();
        }}
      >
        <input value={name} maxLength={64} placeholder={t("instance.servers.name")} aria-label={t("instance.servers.name")} onChange={(event) => setName(event.target.value)} />
        <input value={address} maxLength={255} placeholder={t("instance.servers.address")} aria-label={t("instance.servers.address")} onChange={(event) => setAddress(event.target.value)} />
        <button type="submit" className="button primary" disabled={!name.trim() || !address.trim()}>
          {t("instance.servers.add")}
        </button>
      </form>
    </div>
  );
}

// The library: every installation as a card, searchable, in the kept sort, in sections.
import { useMutation, useQuery, useQueryClient } from "@tanstack/react-query";
import { Link } from "@tanstack/react-router";
import { useDeferredValue, useMemo, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../../backend";
import { newJobId, reasonOf } from "../../backend/errors";
import type { InstanceView } from "../../generated/bindings";
import { formatDuration, formatMoment } from "../../i18n/format";
import { Dialog } from "../Dialog";
import { PlayButton } from "../PlayButton";
import "../screens.css";
import { CreateDialog, type CreateSource } from "./CreateDialog";
import { librarySections, LIBRARY_SORTS, searchInstances, sortInstances, type LibrarySection } from "./sort";
import { useLibraryChoices } from "./store";

export const UNDO_REMOVE_MS = 9_000;

export function LibraryScreen({
  create,
  source,
  onCreateChange,
}: {
  create: boolean;
  source: CreateSource;
  onCreateChange: (open: boolean, source?: CreateSource) => void;
}) {
  const { t } = useTranslation();
  const instances = useQuery({ queryKey: ["instances"], queryFn: () => backend.instances() });
  const sort = useLibraryChoices((state) => state.sort);
  const setSort = useLibraryChoices((state) => state.setSort);
  const collapsed = useLibraryChoices((state) => state.collapsed);
  const toggle = useLibraryChoices((state) => state.toggle);
  const [query, setQuery] = useState("");
  const deferred = useDeferredValue(query);
  const [grouping, setGrouping] = useState<InstanceView | null>(null);

  const loaderName = (loader: InstanceView["loader"]) => t(`loaders.${loader}`, { defaultValue: loader });
  const sections = useMemo(() => {
    const found = searchInstances(instances.data ?? [], deferred, loaderName);
    return librarySections(sortInstances(found, sort));
    // loaderName follows the language
    // eslint-disable-next-line react-hooks/exhaustive-deps
  }, [instances.data, deferred, sort, t]);
  const groups = useMemo(
    () => [...new Set((instances.data ?? []).map((instance) => instance.group?.trim()).filter((group): group is string => !!group))],
    [instances.data],
  );
  const searching = deferred.trim() !== "";

  return (
    <section className="screen library" aria-labelledby="library-title">
      <header className="screen-header">
        <h1 id="library-title">{t("library.title")}</h1>
        <button type="button" className="button secondary" onClick={() => onCreateChange(true, "import")}>
          {t("library.import")}
        </button>
        <button type="button" className="button primary" onClick={() => onCreateChange(true, "scratch")}>
          {t("library.newInstance")}
        </button>
      </header>
      <div className="toolbar">
        <input
          type="search"
          value={query}
          onChange={(event) => setQuery(event.target.value)}
          placeholder={t("library.search")}
          aria-label={t("library.search")}
        />
        <label className="field inline">
          <span>{t("library.sortBy")}</span>
          <select value={sort} onChange={(event) => setSort(event.target.value as typeof sort)}>
            {LIBRARY_SORTS.map((key) => (
              <option key={key} value={key}>
                {t(`library.sort.${key}`)}
              </option>
            ))}
          </select>
        </label>
      </div>

      {instances.isPending && (
        <ul className="library-grid" aria-busy="true" aria-label={t("home.loading")}>
          {[0, 1, 2].map((index) => (
            <li key={index} className="library-card skeleton" />
          ))}
        </ul>
      )}
      {instances.isError && (
        <p className="error" role="alert">
          {t("home.loadFailed", { reason: instances.error.message })}{" "}
          <button type="button" className="button secondary" onClick={() => void instances.refetch()}>
            {t("common.retry")}
          </button>
        </p>
      )}
      {instances.data &&
        sections.map((section) =>
          section.instances.length === 0 && (section.key !== "official" || searching) ? null : (
            <Section
              key={section.key}
              section={section}
              collapsed={collapsed.includes(section.key)}
              onToggle={() => toggle(section.key)}
              onGroup={setGrouping}
            />
          ),
        )}
      {instances.data && searching && sections.every((section) => section.instances.length === 0) && (
        <p className="muted">{t("library.noMatch", { query: deferred })}</p>
      )}
      {create && <CreateDialog source={source} onClose={() => onCreateChange(false)} onSource={(next) => onCreateChange(true, next)} />}
      {grouping && <GroupDialog instance={grouping} groups={groups} onClose={() => setGrouping(null)} />}
    </section>
  );
}

function Section({
  section,
  collapsed,
  onToggle,
  onGroup,
}: {
  section: LibrarySection;
  collapsed: boolean;
  onToggle: () => void;
  onGroup: (instance: InstanceView) => void;
}) {
  const { t } = useTranslation();
  const title =
    section.key === "official" ? t("library.official") : section.key === "rest" ? t("library.own") : (section as { title: string }).title;
  const listId = `library-${section.key.replace(/[^a-z0-9]/giu, "-")}`;
  return (
    <section className="library-section" data-section={section.key}>
      <h2>
        <button type="button" aria-expanded={!collapsed} aria-controls={listId} onClick={onToggle}>
          <span aria-hidden="true">{collapsed ? "▸" : "▾"}</span> {title}
        </button>
        <span className="muted">{section.instances.length}</span>
      </h2>
      {!collapsed && (
        <ul className="library-grid" id={listId}>
          {section.instances.map((instance) => (
            <InstanceCard key={instance.id} instance={instance} onGroup={onGroup} />
          ))}
          {section.key === "official" && section.instances.length === 0 && <OfficialOffer />}
        </ul>
      )}
    </section>
  );
}

function OfficialOffer() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const ensure = useMutation({
    mutationFn: () => backend.ensureOfficialInstance(true, null),
    onSuccess: () => void queryClient.invalidateQueries({ queryKey: ["instances"] }),
    onError: (error) => toast.error(reasonOf(error)),
  });
  return (
    <li className="library-card">
      <strong>{t("library.offerTitle")}</strong>
      <span className="meta">{t("library.offerBody")}</span>
      <div className="card-actions">
        <button type="button" className="button primary" disabled={ensure.isPending} onClick={() => ensure.mutate()}>
          {ensure.isPending ? t("library.offerMaking") : t("library.offerMake")}
        </button>
      </div>
    </li>
  );
}

const duplicating = new Set<string>();

function InstanceCard({ instance, onGroup }: { instance: InstanceView; onGroup: (instance: InstanceView) => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const refresh = () => void queryClient.invalidateQueries({ queryKey: ["instances"] });

  const fail = (error: unknown) => toast.error(t("library.failed", { reason: reasonOf(error) }));

  const duplicate = async () => {
    if (duplicating.has(instance.id)) return;
    duplicating.add(instance.id);
    const id = toast.loading(t("library.duplicating", { name: instance.name }));
    try {
      const copy = await backend.duplicateInstance(instance.id);
      toast.success(t("library.duplicated", { name: (copy as InstanceView | null)?.name ?? instance.name }), { id });
      refresh();
    } catch (error) {
      toast.error(t("library.failed", { reason: reasonOf(error) }), { id });
    } finally {
      duplicating.delete(instance.id);
    }
  };

  const remove = async () => {
    try {
      const trashId = await backend.deleteInstance(instance.id);
      refresh();
      toast(t("library.removed", { name: instance.name }), {
        duration: UNDO_REMOVE_MS,
        action: {
          label: t("library.undo"),
          onClick: () =>
            void backend
              .restoreInstance(trashId as string)
              .then(refresh)
              .catch(fail),
        },
      });
    } catch (error) {
      fail(error);
    }
  };

  const exportPack = async () => {
    try {
      const path = await backend.content.pickSavePath(`${instance.name}.mrpack`, [{ name: "Modrinth", extensions: ["mrpack"] }]);
      if (!path) return;
      const id = toast.loading(t("library.exporting", { name: instance.name }));
      await backend.content
        .exportPack(
          instance.id,
          { path, name: instance.name, version: "1.0.0", summary: null, includeWorlds: false, includeConfig: true, includeOptions: false },
          newJobId(),
          () => {},
        )
        .then(() => toast.success(t("library.exported", { name: instance.name }), { id }))
        .catch((error: unknown) => toast.error(t("library.failed", { reason: reasonOf(error) }), { id }));
    } catch (error) {
      fail(error);
    }
  };

  const loader = instance.loader !== "vanilla" ? ` · ${t(`loaders.${instance.loader}`, { defaultValue: instance.loader })}` : "";
  return (
    <li className="library-card" data-instance-id={instance.id}>
      <Link to="/library/$instanceId" params={{ instanceId: instance.id }}>
        {instance.name}
      </Link>
      <span className="meta">
        {t("instances.version", { version: instance.mcVersion })}
        {loader}
      </span>
      <span className="meta">
        {instance.lastPlayedAt
          ? t("library.lastPlayed", { when: formatMoment(new Date(instance.lastPlayedAt)) })
          : t("library.neverPlayed")}
        {instance.playTimeSecs > 0 ? ` · ${formatDuration(instance.playTimeSecs)}` : ""}
      </span>
      <div className="card-actions">
        <PlayButton instanceId={instance.id} label={instance.name} />
        <details className="card-menu">
          <summary className="button secondary" aria-label={t("library.moreFor", { name: instance.name })}>
            {t("library.more")}
          </summary>
          <div
            className="menu-items"
            onClick={(event) => event.currentTarget.closest("details")?.removeAttribute("open")}
            onKeyDown={(event) => {
              if (event.key !== "Escape") return;
              const menu = event.currentTarget.closest("details");
              menu?.removeAttribute("open");
              menu?.querySelector("summary")?.focus();
            }}
          >
            <button type="button" onClick={() => void backend.openInstanceFolder(instance.id).catch(fail)}>
              {t("library.openFolder")}
            </button>
            <button type="button" onClick={() => void duplicate()}>
              {t("library.duplicate")}
            </button>
            <button type="button" onClick={() => void exportPack()}>
              {t("library.export")}
            </button>
            <button type="button" onClick={() => onGroup(instance)}>
              {t("library.moveToGroup")}
            </button>
            <button
              type="button"
              onClick={() =>
                void backend
                  .createShortcut(instance.id, null)
                  .then(() => toast.success(t("library.shortcutMade", { name: instance.name })))
                  .catch(fail)
              }
            >
              {t("library.shortcut")}
            </button>
            <button type="button" className="danger" onClick={() => void remove()}>
              {t("library.remove")}
            </button>
          </div>
        </details>
      </div>
    </li>
  );
}

function GroupDialog({ instance, groups, onClose }: { instance: InstanceView; groups: string[]; onClose: () => void }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [group, setGroup] = useState(instance.group ?? "");
  const [error, setError] = useState<string | null>(null);
  const save = async () => {
    try {
      await backend.library.setGroup(instance.id, group.trim() === "" ? null : group.trim());
      void queryClient.invalidateQueries({ queryKey: ["instances"] });
      onClose();
    } catch (failure) {
      setError(reasonOf(failure));
    }
  };
  return (
    <Dialog
      title={t("library.groupTitle", { name: instance.name })}
      onClose={onClose}
      actions={
        <>
          <button type="button" className="button secondary" onClick={onClose}>
            {t("common.cancel")}
          </button>
          <button type="button" className="button primary" onClick={() => void save()}>
            {t("library.groupSave")}
          </button>
        </>
      }
    >
      <label className="field">
        <span>{t("library.groupName")}</span>
        <input value={group} list="library-groups" maxLength={40} onChange={(event) => setGroup(event.target.value)} />
        <datalist id="library-groups">
          {groups.map((name) => (
            <option key={name} value={name} />
          ))}
        </datalist>
      </label>
      <p className="muted">{t("library.groupHint")}</p>
      {error && (
        <p className="error" role="alert">
          {error}
        </p>
      )}
    </Dialog>
  );
}

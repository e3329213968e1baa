// New installation: from scratch, from a modpack file, or from one of the ready mod sets.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useEffect, useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { useStore } from "zustand";
import { backend } from "../../backend";
import { newJobId, reasonOf } from "../../backend/errors";
import type { InstanceView, LoaderKind, McVersionView, PackPreview, SetCardView } from "../../generated/bindings";
import { currentLanguage } from "../../i18n";
import { formatPercent } from "../../i18n/format";
import { Dialog } from "../Dialog";
import { pendingModpack } from "./drop";

export type CreateSource = "scratch" | "import" | "sets";
const SOURCES: CreateSource[] = ["scratch", "import", "sets"];
const LOADERS: LoaderKind[] = ["vanilla", "fabric", "quilt", "forge", "neoForge"];
const DEFAULT_ICON = "grass";

function percentOf(progress: unknown): number | null {
  const value = (progress as { percent?: unknown } | null)?.percent;
  return typeof value === "number" && Number.isFinite(value) ? value : null;
}

export function CreateDialog({
  source,
  onClose,
  onSource,
}: {
  source: CreateSource;
  onClose: () => void;
  onSource: (source: CreateSource) => void;
}) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [busy, setBusy] = useState<number | "busy" | null>(null);
  const [error, setError] = useState<string | null>(null);

  const finish = (instance: InstanceView | null | undefined) => {
    void queryClient.invalidateQueries({ queryKey: ["instances"] });
    toast.success(t("create.made", { name: instance?.name ?? "" }));
    onClose();
  };
  const attempt = async (work: (progress: (value: unknown) => void) => Promise<unknown>) => {
    setBusy("busy");
    setError(null);
    try {
      const made = await work((progress) => {
        const percent = percentOf(progress);
        if (percent !== null) setBusy(percent);
      });
      finish((made as { instance?: InstanceView } | null)?.instance ?? (made as InstanceView | null));
    } catch (failure) {
      setError(reasonOf(failure));
    } finally {
      setBusy(null);
    }
  };

  return (
    <Dialog
      title={t("create.title")}
      onClose={busy === null ? onClose : () => {}}
      wide
    >
      <div className="tabs" role="tablist" aria-label={t("create.title")}>
        {SOURCES.map((key) => (
          <button
            key={key}
            type="button"
            role="tab"
            aria-selected={source === key}
            disabled={busy !== null}
            onClick={() => onSource(key)}
          >
            {t(`create.sources.${key}`)}
          </button>
        ))}
      </div>
      <div role="tabpanel">
        {source === "scratch" && <FromScratch busy={busy !== null} onCreate={(request) => void attempt(() => backend.createInstance(request))} />}
        {source === "import" && (
          <FromFile
            busy={busy !== null}
            onImport={(path, name) =>
              void attempt((progress) => backend.content.importPack({ path, name: name || null, icon: DEFAULT_ICON }, newJobId(), progress))
            }
          />
        )}
        {source === "sets" && (
          <FromSet
            busy={busy !== null}
            onCreate={(set, minecraft) =>
              void attempt((progress) =>
                backend.modSets.createInstance(
                  {
                    setId: set.id,
                    minecraft,
                    name: (currentLanguage() === "en" && set.nameEn) || set.name,
                    icon: DEFAULT_ICON,
                    selection: {},
                    maxMemoryMb: null,
                    jvmArgs: null,
                  },
                  newJobId(),
                  progress,
                ),
              )
            }
          />
        )}
      </div>
      <p className="dialog-status" role="status" aria-live="polite">
        {busy === "busy" && t("create.working")}
        {typeof busy === "number" && t("create.progress", { percent: formatPercent(busy) })}
      </p>
      {error && (
        <p className="error" role="alert">
          {t("create.failed", { reason: error })}
        </p>
      )}
    </Dialog>
  );
}

function FromScratch({
  busy,
  onCreate,
}: {
  busy: boolean;
  onCreate: (request: { name: string; icon: string; mcVersion: string; loader: LoaderKind; loaderVersion: string | null }) => void;
}) {
  const { t } = useTranslation();
  const versions = useQuery({ queryKey: ["minecraft-versions"], queryFn: () => backend.minecraftVersions() as Promise<McVersionView[]> });
  const releases = (versions.data ?? []).filter((version) => version.kind === "release");
  const [name, setName] = useState("");
  const [mcVersion, setMcVersion] = useState("");
  const [loader, setLoader] = useState<LoaderKind>("vanilla");
  const [loaderVersion, setLoaderVersion] = useState("");
  const chosenVersion = mcVersion || (releases.find((version) => version.recommended) ?? releases[0])?.id || "";
  const loaderVersions = useQuery({
    queryKey: ["loader-versions", loader, chosenVersion],
    queryFn: () => backend.loaderVersions(loader, chosenVersion) as Promise<{ version: string; stable: boolean }[]>,
    enabled: loader !== "vanilla" && chosenVersion !== "",
  });
  const chosenLoaderVersion =
    loader === "vanilla" ? null : loaderVersion || (loaderVersions.data?.find((entry) => entry.stable) ?? loaderVersions.data?.[0])?.version || null;
  const trimmed = name.trim();
  const ready = trimmed !== "" && chosenVersion !== "" && (loader === "vanilla" || chosenLoaderVersion !== null);

  return (
    <form
      onSubmit={(event) => {
        event.preventDefault();
        if (ready) onCreate({ name: trimmed, icon: DEFAULT_ICON, mcVersion: chosenVersion, loader, loaderVersion: chosenLoaderVersion });
      }}
    >
      <label className="field">
        <span>{t("create.name")}</span>
        <input value={name} maxLength={64} required onChange={(event) => setName(event.target.value)} />
      </label>
      <label className="field">
        <span>{t("create.version")}</span>
        <select value={chosenVersion} onChange={(event) => setMcVersion(event.target.value)} disabled={versions.isPending}>
          {versions.isPending && <option value="">{t("home.loading")}</option>}
          {releases.map((version) => (
            <option key={version.id} value={version.id}>
              {version.id}
            </option>
          ))}
        </select>
      </label>
      {versions.isError && <p className="error">{t("create.failed", { reason: versions.error.message })}</p>}
      <label className="field">
        <span>{t("create.loader")}</span>
        <select value={loader} onChange={(event) => setLoader(event.target.value as LoaderKind)}>
          {LOADERS.map((key) => (
            <option key={key} value={key}>
              {t(`loaders.${key}`)}
            </option>
          ))}
        </select>
      </label>
      {loader !== "vanilla" && (
        <label className="field">
          <span>{t("create.loaderVersion")}</span>
          <select value={chosenLoaderVersion ?? ""} onChange={(event) => setLoaderVersion(event.target.value)} disabled={loaderVersions.isPending}>
            {loaderVersions.isPending && <option value="">{t("home.loading")}</option>}
            {(loaderVersions.data ?? []).map((entry) => (
              <option key={entry.version} value={entry.version}>
                {entry.version}
              </option>
            ))}
          </select>
        </label>
      )}
      {loaderVersions.isError && <p className="error">{t("create.failed", { reason: loaderVersions.error.message })}</p>}
      <div className="dialog-actions">
        <button type="submit" className="button primary" disabled={!ready || busy}>
          {t("create.create")}
        </button>
      </div>
    </form>
  );
}

function FromFile({ busy, onImport }: { busy: boolean; onImport: (path: string, name: string) => void }) {
  const { t } = useTranslation();
  const dropped = useStore(pendingModpack, (state) => state.path);
  const [path, setPath] = useState<string | null>(dropped);
  const [name, setName] = useState("");
  useEffect(() => {
    if (dropped) {
      setPath(dropped);
      pendingModpack.setState({ path: null });
    }
  }, [dropped]);
  const preview = useQuery({
    queryKey: ["modpack-preview", path],
    queryFn: () => backend.content.previewPack(path!) as Promise<PackPreview>,
    enabled: path !== null,
    retry: false,
  });
  const pick = async () => {
    const [chosen] = await backend.content.pickFiles([{ name: t("create.packFiles"), extensions: ["mrpack", "zip"] }]);
    if (chosen) setPath(chosen);
  };
  return (
    <div>
      <p className="muted">{t("create.importHint")}</p>
      <div className="dialog-actions" style={{ justifyContent: "flex-start", marginTop: 0 }}>
        <button type="button" className="button secondary" disabled={busy} onClick={() => void pick()}>
          {t("create.pickFile")}
        </button>
      </div>
      {path && (
        <>
          <p className="strong">{path.split(/[\\/]/u).pop()}</p>
          {preview.isPending && <p className="muted">{t("home.loading")}</p>}
          {preview.isError && <p className="error">{t("create.failed", { reason: preview.error.message })}</p>}
          {preview.data && (
            <p>
              {[
                preview.data.name,
                t("instances.version", { version: preview.data.mcVersion }),
                preview.data.loader !== "vanilla" ? t(`loaders.${preview.data.loader}`) : null,
              ]
                .filter(Boolean)
                .join(" · ")}
            </p>
          )}
          <label className="field">
            <span>{t("create.nameOptional")}</span>
            <input value={name} maxLength={64} placeholder={preview.data?.name ?? ""} onChange={(event) => setName(event.target.value)} />
          </label>
          <div className="dialog-actions">
            <button type="button" className="button primary" disabled={busy || preview.isError} onClick={() => onImport(path, name.trim())}>
              {t("create.importIt")}
            </button>
          </div>
        </>
      )}
    </div>
  );
}

function FromSet({ busy, onCreate }: { busy: boolean; onCreate: (set: SetCardView, minecraft: string) => void }) {
  const { t } = useTranslation();
  const catalog = useQuery({ queryKey: ["mod-sets"], queryFn: () => backend.modSets.catalog() as Promise<{ sets: SetCardView[]; unavailable: boolean }> });
  const english = currentLanguage() === "en";
  if (catalog.isPending) return <p className="muted">{t("home.loading")}</p>;
  if (catalog.isError) return <p className="error">{t("create.failed", { reason: catalog.error.message })}</p>;
  if (catalog.data.unavailable || catalog.data.sets.length === 0) return <p className="muted">{t("create.noSets")}</p>;
  return (
    <ul className="plain-list" style={{ listStyle: "none", padding: 0 }}>
      {catalog.data.sets.map((set) => {
        const variant = set.variants[0];
        return (
          <li key={set.id} className="server-row" style={{ marginBottom: 8 }}>
            <div className="grow">
              <p className="strong" style={{ margin: 0 }}>
                {(english && set.nameEn) || set.name}
              </p>
              <p className="muted" style={{ margin: 0 }}>
                {(english && set.summaryEn) || set.summary || ""}
              </p>
            </div>
            <button
              type="button"
              className="button primary"
              disabled={busy || !variant?.minecraft}
              onClick={() => variant?.minecraft && onCreate(set, variant.minecraft)}
            >
              {t("create.useSet")}
            </button>
          </li>
        );
      })}
    </ul>
  );
}

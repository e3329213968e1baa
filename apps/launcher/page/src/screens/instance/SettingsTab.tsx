// The installation's settings: memory, Java, arguments, window and the graphics preset.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useState } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../../backend";
import { reasonOf } from "../../backend/errors";
import type { GraphicsPreset, GraphicsState, InstanceDetailView, InstanceSettingsView, JavaOverviewView } from "../../generated/bindings";
import { formatMemoryMb } from "../../i18n/format";

const PRESETS: GraphicsPreset[] = ["smooth", "balanced", "quality"];

/** The settings as the player typed them, checked before they are saved. */
export function checkSettings(settings: InstanceSettingsView, systemMemoryMb: number): string | null {
  if (!settings.memoryAuto) {
    if (!Number.isFinite(settings.maxMemoryMb) || settings.maxMemoryMb < 512) return "memoryLow";
    if (systemMemoryMb > 0 && settings.maxMemoryMb > systemMemoryMb) return "memoryHigh";
    if (settings.minMemoryMb > settings.maxMemoryMb) return "memoryOrder";
  }
  if (!Number.isInteger(settings.width) || !Number.isInteger(settings.height) || settings.width < 320 || settings.height < 240) return "window";
  return null;
}

export function SettingsTab({ detail }: { detail: InstanceDetailView }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const [settings, setSettings] = useState<InstanceSettingsView>(detail.settings);
  const [saving, setSaving] = useState(false);
  const javas = useQuery({ queryKey: ["java-overview"], queryFn: () => backend.java.overview() as Promise<JavaOverviewView>, retry: false });
  const graphics = useQuery({
    queryKey: ["graphics", detail.id],
    queryFn: () => backend.library.graphics(detail.id) as Promise<GraphicsState>,
    retry: false,
  });
  const problem = checkSettings(settings, detail.systemMemoryMb);
  const changed = JSON.stringify(settings) !== JSON.stringify(detail.settings);
  const put = <K extends keyof InstanceSettingsView>(key: K, value: InstanceSettingsView[K]) => setSettings((now) => ({ ...now, [key]: value }));

  const save = async () => {
    setSaving(true);
    try {
      await backend.updateInstanceSettings(detail.id, settings);
      void queryClient.invalidateQueries({ queryKey: ["instance", detail.id] });
      toast.success(t("instance.settings.saved"));
    } catch (error) {
      toast.error(t("instance.settings.failed", { reason: reasonOf(error) }));
    } finally {
      setSaving(false);
    }
  };
  const setPreset = async (preset: GraphicsPreset) => {
    try {
      await backend.library.setGraphics(detail.id, preset);
      void graphics.refetch();
    } catch (error) {
      toast.error(t("instance.settings.failed", { reason: reasonOf(error) }));
    }
  };
  const currentPreset = graphics.data && (graphics.data.kind === "preset" || graphics.data.kind === "firstLaunch") ? graphics.data.preset : "";

  return (
    <form
      className="settings-form"
      style={{ maxWidth: 560 }}
      onSubmit={(event) => {
        event.preventDefault();
        if (!problem && changed) void save();
      }}
    >
      <h2>{t("instance.settings.memory")}</h2>
      <label className="field inline">
        <input type="checkbox" checked={settings.memoryAuto} onChange={(event) => put("memoryAuto", event.target.checked)} />
        <span>{t("instance.settings.memoryAuto", { size: formatMemoryMb(detail.autoMemoryMb) })}</span>
      </label>
      {!settings.memoryAuto && (
        <>
          <label className="field">
            <span>{t("instance.settings.maxMemory", { total: formatMemoryMb(detail.systemMemoryMb) })}</span>
            <input
              type="number"
              min={512}
              step={256}
              value={settings.maxMemoryMb}
              onChange={(event) => put("maxMemoryMb", Number(event.target.value))}
            />
          </label>
          <label className="field">
            <span>{t("instance.settings.minMemory")}</span>
            <input
              type="number"
              min={0}
              step={256}
              value={settings.minMemoryMb}
              onChange={(event) => put("minMemoryMb", Number(event.target.value))}
            />
          </label>
        </>
      )}

      <h2>{t("instance.settings.java")}</h2>
      <label className="field">
        <span>{t("instance.settings.javaPick")}</span>
        <select
          value={settings.javaMode === "custom" ? (settings.javaPath ?? "") : ""}
          onChange={(event) =>
            setSettings((now) => ({ ...now, javaMode: event.target.value ? "custom" : "auto", javaPath: event.target.value || null }))
          }
        >
          <option value="">{t("instance.settings.javaAuto")}</option>
          {settings.javaPath && !javas.data?.javas.some((java) => java.path === settings.javaPath) && (
            <option value={settings.javaPath}>{settings.javaPath}</option>
          )}
          {(javas.data?.javas ?? []).map((java) => (
            <option key={java.id} value={java.path}>
              {java.major ? `Java ${java.major}` : java.path} · {java.vendor ?? java.kind}
            </option>
          ))}
        </select>
      </label>
      <label className="field">
        <span>{t("instance.settings.jvmArgs")}</span>
        <input value={settings.jvmArgs} spellCheck={false} onChange={(event) => put("jvmArgs", event.target.value)} />
      </label>

      <h2>{t("instance.settings.window")}</h2>
      <div style={{ display: "flex", gap: 12 }}>
        <label className="field">
          <span>{t("instance.settings.width")}</span>
          <input type="number" min={320} value={settings.width} onChange={(event) => put("width", Number(event.target.value))} />
        </label>
        <label className="field">
          <span>{t("instance.settings.height")}</span>
          <input type="number" min={240} value={settings.height} onChange={(event) => put("height", Number(event.target.value))} />
        </label>
      </div>
      <label className="field inline">
        <input type="checkbox" checked={settings.fullscreen} onChange={(event) => put("fullscreen", event.target.checked)} />
        <span>{t("instance.settings.fullscreen")}</span>
      </label>

      {problem && (
        <p className="error" role="alert">
          {t(`instance.settings.problems.${problem}`, { total: formatMemoryMb(detail.systemMemoryMb) })}
        </p>
      )}
      <div className="dialog-actions" style={{ justifyContent: "flex-start" }}>
        <button type="submit" className="button primary" disabled={!changed || problem !== null || saving}>
          {t("instance.settings.save")}
        </button>
        <button type="button" className="button secondary" disabled={!changed || saving} onClick={() => setSettings(detail.settings)}>
          {t("instance.settings.reset")}
        </button>
      </div>

      <h2>{t("instance.settings.graphics")}</h2>
      {graphics.isError ? (
        <p className="muted">{t("instance.settings.graphicsUnknown")}</p>
      ) : graphics.data?.kind === "unsupported" ? (
        <p className="muted">{t("instance.settings.graphicsUnsupported")}</p>
      ) : (
        <div className="segmented" role="radiogroup" aria-label={t("instance.settings.graphics")}>
          {PRESETS.map((preset) => (
            <button
              key={preset}
              type="button"
              role="radio"
              aria-checked={currentPreset === preset}
              className="segment"
              onClick={() => void setPreset(preset)}
            >
              {t(`instance.settings.presets.${preset}`)}
            </button>
          ))}
        </div>
      )}
    </form>
  );
}

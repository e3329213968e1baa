// A Microsoft account's look: the turning 3D model (or, where the web view cannot draw in 3D, the
// skin seen from the front), its arm model, a new skin from a file, the default skin, and the
// capes the profile owns.
import { useQuery, useQueryClient } from "@tanstack/react-query";
import { Component, lazy, Suspense, useEffect, useRef, useState, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { toast } from "sonner";
import { backend } from "../backend";
import type { AppearanceView, SkinVariant } from "../generated/bindings";
import { usePrefs } from "../prefs/store";
import { SkinHistory } from "./SkinHistory";

const SkinModel3d = lazy(() => import("./SkinModel3d"));

let webgl: boolean | null = null;

/** Whether the web view can draw in 3D; asked once. */
export function canDraw3d(): boolean {
  if (webgl === null) {
    try {
      const probe = document.createElement("canvas");
      const context = (probe.getContext("webgl2") ?? probe.getContext("webgl")) as WebGLRenderingContext | null;
      webgl = Boolean(context);
      // a web view holds only a few 3D contexts: the probe's goes at once
      context?.getExtension?.("WEBGL_lose_context")?.loseContext();
    } catch {
      webgl = false;
    }
  }
  return webgl;
}

/** Shows `fallback` when the 3D chunk could not be loaded. */
class ChunkFallback extends Component<{ fallback: ReactNode; children: ReactNode }, { failed: boolean }> {
  state = { failed: false };
  static getDerivedStateFromError() {
    return { failed: true };
  }
  render() {
    return this.state.failed ? this.props.fallback : this.props.children;
  }
}

/** Where each part of a skin sits on its texture, and where it goes on the 16×32 front view. */
const FRONT_PARTS = (slim: boolean) => {
  const arm = slim ? 3 : 4;
  return [
    { from: [8, 8, 8, 8], to: [4, 0] }, // head
    { from: [40, 8, 8, 8], to: [4, 0] }, // hat layer
    { from: [20, 20, 8, 12], to: [4, 8] }, // body
    { from: [44, 20, arm, 12], to: [4 - arm, 8] }, // right arm
    { from: [36, 52, arm, 12], to: [12, 8] }, // left arm
    { from: [4, 20, 4, 12], to: [4, 20] }, // right leg
    { from: [20, 52, 4, 12], to: [8, 20] }, // left leg
  ] as const;
};

export function SkinFront({ texture, variant, label }: { texture: string; variant: SkinVariant; label: string }) {
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    const image = new Image();
    image.onload = () => {
      const g = canvas.current?.getContext("2d");
      if (!g) return;
      g.clearRect(0, 0, 16, 32);
      g.imageSmoothingEnabled = false;
      for (const { from, to } of FRONT_PARTS(variant === "slim")) {
        if (from[1] + from[3] > image.height) continue; // an old 64×32 skin has no left limbs of its own
        g.drawImage(image, from[0], from[1], from[2], from[3], to[0], to[1], from[2], from[3]);
      }
    };
    image.src = texture;
  }, [texture, variant]);
  return <canvas ref={canvas} className="skin-front" width={16} height={32} role="img" aria-label={label} />;
}

function SkinStage({ texture, cape, variant, label }: { texture: string; cape: string | null; variant: SkinVariant; label: string }) {
  const [flat, setFlat] = useState(() => !canDraw3d());
  const still = usePrefs((state) => state.performanceMode || state.reduceMotion);
  const front = <SkinFront texture={texture} variant={variant} label={label} />;
  if (flat) return front;
  const reduced = document.documentElement.dataset.motion === "reduce";
  return (
    <ChunkFallback fallback={front}>
      <Suspense fallback={<div className="skin-model skeleton" aria-hidden="true" />}>
        <SkinModel3d skin={texture} cape={cape} variant={variant} label={label} moving={!still && !reduced} onFail={() => setFlat(true)} />
      </Suspense>
    </ChunkFallback>
  );
}

function useTexture(url: string | null) {
  return useQuery({
    queryKey: ["skin-texture", url],
    queryFn: () => backend.skins.texture(url ?? ""),
    enabled: url !== null,
    staleTime: Infinity,
  });
}

function CapeSwatch({ url, label }: { url: string; label: string }) {
  const texture = useTexture(url);
  const canvas = useRef<HTMLCanvasElement>(null);
  useEffect(() => {
    if (!texture.data) return;
    const image = new Image();
    image.onload = () => {
      const g = canvas.current?.getContext("2d");
      if (!g) return;
      g.imageSmoothingEnabled = false;
      g.clearRect(0, 0, 10, 16);
      g.drawImage(image, 1, 1, 10, 16, 0, 0, 10, 16);
    };
    image.src = texture.data;
  }, [texture.data]);
  return <canvas ref={canvas} className="cape-front" width={10} height={16} role="img" aria-label={label} />;
}

export function SkinPanel({ accountId }: { accountId: string }) {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const key = ["skin-appearance", accountId];
  const look = useQuery({ queryKey: key, queryFn: () => backend.skins.appearance(accountId) });
  // a skin of the history can be looked at on the stage before it is worn
  const [previewed, setPreviewed] = useState<{ id: string; url: string; variant: SkinVariant; label: string } | null>(null);
  const texture = useTexture(previewed?.url ?? look.data?.skin?.url ?? null);
  const capeTexture = useTexture(look.data?.capes.find((cape) => cape.active)?.url ?? null);
  const [busy, setBusy] = useState<string | null>(null);

  const apply = async (what: string, change: () => Promise<AppearanceView | null>, done?: string) => {
    if (busy) return;
    setBusy(what);
    try {
      const next = await change();
      if (next) queryClient.setQueryData(key, next);
      if (done) toast.success(done);
    } catch (error) {
      toast.error(t("skins.failed", { reason: error instanceof Error ? error.message : String(error) }));
    } finally {
      setBusy(null);
    }
  };

  if (look.isPending)
    return (
      <div className="skin-panel skeleton-panel" aria-busy="true">
        <p className="muted">{t("skins.loading")}</p>
      </div>
    );
  if (look.isError)
    return (
      <div className="skin-panel">
        <p className="field-error" role="alert">
          {t("skins.loadFailed", { reason: look.error.message })}
        </p>
      </div>
    );

  const view = look.data;
  const variant = view.skin?.variant ?? "classic";
  const activeCape = view.capes.find((cape) => cape.active)?.id ?? null;
  return (
    <div className="skin-panel">
      <div className="skin-stage">
        {texture.data ? (
          <SkinStage
            texture={texture.data}
            cape={capeTexture.data ?? null}
            variant={previewed?.variant ?? variant}
            label={previewed?.label ?? t("skins.preview", { name: view.username })}
          />
        ) : (
          <div className="skin-front skeleton" aria-hidden="true" />
        )}
      </div>
      <div className="skin-controls">
        {view.stale && <p className="notice small">{t("skins.stale")}</p>}
        <fieldset className="segmented-field">
          <legend>{t("skins.variant")}</legend>
          <div className="segmented" role="radiogroup" aria-label={t("skins.variant")}>
            {(["classic", "slim"] as const).map((option) => (
              <button
                key={option}
                type="button"
                role="radio"
                className={variant === option ? "segment active" : "segment"}
                aria-checked={variant === option}
                data-option={option}
                disabled={busy !== null}
                onClick={() => variant !== option && void apply("variant", () => backend.skins.setVariant(accountId, option))}
              >
                {t(`skins.${option}`)}
              </button>
            ))}
          </div>
        </fieldset>
        <div className="button-row">
          <button
            type="button"
            className="button"
            disabled={busy !== null}
            onClick={() =>
              void apply(
                "upload",
                async () => {
                  const picked = await backend.skins.pickFile();
                  return picked ? backend.skins.upload(accountId, picked.path, variant) : null;
                },
                t("skins.uploaded"),
              )
            }
          >
            {busy === "upload" ? t("skins.uploading") : t("skins.upload")}
          </button>
          <button
            type="button"
            className="button secondary"
            disabled={busy !== null || view.skin?.isDefault === true}
            onClick={() => void apply("reset", () => backend.skins.reset(accountId), t("skins.resetDone"))}
          >
            {t("skins.reset")}
          </button>
        </div>
        <fieldset className="cape-list">
          <legend>{t("skins.cape")}</legend>
          {view.capes.length === 0 && <p className="muted small">{t("skins.noCapes")}</p>}
          {[{ id: null, name: t("skins.noCape"), url: null }, ...view.capes].map((cape) => (
            <label key={cape.id ?? "none"} className="cape-option">
              <input
                type="radio"
                name={`cape-${accountId}`}
                checked={activeCape === cape.id}
                disabled={busy !== null}
                onChange={() => void apply("cape", () => backend.skins.setCape(accountId, cape.id))}
              />
              {cape.url ? <CapeSwatch url={cape.url} label={t("skins.capePreview", { name: cape.name })} /> : <span className="cape-front cape-none" aria-hidden="true" />}
              <span>{cape.name}</span>
            </label>
          ))}
        </fieldset>
      </div>
      <SkinHistory accountId={accountId} previewed={previewed?.id ?? null} onPreview={setPreviewed} />
    </div>
  );
}

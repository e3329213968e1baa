// The turning 3D player model of the appearance panel. Loaded on demand: it brings the 3D engine
// with it, which the first screen does not need.
import { useEffect, useRef } from "react";
import { IdleAnimation, SkinViewer } from "skinview3d";
import type { SkinVariant } from "../generated/bindings";

export type SkinModelProps = {
  skin: string;
  cape: string | null;
  variant: SkinVariant;
  label: string;
  /** Turns and breathes; still under reduced motion or in performance mode. */
  moving: boolean;
  /** The web view could not draw in 3D. */
  onFail: () => void;
};

export default function SkinModel3d({ skin, cape, variant, label, moving, onFail }: SkinModelProps) {
  const canvas = useRef<HTMLCanvasElement>(null);
  const viewer = useRef<SkinViewer | null>(null);
  const fail = useRef(onFail);
  fail.current = onFail;

  useEffect(() => {
    if (!canvas.current) return;
    try {
      const made = new SkinViewer({ canvas: canvas.current, width: 160, height: 240, zoom: 0.8 });
      made.controls.enableZoom = false;
      made.controls.enablePan = false;
      viewer.current = made;
    } catch {
      fail.current();
      return;
    }
    return () => {
      viewer.current?.dispose();
      viewer.current = null;
    };
  }, []);

  useEffect(() => {
    const current = viewer.current;
    if (!current) return;
    current.autoRotate = moving;
    current.autoRotateSpeed = 0.6;
    current.animation = moving ? new IdleAnimation() : null;
  }, [moving]);

  useEffect(() => {
    const current = viewer.current;
    if (!current) return;
    current.loadSkin(skin, { model: variant === "slim" ? "slim" : "default" }).catch(() => fail.current());
  }, [skin, variant]);

  useEffect(() => {
    const current = viewer.current;
    if (!current) return;
    if (cape) current.loadCape(cape).catch(() => current.resetCape());
    else current.resetCape();
  }, [cape]);

  return <canvas ref={canvas} className="skin-model" width={160} height={240} role="img" aria-label={label} />;
}

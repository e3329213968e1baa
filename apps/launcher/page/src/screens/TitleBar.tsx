// The window's own title bar: the window has no system frame, so the header is where the
// player drags it, double-clicks to maximise or restore it, and finds its three buttons.
import { useEffect, useRef, useState, type MouseEvent, type ReactNode } from "react";
import { useTranslation } from "react-i18next";
import { isInShell } from "../bridge/core";
import { appWindow } from "../bridge/shell";

export type WindowControls = Pick<
  typeof appWindow,
  "minimize" | "toggleMaximize" | "close" | "startDragging" | "isMaximized" | "onResized"
>;

const ignore = () => {};
const DRAG_THRESHOLD_PX = 3;

// Presses on the buttons (or anything marked as not a drag area) are not drags.
function onControl(event: MouseEvent): boolean {
  return event.target instanceof Element && event.target.closest("button, [data-no-drag]") !== null;
}

export function TitleBar({
  controls = isInShell() ? appWindow : null,
  children,
}: {
  controls?: WindowControls | null;
  /** The bar's own controls, before the window's buttons. */
  children?: ReactNode;
}) {
  const { t } = useTranslation();
  const [maximized, setMaximized] = useState(false);

  useEffect(() => {
    if (!controls) return;
    let live = true;
    const refresh = () =>
      void controls
        .isMaximized()
        .then((value) => live && setMaximized(value))
        .catch(ignore);
    refresh();
    const stop = controls.onResized(refresh).catch(() => ignore);
    return () => {
      live = false;
      void stop.then((unlisten) => unlisten());
    };
  }, [controls]);

  // A drag starts when the pressed pointer moves, not at the press: a window manager that
  // takes the pointer at the press would swallow the second click of a double click.
  const pressed = useRef<{ x: number; y: number } | null>(null);
  const onMouseDown = (event: MouseEvent) => {
    pressed.current = controls && event.button === 0 && !onControl(event) ? { x: event.screenX, y: event.screenY } : null;
  };
  const onMouseMove = (event: MouseEvent) => {
    const start = pressed.current;
    if (!start || !controls) return;
    if ((event.buttons & 1) === 0) {
      pressed.current = null;
      return;
    }
    if (Math.abs(event.screenX - start.x) + Math.abs(event.screenY - start.y) < DRAG_THRESHOLD_PX) return;
    pressed.current = null;
    void controls.startDragging().catch(ignore);
  };
  const onMouseUp = () => {
    pressed.current = null;
  };
  const onDoubleClick = (event: MouseEvent) => {
    if (!controls || event.button !== 0 || onControl(event)) return;
    void controls.toggleMaximize().catch(ignore);
  };

  const maximizeLabel = maximized ? t("window.restore") : t("window.maximize");
  return (
    <header className="titlebar" data-zr-drag-region onMouseDown={onMouseDown}
      onMouseMove={onMouseMove} onMouseUp={onMouseUp} onDoubleClick={onDoubleClick}>
      <span className="titlebar-title">Zorvanta Launcher</span>
      {children}
      <div className="window-controls">
        <button type="button" className="window-button" aria-label={t("window.minimize")} title={t("window.minimize")}
          onClick={() => void controls?.minimize().catch(ignore)}>
          <svg viewBox="0 0 10 10" aria-hidden="true"><path d="M1 5.5h8" /></svg>
        </button>
        <button type="button" className="window-button" aria-label={maximizeLabel} title={maximizeLabel}
          onClick={() => void controls?.toggleMaximize().catch(ignore)}>
          <svg viewBox="0 0 10 10" aria-hidden="true">
            {maximized ? <path d="M1.5 3.5h5v5h-5zM3.5 3.5v-2h5v5h-2" /> : <path d="M1.5 1.5h7v7h-7z" />}
          </svg>
        </button>
        <button type="button" className="window-button window-close" aria-label={t("window.close")} title={t("window.close")}
          onClick={() => void controls?.close().catch(ignore)}>
          <svg viewBox="0 0 10 10" aria-hidden="true"><path d="M1.5 1.5l7 7M8.5 1.5l-7 7" /></svg>
        </button>
      </div>
    </header>
  );
}

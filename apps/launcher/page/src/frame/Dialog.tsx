// A dialog over the screens: a titled panel that Escape, its close button or a press beside it
// closes; it takes the focus when it opens and gives it back when it goes.
import { useEffect, useId, useRef, type ReactNode } from "react";
import { useTranslation } from "react-i18next";

export function Dialog({
  className,
  title,
  onClose,
  before,
  children,
}: {
  className: string;
  title: ReactNode;
  onClose: () => void;
  /** Controls before the title, such as a way back. */
  before?: ReactNode;
  children: ReactNode;
}) {
  const { t } = useTranslation();
  const titleId = useId();
  const panel = useRef<HTMLDivElement>(null);
  const close = useRef(onClose);
  close.current = onClose;

  useEffect(() => {
    const opener = document.activeElement instanceof HTMLElement ? document.activeElement : null;
    panel.current?.querySelector<HTMLElement>(".panel-body button, .panel-body input, .panel-header button")?.focus();
    const onKey = (event: KeyboardEvent) => {
      if (event.key === "Escape") close.current();
    };
    window.addEventListener("keydown", onKey);
    return () => {
      window.removeEventListener("keydown", onKey);
      opener?.focus();
    };
  }, []);

  return (
    <div className="overlay" onMouseDown={(event) => event.target === event.currentTarget && close.current()}>
      <div ref={panel} className={`${className} panel`} role="dialog" aria-modal="true" aria-labelledby={titleId}>
        <header className="panel-header">
          {before}
          <h2 id={titleId}>{title}</h2>
          <button type="button" className="icon-button" aria-label={t("common.close")} title={t("common.close")} onClick={() => close.current()}>
            <svg viewBox="0 0 10 10" aria-hidden="true">
              <path d="M1.5 1.5l7 7M8.5 1.5l-7 7" />
            </svg>
          </button>
        </header>
        <div className="panel-body">{children}</div>
      </div>
    </div>
  );
}

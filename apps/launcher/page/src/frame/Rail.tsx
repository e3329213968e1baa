// The navigation rail: the logo (home), the screens, and Settings at the bottom.
import { Link } from "@tanstack/react-router";
import type { ReactNode } from "react";
import { useTranslation } from "react-i18next";

const ICONS: Record<string, ReactNode> = {
  home: <path d="M3 11l9-7 9 7v9a1 1 0 0 1-1 1h-5v-6h-6v6H4a1 1 0 0 1-1-1z" />,
  library: <path d="M4 4h5v16H4zM10 4h4v16h-4zM15.5 5l3.8-1 2.7 15.5-3.8 1z" />,
  news: <path d="M4 5h13v14H6a2 2 0 0 1-2-2zM17 9h3v8a2 2 0 0 1-2 2h-1M7 9h7M7 13h7M7 16h4" />,
  diz: <path d="M6 8h12v10H6zM9 4v4M15 4v4M9 12h1M14 12h1M9 15h6M3 12h3M18 12h3" />,
  settings: (
    <path d="M12 9a3 3 0 1 0 0 6 3 3 0 0 0 0-6zM19.4 13.5l1.6 1.2-2 3.4-1.9-.7a7 7 0 0 1-2 1.2L14.8 21h-4l-.3-2.4a7 7 0 0 1-2-1.2l-1.9.7-2-3.4 1.6-1.2a7 7 0 0 1 0-2.3L4.6 10l2-3.4 1.9.7a7 7 0 0 1 2-1.2L10.8 3h4l.3 2.4a7 7 0 0 1 2 1.2l1.9-.7 2 3.4-1.6 1.2a7 7 0 0 1 0 2.3z" />
  ),
};

const SCREENS = [
  { to: "/", icon: "home", key: "nav.home" },
  { to: "/library", icon: "library", key: "nav.library" },
  { to: "/news", icon: "news", key: "nav.news" },
  { to: "/diz", icon: "diz", key: "nav.diz" },
] as const;

function Icon({ name }: { name: string }) {
  return (
    <svg className="rail-icon" viewBox="0 0 24 24" aria-hidden="true">
      {ICONS[name]}
    </svg>
  );
}

export function Rail() {
  const { t } = useTranslation();
  return (
    <nav className="rail" aria-label={t("nav.main")}>
      <Link to="/" className="rail-logo" aria-label={t("nav.logo")}>
        <svg viewBox="0 0 32 32" aria-hidden="true">
          <path d="M6 7h20v4L13 22h13v4H6v-4l13-11H6z" />
        </svg>
      </Link>
      {SCREENS.map((item) => (
        <Link key={item.to} to={item.to} className="rail-link" activeOptions={{ exact: item.to === "/" }}>
          <Icon name={item.icon} />
          {t(item.key)}
        </Link>
      ))}
      <span className="rail-spacer" />
      <Link to="/settings" className="rail-link">
        <Icon name="settings" />
        {t("nav.settings")}
      </Link>
    </nav>
  );
}

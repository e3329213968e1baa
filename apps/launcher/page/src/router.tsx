// The main window's route tree: a root layout around six screens.
import { createRootRoute, createRoute, createRouter, Link, Outlet } from "@tanstack/react-router";
import { useTranslation } from "react-i18next";
import { createFragmentHistory } from "./location";
import { HomeScreen } from "./screens/Home";
import { libraryRoutes } from "./screens/library/routes";
import { PlaceholderScreen } from "./screens/Placeholder";
import { PlayBar } from "./screens/PlayBar";
import { SettingsScreen } from "./screens/Settings";
import { TitleBar } from "./screens/TitleBar";

const NAV = [
  { to: "/", key: "nav.home" },
  { to: "/library", key: "nav.library" },
  { to: "/news", key: "nav.news" },
  { to: "/diz", key: "nav.diz" },
  { to: "/settings", key: "nav.settings" },
] as const;

function RootLayout() {
  const { t } = useTranslation();
  return (
    <div className="app">
      <nav className="rail" aria-label={t("nav.main")}>
        {NAV.map((item) => (
          <Link key={item.to} to={item.to} className="rail-link" activeOptions={{ exact: item.to === "/" }}>
            {t(item.key)}
          </Link>
        ))}
      </nav>
      <div className="main-column">
        <TitleBar />
        <main className="screen-area">
          <Outlet />
        </main>
        <PlayBar />
      </div>
    </div>
  );
}

const rootRoute = createRootRoute({
  component: RootLayout,
  validateSearch: (search: Record<string, unknown>): { news?: string } =>
    typeof search.news === "string" && search.news !== "" ? { news: search.news } : {},
});

const routes = [
  createRoute({ getParentRoute: () => rootRoute, path: "/", component: HomeScreen }),
  ...libraryRoutes(() => rootRoute),
  createRoute({
    getParentRoute: () => rootRoute,
    path: "/news",
    component: () => <PlaceholderScreen titleKey="nav.news" />,
  }),
  createRoute({
    getParentRoute: () => rootRoute,
    path: "/diz",
    component: () => <PlaceholderScreen titleKey="nav.diz" />,
  }),
  createRoute({
    getParentRoute: () => rootRoute,
    path: "/settings",
    component: SettingsScreen,
    validateSearch: (search: Record<string, unknown>): { section?: string; focus?: string } => ({
      ...(typeof search.section === "string" ? { section: search.section } : {}),
      ...(typeof search.focus === "string" && /^[a-z][a-z-]{0,39}$/.test(search.focus) ? { focus: search.focus } : {}),
    }),
  }),
];

export const router = createRouter({
  routeTree: rootRoute.addChildren(routes),
  history: createFragmentHistory(),
  defaultPreload: "intent",
});

declare module "@tanstack/react-router" {
  interface Register {
    router: typeof router;
  }
}

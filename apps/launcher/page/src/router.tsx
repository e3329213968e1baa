// The main window's route tree: a root layout around six screens.
import { createRootRoute, createRoute, createRouter } from "@tanstack/react-router";
import { RootLayout } from "./frame/Layout";
import { createFragmentHistory } from "./location";
import { HomeScreen } from "./screens/Home";
import { libraryRoutes } from "./screens/library/routes";
import { PlaceholderScreen } from "./screens/Placeholder";
import { SettingsScreen } from "./screens/Settings";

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

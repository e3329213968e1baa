// The library's two routes: the library itself and one installation's screen.
import { createRoute, useNavigate, type AnyRoute } from "@tanstack/react-router";
import { InstanceScreen } from "../instance/Instance";
import type { CreateSource } from "./CreateDialog";
import { LibraryScreen } from "./Library";

export type LibrarySearch = { create?: true; source?: "import" | "sets" };
export type InstanceSearch = { tab?: string; browse?: string; log?: string; focus?: string; switchTo?: string };

export function validateLibrarySearch(search: Record<string, unknown>): LibrarySearch {
  const create = search.create === true || search.create === "true";
  const source = search.source === "import" || search.source === "sets" ? search.source : undefined;
  return { ...(create ? { create: true as const } : {}), ...(source ? { source } : {}) };
}

export function validateInstanceSearch(search: Record<string, unknown>): InstanceSearch {
  const text = (value: unknown) => (typeof value === "string" ? value : undefined);
  const out: InstanceSearch = {};
  for (const key of ["tab", "browse", "log", "focus"] as const) {
    const value = text(search[key]);
    if (value !== undefined) out[key] = value;
  }
  const switchTo = text(search.switchTo);
  if (switchTo !== undefined && /^[A-Za-z0-9._-]{1,40}$/u.test(switchTo)) out.switchTo = switchTo;
  return out;
}

export function libraryRoutes<P extends AnyRoute>(getParentRoute: () => P) {
  const library = createRoute({
    getParentRoute,
    path: "/library",
    validateSearch: validateLibrarySearch,
    component: function LibraryRoute() {
      const search = library.useSearch() as LibrarySearch;
      const navigate = useNavigate();
      const change = (open: boolean, source?: CreateSource) =>
        void navigate({
          to: "/library",
          search: open ? { create: true, ...(source && source !== "scratch" ? { source } : {}) } : {},
          replace: true,
        } as never);
      return <LibraryScreen create={search.create === true} source={search.source ?? "scratch"} onCreateChange={change} />;
    },
  });
  const instance = createRoute({
    getParentRoute,
    path: "/library/$instanceId",
    validateSearch: validateInstanceSearch,
    component: function InstanceRoute() {
      const { instanceId } = instance.useParams() as { instanceId: string };
      const search = instance.useSearch() as InstanceSearch;
      const navigate = useNavigate();
      const setSearch = (next: InstanceSearch) =>
        void navigate({ to: "/library/$instanceId", params: { instanceId }, search: next, replace: true } as never);
      return <InstanceScreen instanceId={instanceId} search={search} onSearch={setSearch} />;
    },
  });
  return [library, instance] as const;
}

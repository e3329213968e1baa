// Files dragged onto the window: the shell reports the drag with the files' paths, the launcher
// says what they are and copies them into the instance under the pointer (or the current one).
import { useQueryClient } from "@tanstack/react-query";
import { useEffect, useRef, useState } from "react";
import { toast } from "sonner";
import { useTranslation } from "react-i18next";
import { isInShell } from "../../bridge/core";
import { listen } from "../../bridge/shell";
import { backend } from "../../backend";
import type { DroppedFileView } from "../../generated/bindings";
import { i18n } from "../../i18n";
import { usePrefs } from "../../prefs/store";
import { handleDrop, pendingModpack, type DropNotice } from "./drop";

type Point = { x: number; y: number };
/** What the shell sends with its drag events of the main window. */
type ShellDrag = { paths?: string[]; position?: Point };

function go(path: string): void {
  window.location.hash = `#${path}`;
}

function instanceAt(point: Point | null): string | null {
  if (!point) return null;
  const element = document.elementFromPoint(point.x, point.y);
  return element?.closest<HTMLElement>("[data-instance-id]")?.dataset.instanceId ?? null;
}

function currentInstance(): string | null {
  const match = /^#\/library\/([^/?]+)/u.exec(window.location.hash);
  if (match) return decodeURIComponent(match[1]);
  return usePrefs.getState().selectedInstanceId;
}

function markTarget(id: string | null): void {
  for (const card of document.querySelectorAll<HTMLElement>("[data-drop-target]")) card.removeAttribute("data-drop-target");
  if (id === null) return;
  for (const card of document.querySelectorAll<HTMLElement>("[data-instance-id]")) {
    if (card.dataset.instanceId === id) card.setAttribute("data-drop-target", "true");
  }
}

export function showDropNotice(notice: DropNotice): void {
  const t = i18n.t.bind(i18n);
  switch (notice.kind) {
    case "added":
      toast.success(t("drop.added", { count: notice.count }), {
        action: {
          label: t("drop.show"),
          onClick: () => go(`/library/${encodeURIComponent(notice.instanceId)}?tab=${notice.tab}`),
        },
      });
      break;
    case "noTarget":
      toast(t("libraryDrop.hint", { count: notice.count }));
      break;
    case "error":
      toast.error(t("drop.failedAll", { reason: notice.message }));
      break;
    default:
      (notice.kind === "failed" ? toast.error : toast)(t(`drop.${notice.kind}`, { count: notice.names.length, names: notice.names.join(", ") }));
      break;
  }
}

export function DropZone() {
  const { t } = useTranslation();
  const queryClient = useQueryClient();
  const onboarded = usePrefs((prefs) => prefs.onboarded);
  const [dragging, setDragging] = useState<number | null>(null);
  const known = useRef<{ paths: string[]; files: Promise<DroppedFileView[]> } | null>(null);
  const active = isInShell() ? onboarded : !new URLSearchParams(window.location.search).has("onboarding");

  useEffect(() => {
    if (!active) return;
    const deps = {
      classify: (paths: string[]) => backend.classifyFiles(paths) as Promise<DroppedFileView[]>,
      drop: async (instanceId: string, paths: string[]) => {
        const result = await backend.dropFiles(instanceId, paths);
        void queryClient.invalidateQueries({ queryKey: ["instance", instanceId] });
        return result;
      },
      openModpack: (path: string) => {
        pendingModpack.setState({ path });
        go("/library?create=true&source=import");
      },
      notice: showDropNotice,
    };
    const enter = (paths: string[]) => {
      const files = backend.classifyFiles(paths) as Promise<DroppedFileView[]>;
      files.catch(() => {});
      known.current = { paths, files };
      setDragging(paths.length);
    };
    const over = (point: Point | null) => markTarget(instanceAt(point) ?? currentInstance());
    const leave = () => {
      setDragging(null);
      markTarget(null);
    };
    const drop = async (paths: string[], point: Point | null) => {
      leave();
      const target = instanceAt(point) ?? currentInstance();
      const classified =
        known.current && known.current.paths.join("\n") === paths.join("\n") ? await known.current.files.catch(() => null) : null;
      known.current = null;
      await handleDrop(paths, target, deps, classified);
    };

    if (isInShell()) {
      const stops = [
        listen<ShellDrag>("zr://drag-enter", (payload) => enter(payload.paths ?? [])),
        listen<ShellDrag>("zr://drag-over", (payload) => over(payload.position ?? null)),
        listen<ShellDrag>("zr://drag-leave", () => leave()),
        listen<ShellDrag>("zr://drag-drop", (payload) => void drop(payload.paths ?? [], payload.position ?? null)),
      ];
      return () => stops.forEach((stop) => void stop.then((unlisten) => unlisten()).catch(() => {}));
    }
    // a plain browser gives file names only; the demo classifies them by their endings
    const names = (event: DragEvent) => [...(event.dataTransfer?.files ?? [])].map((file) => file.name);
    const hasFiles = (event: DragEvent) => [...(event.dataTransfer?.types ?? [])].includes("Files");
    const onEnter = (event: DragEvent) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      if (known.current === null) enter([...(event.dataTransfer?.items ?? [])].map((_, index) => `file-${index}`));
    };
    const onOver = (event: DragEvent) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      over({ x: event.clientX, y: event.clientY });
    };
    const onLeave = (event: DragEvent) => {
      if (event.relatedTarget === null) {
        known.current = null;
        leave();
      }
    };
    const onDrop = (event: DragEvent) => {
      if (!hasFiles(event)) return;
      event.preventDefault();
      known.current = null;
      void drop(names(event), { x: event.clientX, y: event.clientY });
    };
    window.addEventListener("dragenter", onEnter);
    window.addEventListener("dragover", onOver);
    window.addEventListener("dragleave", onLeave);
    window.addEventListener("drop", onDrop);
    return () => {
      window.removeEventListener("dragenter", onEnter);
      window.removeEventListener("dragover", onOver);
      window.removeEventListener("dragleave", onLeave);
      window.removeEventListener("drop", onDrop);
    };
  }, [active, queryClient]);

  if (!active || dragging === null) return null;
  return (
    <div className="drop-zone" aria-live="polite">
      {t("libraryDrop.hint", { count: Math.max(dragging, 1) })}
    </div>
  );
}

// The shell's own operations that the page uses directly: events and its window.
import { invoke, transformCallback, unregisterCallback, windowLabel } from "./core";

export type EventCallback<T> = (payload: T) => void;
export type Unlisten = () => void;

type EventMessage = { event: string; id: number; payload: unknown };

/** Listens to a named event from the backend; resolves once the shell's listener is in place. */
export async function listen<T>(event: string, callback: EventCallback<T>): Promise<Unlisten> {
  const handler = transformCallback((message) => callback((message as EventMessage).payload as T));
  let eventId: number;
  try {
    eventId = await invoke<number>("plugin:event|listen", { event, handler });
  } catch (error) {
    unregisterCallback(handler);
    throw error;
  }
  return () => {
    unregisterCallback(handler);
    void invoke("plugin:event|unlisten", { event, eventId }).catch(() => {});
  };
}

/** Sends a named event to the backend. */
export function emit(event: string, payload?: unknown): Promise<void> {
  return invoke<void>("plugin:event|emit", { event, payload });
}

/** The page's own window, by the label the shell gave it. */
export const appWindow = {
  label(): string {
    return windowLabel();
  },
  show(): Promise<void> {
    return invoke("plugin:window|show", { label: this.label() });
  },
  hide(): Promise<void> {
    return invoke("plugin:window|hide", { label: this.label() });
  },
  minimize(): Promise<void> {
    return invoke("plugin:window|minimize", { label: this.label() });
  },
  toggleMaximize(): Promise<void> {
    return invoke("plugin:window|toggle_maximize", { label: this.label() });
  },
  close(): Promise<void> {
    return invoke("plugin:window|close", { label: this.label() });
  },
  startDragging(): Promise<void> {
    return invoke("plugin:window|start_dragging", { label: this.label() });
  },
  isMaximized(): Promise<boolean> {
    return invoke("plugin:window|is_maximized", { label: this.label() });
  },
  isVisible(): Promise<boolean> {
    return invoke("plugin:window|is_visible", { label: this.label() });
  },
  isMinimized(): Promise<boolean> {
    return invoke("plugin:window|is_minimized", { label: this.label() });
  },
  requestUserAttention(): Promise<void> {
    // 2: informational, the taskbar entry is marked without insisting
    return invoke("plugin:window|request_user_attention", { label: this.label(), value: 2 });
  },
  onFocusChanged(callback: EventCallback<boolean>): Promise<Unlisten> {
    return listen<boolean>("zr://focus", callback);
  },
  onResized(callback: EventCallback<unknown>): Promise<Unlisten> {
    return listen("zr://resize", callback);
  },
};

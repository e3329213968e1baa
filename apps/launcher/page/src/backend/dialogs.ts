// The shell's file dialogs, as the clients' pick members use them.
import { invoke } from "../bridge/core";

export type FileFilter = { name: string; extensions: string[] };

/** The chosen paths; empty when the player cancelled. */
export async function pickPaths(options: { multiple?: boolean; directory?: boolean; filters?: FileFilter[] }): Promise<string[]> {
  const picked = await invoke<string | string[] | null>("plugin:dialog|open", { options });
  if (picked === null || picked === undefined) return [];
  return Array.isArray(picked) ? picked : [picked];
}

export async function pickSavePath(options: { defaultPath?: string; filters?: FileFilter[] }): Promise<string | null> {
  return (await invoke<string | null>("plugin:dialog|save", { options })) ?? null;
}

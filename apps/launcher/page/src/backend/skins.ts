// The skins client: an account's look, its capes and the skin history.
import { commands, type SkinVariant } from "../generated/bindings";
import { pickPaths } from "./dialogs";
import { SkinError, unwrapper } from "./errors";

const run = unwrapper(SkinError);

export function createRealSkins() {
  const readFile = (path: string) => run(commands.skinFilePreview(path));
  return {
    appearance: (accountId: string) => run(commands.skinAppearance(accountId)),
    texture: (url: string) => run(commands.skinTexture(url)),
    readFile,
    /** Asks the player for a skin file and reads it; nothing when the dialog is cancelled. */
    pickFile: async () => {
      const [path] = await pickPaths({ filters: [{ name: "PNG", extensions: ["png"] }] });
      return path === undefined ? null : { path, preview: await readFile(path) };
    },
    upload: (accountId: string, path: string, variant: SkinVariant) => run(commands.skinUpload(accountId, path, variant)),
    setVariant: (accountId: string, variant: SkinVariant) => run(commands.skinSetVariant(accountId, variant)),
    setCape: (accountId: string, capeId: string | null) => run(commands.skinSetCape(accountId, capeId)),
    reset: (accountId: string) => run(commands.skinReset(accountId)),
    history: (accountId: string) => run(commands.skinHistory(accountId)),
    prepareHistory: (accountId: string) => run(commands.skinHistoryPrepare(accountId)),
    wearFromHistory: (accountId: string, entryId: string) => run(commands.skinHistoryWear(accountId, entryId)),
    setHistoryFavorite: (accountId: string, entryId: string, favorite: boolean) =>
      run(commands.skinHistorySetFavorite(accountId, entryId, favorite)),
    removeFromHistory: (accountId: string, entryId: string) => run(commands.skinHistoryRemove(accountId, entryId)),
    restoreToHistory: (accountId: string, entryId: string) => run(commands.skinHistoryRestore(accountId, entryId)),
  };
}

export type SkinsClient = ReturnType<typeof createRealSkins>;

export function createDemoSkins(): SkinsClient {
  return {
    appearance: async () => ({ variant: "classic", skinUrl: null, capes: [] }),
    texture: async () => "",
    readFile: async () => ({ variant: "classic" }),
    pickFile: async () => null,
    upload: async () => null,
    setVariant: async () => null,
    setCape: async () => null,
    reset: async () => null,
    history: async () => [],
    prepareHistory: async () => null,
    wearFromHistory: async () => null,
    setHistoryFavorite: async () => null,
    removeFromHistory: async () => null,
    restoreToHistory: async () => null,
  } as unknown as SkinsClient;
}

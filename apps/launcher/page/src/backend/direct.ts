// The page backend's own members: accounts, instances, the maker's content, the game, DIZ
// accounts, links and dropped files.
import { Channel } from "../bridge/core";
import {
  commands,
  type AccountView,
  type DizAccountView,
  type InstanceSettingsView,
  type LegacyImportRequest,
  type LoaderKind,
  type LoginStep,
  type NewInstanceRequest,
  type PresenceContext,
  type SessionState,
  type SettingsPage,
} from "../generated/bindings";
import { BackendError, unwrapper } from "./errors";

const run = unwrapper(BackendError);

export function createRealDirect() {
  const dizAccounts = () => commands.dizOverview();
  return {
    addOfflineAccount: (name: string) => run(commands.accountAddOffline(name)),
    addOfflineAccounts: (names: string[]) => run(commands.accountsAddOfflineMany(names)),
    removeAddedAccounts: (ids: string[]) => run(commands.accountsRemoveAdded(ids)),
    loginMicrosoft: (onStep: (step: LoginStep) => void, relogin: string | null = null) =>
      run(commands.accountLoginMicrosoft(new Channel(onStep), relogin)),
    cancelLogin: () => commands.accountCancelLogin(),
    setActiveAccount: (id: string) => run(commands.accountSetActive(id)),
    removeAccount: (id: string) => run(commands.accountRemove(id)),
    undoRemoveAccount: (id: string) => run(commands.accountUndoRemove(id)),
    forgetRemovedAccount: (id: string) => run(commands.accountForgetRemoved(id)),
    renameAccount: (id: string, name: string) => run(commands.accountRename(id, name)),
    setAccountPinned: (id: string, pinned: boolean) => run(commands.accountSetPinned(id, pinned)),
    reorderPinnedAccounts: (ids: string[]) => run(commands.accountsReorderPinned(ids)),
    setAccountAvatar: (id: string, avatar: string | null) => run(commands.accountSetAvatar(id, avatar)),
    checkSession: (id: string) => run(commands.accountCheckSession(id)),
    ensureHeads: () => run(commands.accountsEnsureHeads()),

    homeContent: () => run(commands.contentHome()),
    contentStatus: () => commands.contentStatus(),
    recheckContent: () => commands.contentRecheck(),
    updatePresence: (context: PresenceContext) => commands.discordUpdate(context),
    setDiscordEnabled: (enabled: boolean) => commands.discordSetEnabled(enabled),
    setTrayInGame: (inGame: boolean) => commands.appTrayInGame(inGame),
    quit: () => commands.appQuit(),

    instance: (id: string) => run(commands.instanceDetail(id)),
    createInstance: (request: NewInstanceRequest) => run(commands.instanceCreate(request)),
    updateInstanceSettings: (id: string, settings: InstanceSettingsView) =>
      run(commands.instanceUpdateSettings(id, settings)),
    openInstanceFolder: (id: string, sub: string | null = null) => run(commands.instanceOpenFolder(id, sub)),
    duplicateInstance: (id: string) => run(commands.instanceDuplicate(id)),
    deleteInstance: (id: string) => run(commands.instanceDelete(id)),
    restoreInstance: (trashId: string) => run(commands.instanceRestore(trashId)),
    createShortcut: (instanceId: string, iconPng: string | null) => run(commands.instanceShortcutCreate(instanceId, iconPng)),
    subServers: (instanceId: string) => run(commands.instanceSubServers(instanceId)),
    subServersTester: () => run(commands.subServersTester()),
    setModEnabled: (instanceId: string, fileName: string, enabled: boolean) =>
      run(commands.modSetEnabled(instanceId, fileName, enabled)),
    loaderVersions: (loader: LoaderKind, mcVersion: string) => run(commands.loaderVersions(loader, mcVersion)),
    minecraftVersions: () => run(commands.minecraftVersions()),
    legacyScan: () => run(commands.legacyScan()),
    legacyImport: (request: LegacyImportRequest) => run(commands.legacyImport(request)),
    serverAccounts: () => run(commands.socialServerAccounts()),
    resumeTarget: (instanceId: string) => run(commands.resumeTarget(instanceId)),
    serverStatus: (name: string | null, address: string | null) => commands.serverStatus(name, address),
    officialStatus: () => run(commands.officialStatus()),
    officialFamily: (minecraft: string | null) => run(commands.officialFamily(minecraft)),
    ensureOfficialInstance: async (install: boolean, minecraft: string | null) => {
      const instance = await run(commands.officialInstanceEnsure(install, minecraft));
      if (instance === null || instance === undefined) throw new Error("the official instance was not made");
      return instance;
    },
    closeGame: (game: number) => commands.gameClose(game),
    killGame: (game: number) => commands.gameKill(game),
    setCopyScreenshots: (enabled: boolean) => commands.gameCopyScreenshots(enabled),
    classifyFiles: (paths: string[]) => commands.filesClassify(paths),
    dropFiles: (instanceId: string, paths: string[]) => run(commands.filesDrop(instanceId, paths)),

    dizAccounts,
    /** Adds a DIZ account and answers its new entry. */
    dizAdd: async (nickname: string) => {
      await run(commands.dizAdd(nickname));
      const wanted = nickname.trim().toLowerCase();
      const added = (await dizAccounts()).find((account) => account.nickname.toLowerCase() === wanted);
      if (!added) throw new Error("account not found after add");
      return added;
    },
    dizRemove: (id: string) => run(commands.dizRemove(id)),
    dizConnect: (id: string) => run(commands.dizConnect(id)),
    dizDisconnect: (id: string) => commands.dizDisconnect(id),
    dizConnectAll: () => commands.dizConnectAll(),
    dizStopAll: () => run(commands.dizStopAll()),
    dizReconnect: (id: string) => run(commands.dizReconnect(id)),
    dizSend: (id: string, line: string) => run(commands.dizSend(id, line)),
    dizConsole: (id: string) => commands.dizConsole(id),
    dizDialog: (id: string) => commands.dizDialog(id),
    dizDialogMenus: (id: string) => commands.dizDialogMenus(id),
    dizDialogPress: (id: string, press: unknown) => run(commands.dizDialogPress(id, JSON.stringify(press))),
    dizSettings: (id: string) => run(commands.dizSettings(id)),
    dizSaveSettings: (id: string, settings: SettingsPage) => run(commands.dizSaveSettings(id, settings)),
    dizCheckPattern: (pattern: string, isRegex: boolean) => commands.dizCheckPattern(pattern, isRegex),
    dizGlobalSettings: async () => {
      const settings = ((await commands.dizGlobalSettings()) ?? {}) as Record<string, unknown>;
      return { ...settings, showScriptCommands: settings.showScriptCommands === true };
    },
    dizSetShowScriptCommands: (show: boolean) => run(commands.dizSetShowScriptCommands(show)),
    dizOpenFolder: (id: string) => run(commands.dizOpenFolder(id)),
  };
}

export type DirectMembers = ReturnType<typeof createRealDirect>;

/** A sample account for the page in a plain browser. */
export function demoAccount(id: string, username: string, active: boolean): AccountView {
  return {
    id,
    kind: "offline",
    username,
    uuid: "00000000-0000-3000-8000-000000000000",
    active,
    skinUrl: null,
    headUrl: null,
    addedAt: "2026-01-01T00:00:00Z",
    lastUsedAt: null,
    needsRelogin: false,
    pinned: false,
    avatar: null,
  };
}

function demoDizAccount(id: string, nickname: string, state: SessionState, running: boolean): DizAccountView {
  return {
    id,
    nickname,
    server: "oyna.zorvanta.example",
    autoStart: false,
    mcVersion: "auto",
    mcVersionRecommended: true,
    state,
    stats: { hp: null, food: null, players: null },
    running,
    settingsChanged: false,
    showDate: false,
    client: null,
  };
}

export function createDemoDirect(): DirectMembers {
  const diz: DizAccountView[] = [
    demoDizAccount("diz-1", "MadenciBot", { state: "connected", since: "2026-01-01T12:00:00Z" }, true),
  ];
  const none = async () => null;
  return {
    addOfflineAccount: async (name: string) => demoAccount(`offline-${name}`, name, false),
    addOfflineAccounts: async (names: string[]) => names.map((name) => demoAccount(`offline-${name}`, name, false)),
    removeAddedAccounts: none,
    loginMicrosoft: none,
    cancelLogin: none,
    setActiveAccount: none,
    removeAccount: none,
    undoRemoveAccount: none,
    forgetRemovedAccount: none,
    renameAccount: none,
    setAccountPinned: none,
    reorderPinnedAccounts: none,
    setAccountAvatar: none,
    checkSession: async () => ({ valid: true }),
    ensureHeads: async () => 0,
    homeContent: async () => ({ banners: [], news: [], servers: [] }),
    contentStatus: async () => ({ state: "fresh", offline: false }),
    recheckContent: none,
    updatePresence: none,
    setDiscordEnabled: none,
    setTrayInGame: none,
    quit: none,
    instance: async (id: string) => ({ id, name: id, settings: {} }),
    createInstance: none,
    updateInstanceSettings: none,
    openInstanceFolder: none,
    duplicateInstance: none,
    deleteInstance: async () => "trash-1",
    restoreInstance: none,
    createShortcut: none,
    subServers: async () => [],
    subServersTester: async () => false,
    setModEnabled: none,
    loaderVersions: async () => [],
    minecraftVersions: async () => [{ id: "1.21.4", kind: "release" }, { id: "1.20.1", kind: "release" }],
    legacyScan: async () => ({ found: false }),
    legacyImport: none,
    serverAccounts: async () => [],
    resumeTarget: none,
    serverStatus: async () => ({ online: true, players: 128, max: 500 }),
    officialStatus: async () => ({ installed: false }),
    officialFamily: async () => ({ versions: [] }),
    ensureOfficialInstance: async () => ({ id: "zorvanta-resmi", name: "Zorvanta" }),
    closeGame: async () => true,
    killGame: none,
    setCopyScreenshots: none,
    classifyFiles: async () => [],
    dropFiles: none,
    dizAccounts: async () => structuredClone(diz),
    dizAdd: async (nickname: string) => {
      const added = demoDizAccount(`diz-${diz.length + 1}`, nickname, { state: "stopped" }, false);
      diz.push(added);
      return structuredClone(added);
    },
    dizRemove: none,
    dizConnect: none,
    dizDisconnect: none,
    dizConnectAll: none,
    dizStopAll: none,
    dizReconnect: none,
    dizSend: none,
    dizConsole: async () => [],
    dizDialog: none,
    dizDialogMenus: none,
    dizDialogPress: none,
    dizSettings: none,
    dizSaveSettings: none,
    dizCheckPattern: none,
    dizGlobalSettings: async () => ({ showScriptCommands: false }),
    dizSetShowScriptCommands: none,
    dizOpenFolder: none,
  } as unknown as DirectMembers;
}

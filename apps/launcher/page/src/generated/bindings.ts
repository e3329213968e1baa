// Generated from api/ by tools/zr_api_gen.py. Do not edit.
/* eslint-disable */

import { invoke, invokeResult, Channel, type Result, type CmdError } from "../bridge/core";

export type { CmdError };

export type AccountKind = "microsoft" | "offline";

export type AccountRemoval = {
  activeId: string | null;
};

/** Account as the UI shows it (no secrets ever cross this boundary). */
export type AccountView = {
  id: string;
  kind: AccountKind;
  username: string;
  uuid: string;
  active: boolean;
  skinUrl: string | null;
  headUrl: string | null;
  addedAt: string;
  lastUsedAt: string | null;
  needsRelogin: boolean;
  pinned: boolean;
  avatar: string | null;
};

/** What this launcher tells friends right now. */
export type ActivityView =
  | { state: "launcher" }
  | { state: "playing"; host: string | null }
  | { state: "singleplayer" };

/** An add-on file and what is known about it. */
export type AddonEntry = {
  kind: ImportKind;
  fileName: string;
  enabled: boolean;
  size: number;
  sha1: string;
  source: AddonSource | null;
  update: AddonUpdate | null;
};

/** The answer of an install or update of add-ons. */
export type AddonInstallReport = {
  /** New files, the requested versions first, then dependencies. */
  installed: AddonInstalled[];
  /** Requested versions that were already installed. */
  alreadyInstalled: AddonInstalled[];
  /** Older files of an installed project that were removed to make room for the new version. */
  replaced: string[];
  /** Required dependencies that could not be installed. */
  unresolved: ModrinthUnresolvedDependency[];
  /** Installed add-ons whose project a new version declares incompatible. */
  conflicts: ModrinthDependencyConflict[];
};

/** A file that an install put in place or found already there. */
export type AddonInstalled = {
  kind: ImportKind;
  projectId: string;
  versionId: string;
  versionNumber: string;
  title: string | null;
  fileName: string;
  /** Installed because another project requires it. */
  dependency: boolean;
};

export type AddonSource = {
  projectId: string;
  versionId: string;
  versionNumber: string | null;
  title: string | null;
  iconUrl: string | null;
};

/** A newer compatible version of an installed add-on. */
export type AddonUpdate = {
  versionId: string;
  versionNumber: string;
  versionType: ModrinthVersionType;
  datePublished: string;
};

/** A game an earlier start of the launcher left running and this start follows again; shown as playing from the first paint. */
export type AdoptedGameView = {
  game: number;
  instanceId: string;
  sinceMs: number;
  account: GameAccount | null;
};

/** Alerts when chat lines carry chosen words. */
export type AlertsOptions = {
  /** The alerts bot runs. */
  enabled?: boolean;
  /** An alert also sounds a beep. */
  beepEnabled?: boolean;
  /** Chat lines with words of `matches` raise alerts. */
  triggerByWords?: boolean;
  /** Alerts are written to the alert log. */
  logToFile?: boolean;
  /** Words that raise an alert. */
  matches?: string[];
  /** Words that keep a line from raising one. */
  excludes?: string[];
};

/** Periodic movement or a command that keeps the server from flagging the account as DIZ. */
export type AntiDizOptions = {
  /** The anti-DIZ bot runs. */
  enabled?: boolean;
  /** The client waits a random time in [`delayMin`, `delayMax`] seconds between rounds. */
  delayMin?: number;
  /** Upper end of that wait. */
  delayMax?: number;
  /** Sent every round; empty: the bot only moves. */
  command?: string;
  /** Sneak during the rounds. */
  useSneak?: boolean;
  /** Random walking; forces the client's terrain handling on. */
  useTerrainHandling?: boolean;
  /** Range of the random walk. */
  walkRange?: number;
  /** Attempts of the random walk. */
  walkRetries?: number;
};

/** Basic facts about the running launcher, shown in "Settings → About". */
export type AppInfo = {
  version: string;
  os: string;
  arch: string;
  debug: boolean;
  secureStorage: boolean;
  dataDir: string;
  startMinimized: boolean;
  systemMemoryMb: number;
};

/** The active skin of an account. */
export type AppearanceSkin = {
  url: string;
  variant: SkinVariant;
  /** One of Mojang's default skins (Steve, Alex and the others) rather than an upload. */
  isDefault: boolean;
};

/** What the appearance panel shows for a Microsoft account. */
export type AppearanceView = {
  accountId: string;
  username: string;
  skin: AppearanceSkin | null;
  /** Capes the profile owns; at most one is `active`. */
  capes: Cape[];
  /** Minecraft Services could not be reached: this is the saved copy and may be out of date. */
  stale: boolean;
};

export type AuthPhase = "signedOut" | "signingIn" | "restoring" | "signedIn";

/** Eating when the food bar drops below the threshold (forces the client's inventory handling on). */
export type AutoEatOptions = {
  /** The auto-eat bot runs. */
  enabled?: boolean;
  /** Food bar value, 0 to 20, below which the bot eats. */
  threshold?: number;
};

export type AutoFixView = {
  upgraded: UpgradedView[];
  turnedOff: TurnedOffView[];
};

/** Reconnecting after a disconnect: the restart loop takes its delays, retry limit and kick-message filter from it. */
export type AutoRelogOptions = {
  /** Restart the client after it stops. */
  enabled?: boolean;
  /** Seconds before the first restart; later restarts wait longer, up to `delayMax`. */
  delayMin?: number;
  /** Longest wait between restarts. */
  delayMax?: number;
  /** The most restarts in a row before the session gives up; -1 means unlimited. */
  retries?: number;
  /** True: reconnect whatever the kick message says. */
  ignoreKickMessage?: boolean;
  /** With `ignoreKickMessage` off, a kick whose text contains none of these is not followed by a restart. */
  kickMessages?: string[];
};

/** One row of the auto-respond grid. Replies are what the player types (`selam`, `/home`); the prefix the client needs is added on save. */
export type AutoRespondRule = {
  /** What a chat line must contain or match. */
  pattern?: string;
  /** The answer to a matching public chat line, as the player typed it. */
  reply?: string;
  /** The answer to a matching private message. */
  privateReply?: string;
  /** The answer to any other matching line. */
  otherReply?: string;
  /** Only lines of the bot's owners count. */
  ownersOnly?: boolean;
  /** Least time between two answers of the rule; 0 to 86400 when saved. */
  cooldownSeconds?: number;
  /** `pattern` is a regular expression, else plain text. */
  isRegex?: boolean;
};

export type AutoRespondSettings = {
  /** The DIZ client's auto-respond bot runs. */
  enabled?: boolean;
  /** The page sounds a notice when the account answers. */
  soundEnabled?: boolean;
  /** The client's colour-matching switch. */
  matchColors?: boolean;
  /** The rows of the auto-respond grid, in the page's order. */
  rules?: AutoRespondRule[];
};

export type BackupProgress = {
  filesDone: number;
  filesTotal: number;
  bytesDone: number;
  bytesTotal: number;
};

/** Why the launcher made a backup by itself. */
export type BackupReason = "beforeSharing";

/** Why a join request from a tag's card did not go. */
export type BadgeRefusal = "closed" | "today" | "waitingFull" | "full" | "blocked" | "ownWaiting" | "ownCrews" | "ownDaily" | "member";

/** What "Katılma isteği gönder" on a tag's card led to. */
export type BadgeRequestResult =
  | { status: "sent" }
  | { status: "refused"; reason: BadgeRefusal; until: number };

export type BannerView = {
  id: string;
  /** "info", "warning", "event", "critical" or "unknown". */
  level: string;
  text: string;
  url: string | null;
  dismissible: boolean;
  endsAt: string | null;
};

export type BetaAccess = {
  verdict: BetaVerdict;
  apply: string;
};

export type BetaVerdict = "allowed" | "notMember" | "signIn" | "unknown";

export type CallAnswer = "yes" | "soon" | "no";

/** One member's answer to a call. */
export type CallAnswerView = {
  id: string;
  answer: CallAnswer;
};

export type CallOutcome =
  | { status: "called" }
  | { status: "wait"; seconds: number }
  | { status: "active" }
  | { status: "needsServer" }
  | { status: "serverHidden" };

/** Where "Ekibi çağır" (call the crew) stands. */
export type CallPlace = "ok" | "needsServer" | "serverHidden";

export type Cape = {
  id: string;
  name: string;
  url: string;
  active: boolean;
};

export type CardIcon = "zorvanta" | "youtube" | "twitch" | "kick" | "modrinth" | "discord" | "instagram" | "tiktok" | "x" | "globe";

export type CardKind = "video" | "stream" | "project" | "page";

/** What the hub said about a link. */
export type CardState = "ready" | "plain" | "refused";

/** Per-category counts for one action. */
export type CategoryCounts = {
  mods: number;
  resourcePacks: number;
  shaderPacks: number;
  configs: number;
  other: number;
};

export type CategoryView = {
  name: string;
  projectType: ModrinthProjectType;
  header: string;
};

export type ChatCardView = {
  state: CardState;
  url: string;
  site: string;
  icon: CardIcon;
  kind: CardKind;
  title: string | null;
  author: string | null;
  desc: string | null;
  image: string | null;
  w: number | null;
  h: number | null;
  rule: LinkRule | null;
};

export type ChatDeletedView = {
  by: string;
  at: number | null;
};

export type ChatExtrasView = {
  replies: boolean;
  stickers: boolean;
  reactions: boolean;
  typing: boolean;
  reads: boolean;
  links: boolean;
};

export type ChatLinksView = {
  rules: number;
  trusted: string[];
  blocked: string[];
  invites: boolean;
};

export type ChatLogFilter = "all" | "messages" | "chat";

export type ChatLogSettings = {
  /** The client writes the chat log. */
  enabled?: boolean;
  /** Each logged line carries its date and time. */
  addDateTime?: boolean;
  /** The account's console shows each line's date as well as its time. */
  showDate?: boolean;
  /** Which lines are logged. */
  filter?: ChatLogFilter;
};

/** One message of a conversation. */
export type ChatMessageView = {
  key: string;
  id: number | null;
  from: string;
  mine: boolean;
  text: string;
  at: number;
  edited: boolean;
  state: MessageState;
  failure: SendFailure | null;
  failureRule: LinkRule | null;
  editUntil: number | null;
  deleteUntil: number | null;
  deleted: ChatDeletedView | null;
  sticker: string | null;
  reply: ChatReplyView | null;
  reactions: ChatReactionView[];
  card: ChatCardView | null;
};

export type ChatPage = {
  conv: string;
  messages: ChatMessageView[];
  more: boolean;
};

export type ChatReactionView = {
  e: string;
  by: string[];
  mine: boolean;
};

export type ChatReplyView = {
  id: number;
  from: string;
  key: string | null;
  text: string | null;
  sticker: string | null;
  deleted: boolean;
  missing: boolean;
};

/** Crew chat and direct messages. */
export type ChatView = {
  on: boolean;
  mailbox: boolean;
  perDay: number;
  mutedUntil: number | null;
  conversations: ConversationView[];
  extras: ChatExtrasView | null;
  stickerSets: string[];
  links: ChatLinksView | null;
  socNote: SocNoteView;
};

/** One row of the troubleshooter, in the order the rows are shown. */
export type Check = "internet" | "server" | "content" | "friends" | "microsoft" | "discord" | "clock" | "disk" | "java" | "memory" | "mods" | "crash";

export type CleanupBlock = "gameRunning" | "preparing" | "busy" | "dataJob";

export type CleanupProgressView = {
  done: number;
  total: number;
};

export type CleanupResultView = {
  freedBytes: number;
  removedFiles: number;
};

export type CleanupStatusView = {
  blocked: CleanupBlock | null;
  freeBytes: number | null;
  diskBytes: number | null;
};

export type CleanupSummaryView = {
  reclaimableBytes: number;
  freeBytes: number | null;
};

/** Why the DIZ client could not be had, in the player's terms. */
export type ClientProblem = "notPublished" | "offline" | "diskFull" | "blocked" | "broken";

/** Where a connect stands while the DIZ client is made ready. */
export type ClientStep =
  | { step: "checking" }
  | { step: "downloading"; done: number; total: number }
  | { step: "installing" }
  | { step: "failed"; problem: ClientProblem };

export type ClientTweaks = {
  dialogFocus?: boolean;
};

/** How a screenshot reached the clipboard. */
export type ClipboardCopy = "image" | "path";

/** A cloud account (`GET /accounts`, `GET /accounts/:id`, and the answer of every change). */
export type CloudAccount = {
  id: string;
  /** The in-game name the account plays as. */
  name: string;
  server: CloudServer;
  /** A `value` of the service's version list, or `auto`. */
  version: string;
  /** `tr` or `en`. */
  lang: string;
  /** The machine that runs the account; never shown. */
  host: string | null;
  createdAt: number;
  expiresAt: number;
  expired: boolean;
  graceUntil: number;
  renewal: CloudRenewal;
  /** `run` or `stop`; every other value means `stop`. */
  desired: string;
  hold: CloudHold | null;
  live: CloudLiveState;
  everJoined: boolean;
  config: CloudConfigView;
  /** The revision a change carries back in its If-Match. */
  rev: number;
  serverChanges: CloudServerChanges;
  /** `plain` or `plus`. */
  tier?: string;
  plusUntil: number | null;
  /** The paid assistant's state; none unless `tier` is `plus`. */
  ai: PlusAi | null;
  /** What this account may use of the cloud features, carried whole. */
  features: unknown | null;
  moderation: CloudModeration | null;
};

/** How many cloud accounts the player has and may have. */
export type CloudAccountCount = {
  count: number;
  cap: number;
};

/** Why an address cannot be used. */
export type CloudAddressProblem = "empty" | "format" | "dot" | "private" | "port";

/** A value the cloud needs in another range, moved into it. */
export type CloudAdjusted = "interval" | "cooldown" | "version";

/** The anti-DIZ switch and the range of its delay. */
export type CloudAntiDiz = {
  /** Whether anti-DIZ runs. */
  enabled: boolean;
  /** The lower end of the delay between two anti-DIZ actions, in seconds. */
  delayMin: number;
  /** The upper end of that range. */
  delayMax: number;
};

export type CloudAutoError = {
  code?: string;
  reason?: string | null;
  field?: string | null;
};

/** Whether the player may buy a new account now, and if not, why. */
export type CloudCanBuy = {
  ok: boolean;
  reason: string | null;
  until: number | null;
};

/** What a click on a part does. */
export type CloudClick = {
  /** The action: `run_command`, `suggest_command`, `open_url` or `copy_to_clipboard`, kept as text. */
  a: string;
  /** The command, the address or the text. */
  v: string;
};

/** A command row: a line the account's client sends by itself. */
export type CloudCommandView = {
  id: string;
  enabled: boolean;
  /** `join`, `start`, `reconnect`, `interval` or `daily`, kept as text. */
  on: string;
  delay: number | null;
  every: CloudEvery | null;
  at: string[] | null;
  secret: boolean;
  text: string | null;
  preview: string | null;
  fp: string | null;
  paused: CloudModPaused | null;
};

/** An account's configuration as the service shows it; secret rows only as previews. */
export type CloudConfigView = {
  /** The version of the stored configuration, kept and handed on unchanged. */
  v: number;
  owner: string;
  antiDiz: CloudAntiDiz;
  commands: CloudCommandView[];
  rules: CloudRuleView[];
  inventory: CloudInventorySetting | null;
  movement: CloudMovementSetting | null;
  fishing: CloudFishingSetting | null;
  mining: CloudMiningSetting | null;
};

export type CloudConsoleFile = {
  fileName: string;
};

/** One masked console line. */
export type CloudConsoleLine = {
  /** The line's time, in Unix seconds. */
  at: number;
  /** The line as plain text. */
  text: string;
  /** The line's class: `n` normal, `e` an error of the client, `s` a line of a command row. */
  k: string;
  /** With console kinds: `chat`, `pm`, `sys`, `title`, `cli` or `err`, kept as text. */
  c: string | null;
  /** With console kinds: the other player of a chat or private line. */
  who: string | null;
  /** With console kinds: where the console may link the line. */
  goto: string | null;
  /** With console looks: the line's parts; a list of which one part does not read is left out. */
  st?: CloudSpan[] | null;
  /** With console looks: what the parts do; read as `st` is. */
  ev?: CloudLineEvent[] | null;
  /** A private line's direction: `in` or `out`, kept as text. */
  dir?: string | null;
};

export type CloudCopyResult = {
  id: string;
  account: CloudAccount | null;
  code: string | null;
};

export type CloudCopyRow = {
  /** The row's id. */
  row: string;
  /** "commands" or "rules". */
  place: string;
  /** The row's masked preview as the service shows it. */
  preview: string;
};

/** One secret settings row of a settings copy between cloud accounts. */
export type CloudCopySecret = {
  row: string;
  text: string | null;
  target: string;
};

export type CloudCopySource = {
  id: string;
  toType: CloudCopyRow[];
};

export type CloudDropped = {
  what: CloudDroppedKind;
  /** Rows or actions where the kind counts them, 1 for a setting. */
  count: number;
};

/** What the cloud does not do, and how many of it the account had. */
export type CloudDroppedKind = "walking" | "autoEat" | "rawActions" | "sounds" | "alerts" | "chatLog" | "resourcePacks" | "relog" | "tooMany" | "unusable" | "ownerOnly";

export type CloudEdit = {
  rev: number;
  name: string | null;
  server: CloudServer | null;
  version: string | null;
  lang: string | null;
  config: CloudEditConfig | null;
};

/** A command row: `on` is `join`, `start` or `reconnect` (with `delay`), `interval` (with `every`) or `daily` (with `at`). */
export type CloudEditCommand = {
  id: string;
  enabled: boolean;
  on: string;
  delay: number | null;
  every: CloudEvery | null;
  /** The times of day, each "HH:MM". */
  at: string[] | null;
  words: CloudRowText;
};

export type CloudEditConfig = {
  /** Empty, or the player's own in-game name; the rules marked `ownerOnly` listen to it. */
  owner: string;
  antiDiz: CloudAntiDiz;
  commands: CloudEditCommand[];
  rules: CloudEditRule[];
  /** The inventory view switch; none: never chosen. */
  inventory: boolean | null;
  /** The movement switch; none: nothing stored. */
  movement: boolean | null;
  fishing: CloudFishingSetting | null;
  mining: CloudMiningSetting | null;
};

/** An auto-reply rule: `from` is `any`, `player`, `private` or `server`. */
export type CloudEditRule = {
  id: string;
  enabled: boolean;
  pattern: string;
  regex: boolean;
  from: string;
  ownerOnly: boolean;
  cooldown: number;
  reply: CloudRowText;
};

/** The editor's look at one account. */
export type CloudEditView = {
  /** The account read now. */
  account: CloudAccount;
  /** The edit the settings sheet starts from. */
  config: CloudEditConfig;
  versions: CloudVersions;
  limits: CloudLimits;
};

/** A random interval, in whole seconds. */
export type CloudEvery = {
  /** The shortest interval. */
  min: number;
  /** The longest interval. */
  max: number;
};

/** The service's feature switches as the DIZ page reads them. */
export type CloudFeatures = {
  /** `off`, `view` or `full`. */
  inventory: string;
  consoleKinds: boolean;
  placeholders: boolean;
  /** The commands a reply with placeholders may start with, without `/`, in lower case. */
  placeholderCommands: string[];
  fishing: boolean;
  mining: boolean;
};

/** The account's own choices for auto fishing. */
export type CloudFishingSetting = {
  /** Whether auto fishing is on. */
  enabled?: boolean;
  /** How the rod is looked after. */
  rod?: CloudToolCare;
  /** What happens when the inventory is full. */
  full?: CloudWhenFull;
  /** A small turn between casts. */
  look?: boolean;
};

/** Why an account does not run although it is wanted; the variants in their order of precedence. */
export type CloudHold =
  | { kind: "suspended"; until: number | null; reason: string; case: string | null; category: string | null; auto?: boolean }
  | { kind: "restricted"; until: number | null }
  | { kind: "expired"; at: number }
  | { kind: "paused"; mode: string }
  | { kind: "no_host"; since: number }
  | { kind: "server_blocked"; reason: CloudLocalized | null }
  | { kind: "cause"; cause: string; at: number; row: string | null }
  | { kind: "other" };

/** What pointing at a part shows; the shapes are told apart by their keys. */
export type CloudHover =
  | { text: string; st?: CloudSpan[] | null }
  | { item: CloudInvItem }
  | { entity: CloudHoverEntity };

/** A hovered entity. */
export type CloudHoverEntity = {
  /** The name of the entity's type in both languages. */
  label?: CloudLocalized | null;
  /** The entity's own name, when it has one. */
  name?: string | null;
  /** The parts of `name` in the game's colours and flags. */
  st?: CloudSpan[] | null;
};

/** The idle movements while mining, once in a random time drawn within `every`. */
export type CloudIdleMoves = {
  /** A small turn of the head and back. */
  look?: boolean;
  /** A moment of sneaking. */
  sneak?: boolean;
  /** A jump. */
  jump?: boolean;
  /** One step back and again, only on a safe floor. */
  step?: boolean;
  /** The random interval in seconds; 20 <= min <= max <= 3600. */
  every?: CloudEvery;
};

export type CloudInvDurability = {
  /** Durability left. */
  left?: number;
  /** Full durability. */
  max?: number;
};

export type CloudInvEnchant = {
  /** The enchantment's identifier. */
  id?: string;
  /** Its level. */
  lvl?: number;
  /** The enchantment as the game writes it, name and level. */
  label?: CloudLocalized;
};

export type CloudInvError = {
  code?: string;
  reason?: string | null;
  field?: string | null;
  retryAfter?: number | null;
};

/** What a shulker box or bundle holds. */
export type CloudInvInside = {
  /** The items' total. */
  count?: number;
  /** The first nine stacks inside, in order. */
  top?: CloudInvInsideStack[];
  /** How many stacks it holds, as the game counts them. */
  stacks?: number | null;
};

export type CloudInvInsideStack = {
  /** Item identifier. */
  id?: string;
  /** Stack size. */
  count?: number;
  /** Display name in both languages. */
  label?: CloudLocalized;
  cmd?: number | null;
  model?: string | null;
};

/** One stack in the player inventory or in an open window. */
export type CloudInvItem = {
  /** Player inventory: 5-8 armour, 9-35 main, 36-44 hotbar, 45 off hand; an open window: 0 to its size less one. */
  slot?: number;
  /** The game's item identifier. */
  id?: string;
  /** Stack size. */
  count?: number;
  /** The item's display name in both languages. */
  label?: CloudLocalized;
  /** A custom name or a server's item name. */
  name?: string | null;
  /** The name's look in the game: spans over `name`, in order. */
  nameStyle?: CloudSpan[];
  /** The lore lines. */
  lore?: string[];
  /** One entry per lore line: that line's spans, or null. */
  loreStyle?: (CloudSpan[] | null)[];
  /** Durability of a damageable item. */
  durability?: CloudInvDurability | null;
  /** The item's custom model data, rounded down. */
  cmd?: number | null;
  /** The item model, when a server set one. */
  model?: string | null;
  /** A player head's skin: the hash of its texture. */
  skin?: string | null;
  /** The active enchantments, or an enchanted book's. */
  ench?: CloudInvEnchant[];
  /** Whether the item is enchanted. */
  enchanted?: boolean;
  /** What a shulker box or bundle holds. */
  inside?: CloudInvInside | null;
  /** A potion's type. */
  potion?: string | null;
  /** A dye's or a potion's own colour as the number 0xRRGGBB. */
  color?: number | null;
  /** Something of the item could not be shown. */
  partial?: boolean;
};

/** The account's own choice for the inventory view. */
export type CloudInventorySetting = {
  enabled: boolean;
};

/** Where a problem is and what it is. */
export type CloudIssue = {
  /** `general`, `commands` or `rules`. */
  place: string;
  /** The row within `commands` or `rules`; null under `general`. */
  index: number | null;
  /** What of it is wrong. */
  field: string;
  /** A key the page words. */
  problem: string;
  /** The number a refusal names where its words need it. */
  max?: number | null;
};

/** The numbers an account's settings are checked against. */
export type CloudLimits = {
  perPlayerCap?: number;
  serverChangesPerHour?: number;
  maxCommandRows?: number;
  maxRules?: number;
  minIntervalSec?: number;
  minRuleCooldownSec?: number;
  consoleLinesPerMinute?: number;
};

/** What one part does. */
export type CloudLineEvent = {
  click?: CloudClick | null;
  hover?: CloudHover | null;
};

/** What the machine says about the account now. */
export type CloudLiveState = {
  /** "unknown", "stopped", "queued", "connecting", "running" or "waiting", kept as text. */
  state: string;
  since: number | null;
  /** With "queued": why the account waits, kept as text. */
  reason: string | null;
  attempt: number | null;
  retryAt: number | null;
};

/** A text in Turkish and English. */
export type CloudLocalized = {
  tr: string;
  en: string;
};

export type CloudLogPage = {
  /** The lines, oldest first. */
  lines: CloudConsoleLine[];
  /** Passed back in the next request, it continues where this page ends. */
  next: string | null;
};

export type CloudLogRange = "hour" | "today" | "days3";

/** The account's own choices for auto mining. */
export type CloudMiningSetting = {
  /** Whether auto mining is on. */
  enabled?: boolean;
  /** Null: every block auto mining may dig; otherwise the player's subset, as namespaced block ids. */
  blocks?: string[] | null;
  /** How the pickaxe is looked after. */
  tool?: CloudToolCare;
  /** What happens when the inventory is full. */
  full?: CloudWhenFull;
  /** The idle movements while mining. */
  idle?: CloudIdleMoves;
};

/** Whether, and until when, the player may appeal the step in force. */
export type CloudModAppeal = {
  can: boolean;
  until: number | null;
  /** "none", "open", "upheld" or "overturned", kept as text. */
  state: string;
};

/** A row that a moderation case paused: it does not run until the player edits and saves it. */
export type CloudModPaused = {
  /** The case that paused the row. */
  case: string;
  /** That case's category. */
  category: string;
};

/** The moderation step in force on an account. */
export type CloudModeration = {
  case: string;
  /** "warn", "restrict_rows", "pause_ai" or "suspend", kept as text. */
  step: string;
  category: string;
  at: number;
  until: number | null;
  appeal: CloudModAppeal;
};

/** A desktop DIZ account in the cloud's form. */
export type CloudMovePlan = {
  name: string;
  server: CloudServer | null;
  serverProblem: CloudAddressProblem | null;
  version: string;
  config: CloudEditConfig;
  dropped: CloudDropped[];
  adjusted: CloudAdjusted[];
};

export type CloudMoveResult = {
  outcome: CloudSaveOutcome;
  stoppedHere: boolean;
  started: boolean;
};

export type CloudMovementError = {
  code?: string;
  reason?: string | null;
  field?: string | null;
  retryAfter?: number | null;
};

/** The account's own movement choice. */
export type CloudMovementSetting = {
  enabled: boolean;
};

export type CloudNotifyPrefs = {
  events?: Partial<{ [key in string]: boolean }>;
  quiet?: CloudQuietHours;
};

/** The DIZ page's look at the cloud service. */
export type CloudOverview = {
  available: boolean;
  /** "on", "paused" or "off". */
  mode: string;
  maintenance: CloudLocalized | null;
  monthPrice: string | null;
  soldOut: boolean;
  remaining: number | null;
  salesOpen: boolean;
  renewalWindowDays: number;
  limits: CloudLimits;
  session: CloudSession;
  accounts: CloudAccount[];
  count: CloudAccountCount | null;
  canBuy: CloudCanBuy | null;
  /** The service's clock when the accounts were read. */
  now: number;
  plus: PlusOffer | null;
  plusMe: MePlus | null;
  features: CloudFeatures | null;
  aiPatterns: boolean;
  desktopPatterns: boolean;
};

export type CloudPage = "start" | "buy" | "renew" | "account" | "accounts" | "plus" | "plusBuy" | "plusAccount" | "plusTopup" | "appeal";

/** The cloud DIZ page's answer: the overview and the desktop accounts' cloud twins. */
export type CloudPageView = {
  overview: CloudOverview;
  twins: CloudTwin[];
};

/** The words of a row: plain words as text, secret words only as the preview and the fingerprint of their seal. */
export type CloudPayloadView = {
  secret: boolean;
  text: string | null;
  preview: string | null;
  fp: string | null;
};

/** One plan's price. */
export type CloudPlanPrice = {
  /** `month` or `year`. */
  plan?: string;
  /** The price in Turkish lira as a decimal text. */
  priceTl?: string;
  days?: number;
};

/** The quiet hours, in Turkey time. */
export type CloudQuietHours = {
  enabled?: boolean;
  /** "HH:MM" Turkey time. */
  from?: string;
  /** "HH:MM" Turkey time. */
  to?: string;
};

/** Whether the account can be renewed now. */
export type CloudRenewal = {
  /** True while the account can be renewed. */
  open: boolean;
  /** When renewing becomes possible. */
  opensAt: number;
};

/** What "Dene" shows for a sample message. */
export type CloudReplyTry =
  | { kind: "matches"; reply: string }
  | { kind: "noMatch" }
  | { kind: "value" }
  | { kind: "pattern" };

/** How "Yanlışsa bildir" ended. */
export type CloudReportOutcome =
  | { kind: "sent" }
  | { kind: "notRefused" }
  | { kind: "limited" };

export type CloudRevealOutcome =
  | { kind: "shown"; text: string }
  | { kind: "retype" }
  | { kind: "offline" }
  | { kind: "limited"; retry_after: number | null };

/** A row's words in the editor. */
export type CloudRowText =
  | { kind: "plain"; text: string }
  | { kind: "secret"; text: string; kept?: boolean }
  | { kind: "sealed"; preview: string };

/** An auto-reply rule. */
export type CloudRuleView = {
  id: string;
  enabled: boolean;
  match: string;
  regex: boolean;
  /** `any`, `player`, `private` or `server`, kept as text. */
  from: string;
  ownerOnly: boolean;
  cooldown: number;
  reply: CloudPayloadView;
  paused: CloudModPaused | null;
};

export type CloudSaveOutcome =
  | { kind: "saved"; account: CloudAccount }
  | { kind: "invalid"; issues: CloudIssue[] }
  | { kind: "conflict"; account: CloudAccount };

export type CloudServer = {
  /** The server's host as the service stores it. */
  host: string;
  /** The port; 0 means that the client finds it. */
  port: number;
};

/** The account's budget of server changes. */
export type CloudServerChanges = {
  /** Server changes made in the current window. */
  used: number;
  /** Server changes the window allows. */
  limit: number;
  /** When the count starts again. */
  resetAt: number | null;
};

/** The friends sign-in state of the cloud DIZ page. */
export type CloudSession = "signedOut" | "signedIn" | "failed";

/** One part of a line in the game's colours and flags, written as a JSON array. */
export type CloudSpan =
  | [number, string]
  | [number, string, number];

/** Whether new accounts are sold out, and how many are left when few are. */
export type CloudStock = {
  soldOut?: boolean;
  remaining?: number | null;
};

/** The care of a rod or a pickaxe: it is put away once only `keep` durability is left. */
export type CloudToolCare = {
  /** When the tool reaches `keep`, take another one from the inventory (hotbar first) instead of waiting. */
  switch?: boolean;
  /** The durability left at which the tool is put away; 1 to 100. */
  keep?: number;
};

/** A desktop DIZ account and the cloud account that has its name on its server. */
export type CloudTwin = {
  desktopId: string;
  cloudId: string;
};

export type CloudVersionOption = {
  value: string;
  label: string;
};

/** What the machines' clients can connect with. */
export type CloudVersions = {
  versions: CloudVersionOption[];
  recommended: string;
};

/** What happens when the inventory has no room for what comes next. */
export type CloudWhenFull = {
  /** "wait", "keep" or "command". */
  do?: string;
  /** Only with "command": plain words, never a secret. */
  command?: string | null;
  /** A moderation case paused the command; meanwhile the machine waits. */
  paused?: CloudModPaused | null;
};

/** What a check found, stable for support (the summary writes it as `SERVER-UNREACHABLE`). */
export type Code = "internetOk" | "internetSlow" | "internetOffline" | "internetLocal" | "internetSignIn" | "internetNoDns" | "internetInsecure" | "internetDown" | "serverOk" | "serverSlow" | "serverDown" | "serverNotFound" | "serverUnreachable" | "serverNeedsInternet" | "contentOk" | "contentUnreachable" | "contentMissing" | "contentNeedsInternet" | "friendsOk" | "friendsDown" | "friendsUnreachable" | "friendsNeedsInternet" | "microsoftOk" | "microsoftDown" | "microsoftUnreachable" | "microsoftNeedsInternet" | "discordOk" | "discordUnreachable" | "discordNeedsInternet" | "clockWrong" | "diskOk" | "diskLow" | "diskFull" | "diskUnknown" | "javaReady" | "javaDownloads" | "javaCustomOk" | "javaX86" | "javaMissing" | "javaBroken" | "javaTooOld" | "javaTooNew" | "javaUnknown" | "memoryTooHigh" | "memoryHigh" | "modsOk" | "modsWarning" | "modsBlocking" | "modsUnknown" | "crashNone" | "crashResolved" | "crashRecent" | "checkFailed";

export type CommunityLink = {
  platform: CommunityPlatform;
  url: string;
};

export type CommunityPlatform = "wiki" | "discord" | "forum" | "instagram" | "tiktok" | "youtube" | "x" | "twitch" | "kick";

export type ConnectOutcome =
  | { status: "done" }
  | { status: "unavailable"; reason: string };

/** The presence connection as the player should understand it. */
export type Connection = "idle" | "connecting" | "online" | "reconnecting" | "unavailable" | "replaced";

/** One line of `diz_console`'s answer. */
export type ConsoleLineView = {
  /** When the line arrived, as an instant. */
  time: string;
  /** The line's text, already masked at its source. */
  text: string;
  /** "normal" or "script". */
  kind: string;
  /** The player whose chat line it is, as the client named them. */
  who: string | null;
  /** The line in the game's colours. */
  st: CloudSpan[] | null;
  /** The events that the parts of `st` point to. */
  ev: CloudLineEvent[] | null;
};

export type ContentAddView = {
  added: string[];
  /** Files that were not added (wrong type or a file with that name exists). */
  skipped: string[];
};

export type ContentEntryView = AddonEntry & {
  /** Installed by the official pack: it is updated with the pack, not from the content page. */
  fromPack: boolean;
  /** Local path of the cached project icon. */
  iconPath: string | null;
  /** Installed by a ready-made set: it is updated with the set, not from the content page. */
  modSet: SetBadgeView | null;
};

export type ContentScanView = {
  entries: ContentEntryView[];
  /** Modrinth was not reachable; the entries only carry what was known locally. */
  offline: boolean;
};

export type ContentSearchRequest = {
  projectType: ModrinthProjectType;
  query: string;
  sort: ModrinthSortIndex;
  category: string | null;
  offset: number;
  /** 1–50. */
  limit: number;
  /** Show only what runs on this instance (its game version, and its loader for mods). */
  instanceId: string | null;
};

export type ContentStatusView = {
  offline: boolean;
};

export type ConversationView = {
  id: string;
  peer: string | null;
  crew: string | null;
  title: string | null;
  last: LastMessageView | null;
  unread: number;
  writable: boolean;
  failed: boolean;
  peerRead: number | null;
};

export type CrashKind = "memoryReserve" | "outOfMemory" | "invalidJvmArgument" | "javaTooOld" | "javaTooNew" | "graphicsDriver" | "incompatibleMods" | "missingDependency" | "duplicateMods" | "modError" | "corruptedFiles" | "accessDenied" | "noOutput" | "notResponding" | "otherProgram" | "modCrash" | "unknown";

/** A mod the crash points at, for the UI. */
export type CrashSuspectView = {
  name: string;
  reason: SuspectReason;
  /** The other mod involved, by name. */
  related: string | null;
  /** Strong evidence (weak: only seen in the stack trace). */
  strong: boolean;
};

export type CrashView = {
  title: string;
  hint: string;
  actions: string[];
  mods: string[];
  logFile: string | null;
  crashReport: string | null;
  kind: CrashKind;
  instanceId: string;
  /** Mods the crash points at, strongest evidence first. */
  suspects: CrashSuspectView[];
  /** "Onar" has something to do. */
  repairable: boolean;
  /** The first strongly suspected mod that can be turned off ("Bu modu kapat"). */
  turnOff: TurnOffView | null;
  /** "Yeniden yükle" makes sense (a mod crash in a set with mods). */
  reinstall: boolean;
  /** Memory crashes: the maximum memory to retry with. */
  memory: MemoryAdviceView | null;
  /**
   * The JVM did not start because of the instance's own JVM arguments, and it has some:
   * "Argümanları sıfırla ve tekrar dene" (`instance_set_jvm_args`).
   */
  resetJvmArgs: boolean;
};

export type CreatedInstance = {
  id: string;
  name: string;
};

/** The card of a worn crew tag. */
export type CrewBadgeView = {
  crew: string;
  tag: string;
  color: string;
  /** One of "cut", "shield", "banner" or "hex". */
  frame: string;
  emblem: string;
  name: string;
  /** The crew's motto; empty when it has none. */
  motto: string;
  createdOn: string;
  members: number;
  maxMembers: number | null;
  /** The crew takes join requests from its tag's card now. */
  requests: boolean;
};

/** An open crew call. */
export type CrewCallView = {
  id: string;
  from: string;
  mine: boolean;
  name: string | null;
  avatar: string | null;
  avatarUrl: string | null;
  marks: string[];
  /** "join" or "ready". */
  kind: string;
  server: Game | null;
  crews: string[];
  startedAt: number;
  endsAt: number;
  answers: CallAnswerView[];
  myAnswer: CallAnswer | null;
};

/** Someone came into one of the player's crews while this launcher was connected. */
export type CrewJoinView = {
  crew: string;
  id: string;
  name: string;
  mine: boolean;
  at: number;
  /** Until when "Selam ver" may be pressed. */
  greetUntil: number | null;
};

export type CrewMuteEdit = {
  /** true: "Sessize al"; false: "Sesi aç". */
  muted: boolean;
  /** Unix seconds at which the mute ends by itself; only with `muted` true. */
  muteUntil?: number | null;
};

export type CrewNotificationsView = {
  /** Crew call notifications are on. */
  calls: boolean;
  /** Every crew notification is silent. */
  muted: boolean;
  /** When a timed mute ends, Unix seconds; null for a mute without end. */
  muteUntil: number | null;
};

/** One crew chat's pinned messages. */
export type CrewPinsView = {
  conv: string;
  pins: PinView[];
};

export type CurseForgeModLink = {
  name: string;
  url: string;
};

export type DataOverview = {
  /** The data folder. */
  root: string;
  cacheBytes: number;
  logsBytes: number;
  /** Free space on the data folder's disk. */
  freeBytes: number | null;
  /** "Taşı" is possible (the folder is not pinned by the launch environment). */
  movable: boolean;
  /**
   * A moved data folder that was not found at start (an unplugged disk): the default folder
   *  is used until it is back.
   */
  unreachable: string | null;
};

export type DatapackView = {
  fileName: string;
  name: string;
  description: string | null;
  sizeBytes: number;
  folder: boolean;
  icon: string | null;
};

/**
 * Where a `zorvanta://` link (or a tray action) sends the user. Emitted to the UI as the
 * `deep-link` event.
 */
export type DeepLink =
  | { kind: "home" }
  | { kind: "play" }
  | { kind: "playInstance"; id: string }
  | { kind: "news"; id: string }
  | { kind: "instance"; id: string }
  | { kind: "diz" }
  | { kind: "friend"; code: string }
  | { kind: "crew"; link: string };

/** Where an item's copies went. */
export type Destination = {
  instanceId: string;
  instanceName: string;
  count: number;
};

/** A requirement. */
export type DiscoverCheck = {
  /** What it takes. */
  need: number;
  /** What the crew has. */
  have: number;
};

/** The requirements the page shows before the leader asks. */
export type DiscoverChecks = {
  members: DiscoverCheck;
  crewDays: DiscoverCheck;
  leaderDays: DiscoverCheck;
  /** The crew is not a secret crew. */
  visible: boolean;
};

/** One crew on a discovery card. */
export type DiscoverCrew = {
  id: string;
  name: string;
  tag: string;
  emblem: string;
  color: string;
  frame: string;
  motto?: string;
  text: string;
  /** Names from the discovery tags (unknown ones dropped). */
  tags: string[];
  join: JoinMode;
  members: number;
  maxMembers: number | null;
  /** At least 3 members (all members of a smaller crew) were on in the last 7 days. */
  active: boolean;
};

/** What joining from a discovery card led to. */
export type DiscoverJoin = "joined" | "requested" | "gone";

/** The discovery listing, crews in the day's order. */
export type DiscoverListing = {
  ver: number;
  /** When the wave built it; 0 before the first wave. */
  at?: number;
  /** The next wave. */
  next: number;
  crews: DiscoverCrew[];
};

export type DiscoverPage = {
  listing: DiscoverListing;
  /** The listing's ETag to ask again with. */
  etag: string | null;
};

/** Where a crew stands in discovery, as its leader sees it. */
export type DiscoverState = "off" | "waiting" | "listed" | "refused" | "closed" | "held";

/** The leader's "Keşif" block. */
export type DiscoverStatus = {
  state: DiscoverState;
  /** The text in discovery now. */
  listed: DiscoverText | null;
  /** The latest text the leader sent. */
  draft: DiscoverText | null;
  /** A change of a listed crew waits for the wave. */
  changeWaits?: boolean;
  /** The next wave. */
  waveAt: number;
  /** After a refusal: when the leader may ask again. */
  retryAt: number | null;
  checks: DiscoverChecks;
  /** Changes left this week. */
  editsLeft: number;
  /** When the count of changes starts again. */
  editsReset: number;
};

/** A text and its tags. */
export type DiscoverText = {
  text: string;
  tags: string[];
};

export type DizAccountView = {
  id: string;
  nickname: string;
  server: string;
  autoStart: boolean;
  mcVersion: string;
  mcVersionRecommended: boolean;
  state: SessionState;
  stats: SessionStats;
  running: boolean;
  settingsChanged: boolean;
  showDate: boolean;
  client: ClientStep | null;
};

export type DizDialogOutcome = {
  ok: boolean;
  why: string;
};

export type DizDialogView = {
  rev: number;
  dialog: string;
  wait: boolean;
  at: string;
};

/** The DIZ preferences that hold for every account. */
export type DizSettings = {
  /** Show the login script's lines in the console; lines with passwords stay hidden either way. */
  showScriptCommands?: boolean;
};

/** Outcome of saving the settings sheet. Incomplete settings are an expected outcome, not an error. */
export type DizSettingsSaveResult =
  | { status: "saved"; settings: SettingsPage; reconnectNeeded: boolean }
  | { status: "invalid"; issues: ValidationIssue[] };

/** Everything the settings sheet of one account needs. */
export type DizSettingsView = {
  /** The account's settings; login commands that carry a password are listed by name only, the password stays in the keyring. */
  settings: SettingsPage;
  /** The game versions the DIZ client can join, in picker order: "auto" first, then newest first. */
  versions: VersionOption[];
  /** The version the account stored when the catalogue does not know it; the settings then carry the recommended version. */
  unknownVersion: string | null;
  /** False when the desktop keyring is unavailable: login commands then last only until the launcher closes. */
  keychainAvailable: boolean;
  /** The command words whose arguments are passwords, in lower case. */
  sensitiveCommands: string[];
};

/** What happened to the files of a drop. */
export type DropResultView = {
  /** Copied into the instance. */
  added: DroppedFileView[];
  /** A file of the same name is already there; nothing was replaced. */
  existing: DroppedFileView[];
  /** Not a mod, resource pack, shader pack or modpack. */
  unknown: DroppedFileView[];
  /** Mods dropped onto an instance without a mod loader (not copied). */
  needsLoader: DroppedFileView[];
  /** Mods not copied because the instance's mods were being changed (version switch, update). */
  busy: DroppedFileView[];
  /** Modpacks: the UI opens the import flow with them. */
  modpacks: DroppedFileView[];
  /** Copies that failed (disk full, file locked); details in the log. */
  failed: DroppedFileView[];
};

/** One dropped file and what it is. */
export type DroppedFileView = {
  /** The file's path, invalid UTF-8 replaced. */
  path: string;
  /** Its file name; empty when the path has none. */
  name: string;
  /** What the file is. */
  kind: DroppedKind;
};

/** What a dropped file turned out to be. */
export type DroppedKind = "mod" | "resourcePack" | "shaderPack" | "modpack" | "unknown";

/** The pack no longer offers the instance's Minecraft version. */
export type DroppedVersionView = {
  minecraft: string;
  /** The family's recommended Minecraft version. */
  recommended: string | null;
};

/** A command of the launcher to the voice page. */
export type EngineCommand =
  | { t: "configure"; settings: EngineSettings }
  | { t: "join" }
  | { t: "answer"; sdp: string }
  | { t: "offer"; sdp: string; mids: Partial<{ [key in string]: string }> }
  | { t: "talk"; open: boolean; tail: boolean }
  | { t: "deaf"; on: boolean }
  | { t: "people"; people: EnginePerson[] }
  | { t: "ice"; ice: EngineIce }
  | { t: "sound"; sound: EngineSound }
  | { t: "stats" }
  | { t: "setup"; on: boolean }
  | { t: "selfTest"; on: boolean }
  | { t: "meters"; me: boolean; people: boolean }
  | { t: "leave" };

/** TURN credentials for the peer connection (only after ICE failed; never logged). */
export type EngineIce = {
  urls: string[];
  username: string;
  credential: string;
};

/** One person as the page plays them. */
export type EnginePerson = {
  id: string;
  volume: number;
  silent: boolean;
};

/** How the page processes and sends the microphone, and plays people. */
export type EngineSettings = {
  inputDevice: string | null;
  outputDevice: string | null;
  noiseSuppression: boolean;
  echoCancellation: boolean;
  autoGain: boolean;
  sensitivity: number | null;
  micVolume: number;
  pushToTalk: boolean;
  kbps: number;
  sounds: boolean;
  outputVolume: number;
};

/** A short sound the page plays in its own output (the ring itself is the launcher's). */
export type EngineSound = "join" | "leave" | "micOff" | "micOn" | "deafOn" | "deafOff" | "connected" | "ended" | "lost" | "waiting" | "stop" | "shareStart" | "shareStop" | "streamStart" | "streamEnd";

export type EventView = {
  id: string;
  title: string;
  startsAt: string;
  endsAt: string;
  openEnded: boolean;
  url: string | null;
  newsId: string | null;
  priority: number;
  join: boolean;
  fromFeed: boolean;
};

/** Numbers and names a row's words use. Never personal data. */
export type Facts = {
  latencyMs: number | null;
  players: number | null;
  freeBytes: number | null;
  /** A Java major version (the one there is). */
  major: number | null;
  /** The Java the game needs (the lowest, or the highest for a Java that is too new). */
  need: number | null;
  /** Mod issues, or mods. */
  count: number | null;
  /** How far the clock is off (positive: ahead). */
  minutes: number | null;
  /** When the last crash happened. */
  at: string | null;
  crash: CrashKind | null;
  /** The mod a crash points at (its display name). */
  name: string | null;
};

/** Why a session stopped or is reconnecting. */
export type FailureReason =
  | { kind: "kicked"; message: string | null }
  | { kind: "loginRejected"; message: string | null }
  | { kind: "connectionLost"; message: string | null }
  | { kind: "loggedOut"; message: string | null }
  | { kind: "disconnected"; message: string | null }
  | { kind: "unsupportedVersion"; message: string | null }
  | { kind: "failed"; message: string | null }
  | { kind: "unexpectedExit"; code: number | null }
  | { kind: "launchFailed"; message: string }
  | { kind: "clientMissing" }
  | { kind: "secretsUnavailable" }
  | { kind: "refused"; cause: KickCause; message: string | null };

/**
 * One published member of the official pack family (PACK-OFFER): what the launcher can suggest
 * when the player picks its Minecraft version.
 */
export type FamilyMemberView = {
  packId: string;
  name: string;
  version: string;
  minecraft: string;
  /** The member new installs get. */
  default: boolean;
};

/** What Settings → Genel "Hızlı kaynak paketi yükleme" shows for the install Play opens. */
export type FastPacksView = {
  /** The signed config's `features.fastPacks`: the switch shows. */
  shown: boolean;
  /** The install follows the official pack (the switch works there only). */
  official: boolean;
  /**
   * Its pack lists quick-pack for the install's Minecraft version; true while that cannot be
   * read (offline without a cache), so no line claims what is not known.
   */
  available: boolean;
};

/** What one check found. */
export type Finding = {
  check: Check;
  level: Level;
  code: Code;
  fix: Fix | null;
  facts: Facts;
};

/** The one-tap fix a row offers. */
export type Fix = "makeSpace" | "installJava" | "instanceSettings" | "repair" | "showMods" | "crashDetails" | "memoryAuto" | "clockSettings" | "statusPage";

/** What the button of an issue says. */
export type FixLabel = "fix" | "disable" | "disableNamed" | "disableOld" | "enable";

/** The fix an issue's button offers. */
export type FixOfferView = {
  /** What the button says. */
  label: FixLabel;
  /** The mod the button acts on; set only for "disableNamed". */
  name: string | null;
  /** How many files the button changes (for a key clash, the number of clashes). */
  count: number;
};

export type FriendGroup = {
  id: string;
  name: string;
};

/** The player's friend categories, in their order. */
export type FriendGroupsView = {
  version: number;
  groups: FriendGroup[];
  members: GroupMember[];
};

/** A friend's status note. */
export type FriendNoteView = {
  id: string;
  note: StatusNote;
};

/** One friend's card in the friend list. */
export type FriendView = {
  id: string;
  name: string;
  username: string;
  avatar: string;
  avatarUrl: string | null;
  /** The date of the friendship, `YYYY-MM-DD`; empty while not known yet. */
  since: string;
  lastSeen: LastSeen | null;
  state: PresenceState;
  dnd: boolean;
  game: Game | null;
  discordUrl: string;
  discordId: string | null;
  badge: CrewBadgeView | null;
  marks: string[];
  voice: PresenceVoice | null;
  live: boolean;
  playingSince: number | null;
};

export type Game = {
  /** `zorvanta`, `other` or `singleplayer`. */
  where: string;
  /** The other server's address, when the friend shares it. */
  host?: string;
  /** The Minecraft version the friend plays, when known. */
  ver?: string;
};

/** The launcher account a game was started with. */
export type GameAccount = {
  id: string;
  name: string;
};

/** One log of an instance: a session the launcher captured, or one of the game's own files. */
export type GameLogSessionView = {
  fileName: string;
  source: LogSource;
  /** When the session started (ISO 8601); for the game's dated archives, the day's start. */
  startedAt: string | null;
  /** Last write to the log (the end of a finished session). */
  updatedAt: string | null;
  sizeBytes: number;
  /** The running game is writing this log right now (captured sessions only). */
  live: boolean;
};

/** A session log, parsed and with secrets masked. */
export type GameLogView = {
  lines: LogLine[];
  /** Only the end of a very large log was read. */
  truncated: boolean;
  sizeBytes: number;
};

/** A preset of the game's graphics options that the launcher can write into `options.txt`. */
export type GraphicsPreset = "smooth" | "balanced" | "quality";

/** What an instance's `options.txt` holds with respect to the presets. */
export type GraphicsState =
  | { kind: "preset"; preset: GraphicsPreset }
  | { kind: "custom" }
  | { kind: "firstLaunch"; preset: GraphicsPreset }
  | { kind: "unsupported" };

export type GraphicsSwitch = {
  /** The instance's graphics now. */
  state: GraphicsState;
  /** The copy of `options.txt` from before, for the undo; null when there was none to keep. */
  backup: string | null;
};

export type GroupMember = {
  friend: string;
  group: string;
};

export type HeroView = {
  imagePath: string | null;
  videoPath: string | null;
  title: string;
  subtitle: string;
  newsId: string | null;
  ctaLabel: string | null;
  ctaUrl: string | null;
  /** "embers", "sparks", "snow", "none" or "unknown". */
  particles: string;
};

export type HomeView = {
  hero: HeroView;
  season: SeasonView;
  banners: BannerView[];
  events: EventView[];
  news: NewsView[];
  minecraft: MinecraftNewsView[];
  maintenance: MaintenanceView | null;
  status: StatusView | null;
  packNotes: PackNotesView | null;
  patchNotesId: string | null;
  links: LinksView;
  socNext: boolean;
  packEdit: boolean;
  serverAccounts: boolean;
  iasSync: boolean;
  offline: boolean;
  fromCache: boolean;
};

/** Whether an instance's worlds offer "Arkadaşlarınla oyna". */
export type HostPlace = {
  shown: boolean;
  /** The game runs this instance with this world (its folder) open and the overlay connected. */
  playing?: string;
};

/**
 * The player's own world session (`HostSession` in the interface): the common fields and its
 * phase, written flat with `phase` naming the variant.
 */
export type HostSessionView =
  | { phase: "opening"; instanceId: string; folder: string; worldName: string; guests: WorldGuest[]; max: number; step: WorldOpeningStep; percent?: number | null }
  | { phase: "open"; instanceId: string; folder: string; worldName: string; guests: WorldGuest[]; max: number; mode: WorldGameMode; commands: boolean }
  | { phase: "failed"; instanceId: string; folder: string; worldName: string; guests: WorldGuest[]; max: number; reason: WorldOpenFailure };

/** Everything the page shows; sent whole on every change. */
export type HostView = {
  /** Grows with every view. */
  seq: number;
  /** Signed content, service and sign-in all allow it: false shows nothing. */
  enabled: boolean;
  /** Guest limit of a new session (Dezive, 1–7). */
  maxGuests: number;
  session: HostSessionView | null;
  /** Newest first. */
  invites: WorldInviteView[];
};

/** One way into the account. */
export type Identity = {
  provider: Provider;
  linkedOn: string;
  isNew: boolean;
  hint: string | null;
};

export type IdentityChangeView = {
  provider: Provider;
  /** True for a removal, whose proof is another linked way. */
  unlink: boolean;
  /** The page the browser shows, offered again by "Tarayıcıyı yeniden aç". */
  url: string;
};

/** Why a link or a removal of a way into the account did not go through. */
export type IdentityFailure = "providerOff" | "exists" | "notFound" | "last" | "taken" | "proofFailed" | "unavailable" | "expired" | "tooMany" | "offline" | "failed";

export type IdentityStep =
  | { kind: "browser"; url: string }
  | { kind: "done" }
  | { kind: "refused"; reason: IdentityFailure };

/** What kind of file is being imported into a game directory. */
export type ImportKind = "mod" | "resourcePack" | "shaderPack";

/** A version, profile or instance of another launcher that can become an instance here. */
export type ImportProfile = {
  /** Stable within its source (`version:<id>`, `profile:<key>`, `instance:<folder>`). */
  id: string;
  name: string;
  minecraft: string | null;
  loader: LoaderKind;
  loaderVersion: string | null;
  /** Set when it cannot come over; the row says why. */
  unsupported: Unsupported | null;
  /** OptiFine was part of it: the instance is made without it (Sodium and Iris do its work). */
  withoutOptifine: boolean;
  ownFolder: boolean;
  /** Mod files in its mods folder, before they are checked. */
  modFiles: number;
  hasOptions: boolean;
  lastUsedMs: number | null;
  /** An earlier import made it into this instance, which still exists. */
  importedAs: string | null;
};

export type ImportProgress = {
  stage: ImportStage;
  doneBytes: number;
  totalBytes: number;
  doneItems: number;
  totalItems: number;
  current: string | null;
};

export type ImportReport = {
  outcomes: ItemOutcome[];
  cancelled: boolean;
  created: CreatedInstance[];
  officialId: string | null;
  settings: SettingsChange | null;
};

export type ImportRequest = {
  sources: SourceRequest[];
};

export type ImportScanView = {
  sources: ImportSource[];
  freeBytes: number | null;
  reserveBytes: number;
  zorvantaSettingsFrom: SettingsOrigin | null;
  zorvantaRemoved: boolean;
};

/** A kind of shared data. */
export type ImportShared = "options" | "servers" | "worlds" | "resourcePacks" | "shaderPacks" | "screenshots";

/** One launcher's data on this computer. */
export type ImportSource = {
  /** Stable between a scan and the import (`minecraft`, `curseforge`, ...). */
  id: string;
  kind: SourceKind;
  /** Its folder (logs and support; the UI does not show paths). */
  path: string;
  shared: SharedData | null;
  /** Most recently used first. */
  profiles: ImportProfile[];
  offlineName: string | null;
  lastUsedMs: number | null;
};

export type ImportStage = "preparing" | "copying" | "finishing";

export type InstanceDetailView = InstanceView & {
  settings: InstanceSettingsView;
  mods: ModView[];
  resourcePacks: PackView[];
  shaderPacks: PackView[];
  worlds: WorldView[];
  screenshots: ScreenshotView[];
  servers: ServerView[];
  systemMemoryMb: number;
  /** The maximum memory "Otomatik" gives this instance now. */
  autoMemoryMb: number;
};

export type InstanceDiskUsageView = {
  bytes: number;
  files: number;
};

/** The kind of instance, for the summary (never its name). */
export type InstanceKind = "official" | "custom";

/** A set an instance has. */
export type InstanceSetView = {
  id: string;
  name: string;
  nameEn: string | null;
  summary: string | null;
  summaryEn: string | null;
  purpose: SetPurpose;
  /** Installed for the instance's Minecraft version. */
  installed: boolean;
  /** The catalog has a variant for this instance (needed to install or update it). */
  available: boolean;
  /** The team changed the set's files since it was installed ("Güncelleme var"). */
  updateAvailable: boolean;
  /** The catalog no longer has the set: it keeps working and can be removed. */
  retired: boolean;
  /** The set's items under the current choices, like the mod center's. */
  items: ModCenterItemView[];
  /** Items the instance already has from elsewhere (the official pack, own mods). */
  present: SetItemPreview[];
  /** Applying now would change files (a file is missing, something it needed went away). */
  pending: boolean;
  issues: ModIssueView[];
  /** Bytes of the files the set installed here. */
  sizeBytes: number;
};

export type InstanceSetsView = {
  instanceId: string;
  mcVersion: string;
  loader: LoaderKind;
  sets: InstanceSetView[];
  gameRunning: boolean;
  unavailable: boolean;
};

export type InstanceSettingsView = {
  javaMode: string;
  javaPath: string | null;
  minMemoryMb: number;
  maxMemoryMb: number;
  memoryAuto: boolean;
  jvmArgs: string;
  width: number;
  height: number;
  fullscreen: boolean;
  preLaunch: string;
  postExit: string;
  wrapper: string;
  notes: string;
};

export type InstanceView = {
  id: string;
  name: string;
  icon: string;
  mcVersion: string;
  loader: LoaderKind;
  loaderVersion: string | null;
  managed: boolean;
  lastPlayedAt: string | null;
  playTimeSecs: number;
  /** One of "ready", "needsInstall", "needsUpdate". */
  state: string;
  autoJoin: string | null;
  /** `None`: no group */
  group: string | null;
  createdAt: string;
};

export type InviteResult = "delivered" | "queued";

/** A "Birlikte oyna" invite the player received. */
export type InviteView = {
  id: string;
  from: string;
  name: string | null;
  avatar: string | null;
  avatarUrl: string | null;
  marks: string[];
  at: number;
  server: Game | null;
  quiet: boolean;
};

export type IssueKind = "corrupt" | "unreadable" | "providedByLoader" | "duplicate" | "missingDependency" | "dependencyVersion" | "incompatibleMinecraft" | "incompatibleLoader" | "javaVersion" | "wrongLoader" | "breaks" | "conflicts" | "brokenMetadata" | "noMetadata" | "keyClash";

export type ItemArtLocalFile = {
  /** The picture's path as the document writes it. */
  path: string;
  /** The local file's absolute path. */
  local: string;
};

export type ItemArtOverlayFiles = {
  doc: string;
  files: ItemArtLocalFile[];
};

export type ItemAtlasFiles = {
  minecraft: string;
  image: string;
  large: string | null;
  index: string;
};

export type ItemOutcome = {
  sourceId: string;
  /** The launcher it came from (the summary names it). */
  sourceKind: SourceKind;
  item: ItemRef;
  /** The profile's or instance's name; empty for shared data. */
  label: string;
  status: OutcomeStatus;
  /** Things that came over (worlds, packs, screenshots, servers added, mods). */
  copied: number;
  /** Things that stayed behind. */
  left: number;
  reason: OutcomeReason | null;
  /** The instances the copies went into. */
  destinations: Destination[];
  detail: string | null;
};

/** One item of a request. */
export type ItemRef =
  | { type: "shared"; kind: ImportShared }
  | { type: "profile"; id: string };

/** What the check of a picked Java found: what a launch with it would ask about. */
export type JavaCheckView = {
  /** The executable that was checked (a picked folder's `java`). */
  path: string;
  /** Gone or not working; null when it runs. */
  problem: JavaProblem | null;
  /** Too old or too new for the instance's game or its mods; null when it suits or the game's need is unknown. */
  fit: JavaFit | null;
  /** The lowest Java the game needs, the highest when too new; null when unknown. */
  need: number | null;
  /** The Java's major version when it runs. */
  have: number | null;
  version: string | null;
  vendor: string | null;
};

/** The answer to the Java question, for the next launch. */
export type JavaChoice = "install" | "tryAnyway";

/** Why a Java does not suit an instance's game. */
export type JavaFit = "tooOld" | "tooNew";

/** Settings → Java. */
export type JavaOverviewView = {
  /** The launcher's runtimes, then the Javas found on the computer, then custom paths that are neither. */
  javas: JavaRuntimeView[];
};

export type JavaProblem = "missing" | "broken";

export type JavaPromptProblem = "tooOld" | "tooNew" | "missing" | "broken";

export type JavaPromptView = {
  instanceId: string;
  instanceName: string;
  problem: JavaPromptProblem;
  have: number | null;
  need: number;
  forMods: boolean;
  fixable: boolean;
  automatic: boolean;
};

export type JavaRuntimeKind = "managed" | "system" | "custom";

/** One Java of Settings → Java. */
export type JavaRuntimeView = {
  /** What `java_open_folder` takes. */
  id: string;
  kind: JavaRuntimeKind;
  /** The executable. */
  path: string;
  version: string | null;
  vendor: string | null;
  major: number | null;
  arch: string | null;
  /** A launcher runtime's component. */
  component: string | null;
  /** A launcher runtime's platform key. */
  platform: string | null;
  /** The version of a downloaded update that waits for the games to end. */
  staged: string | null;
  /** Custom paths: gone or not working. */
  problem: JavaProblem | null;
  /** The instances that use it. */
  users: JavaUserView[];
};

/** An instance that uses a Java. */
export type JavaUserView = {
  instanceId: string;
  instanceName: string;
  /** Custom paths only: too old or too new for the instance's game. */
  fit: JavaFit | null;
};

export type JobProgressView = {
  stage: string;
  percent: number | null;
  doneFiles: number;
  totalFiles: number;
  bytesPerSec: number;
};

export type JoinMode = "open" | "approval";

/** Someone who asked to join one of the player's crews. */
export type JoinRequestView = {
  id: string;
  name: string;
  username: string;
  avatar: string;
  avatarUrl: string | null;
  marks: string[];
  discordId: string | null;
  sentAt: number;
  via: string | null;
  viaName: string | null;
};

export type JoinResult = "joined" | "requested";

export type KeptChangeView = {
  item: PackChangeView;
  reason: KeptReason;
};

export type KeptReason = "changed" | "removed" | "disabled" | "theirs";

/** One key binding a key fix changes: a clash of the official pack's mods in `options.txt`, or an unbound push to talk that gets its key along with them. */
export type KeyChangeView = {
  /** The key mapping, for example "key.wi_zoom.zoom"; the page names its action. */
  name: string;
  /** The mod the mapping belongs to. */
  modName: string;
  /** What it does, in English, for mappings the page has no words for. */
  action: string;
  /** The mapping it shares the key with, for example "key.voice_chat"; null for a binding that only gets a key (push to talk). */
  partner: string | null;
  /** The key it has now, for example "key.keyboard.v"; "key.keyboard.unknown" for a binding that only gets a key. */
  key: string;
  /** The key it gets, for example "key.keyboard.c"; null leaves it without a key. */
  to: string | null;
};

/** What "Düzelt" did to the key clash. */
export type KeyFixView = {
  /** The backup of `options.txt` from which "Geri al" puts the keys back (`mods_undo_keys`); null when nothing clashed any more. */
  backup: string | null;
  /** The bindings it changed: first the clashes it ended, then an unbound push to talk it gave a key. */
  changes: KeyChangeView[];
};

/** Why the server keeps turning an account away, as read from its kick message. */
export type KickCause = "banned" | "notWhitelisted" | "wrongPassword" | "premiumOnly" | "loggedInElsewhere" | "alreadyConnected" | "loginTimeout";

/** A language of the launcher's own texts. */
export type Lang = "tr" | "en";

export type LastMessageView = {
  from: string;
  mine: boolean;
  text: string;
  /** Unix milliseconds on this computer's clock. */
  at: number;
  deletedBy: string | null;
  sticker: string | null;
};

export type LastSeen = "today" | "yesterday" | "week" | "long";

export type LaunchEventView =
  | { type: "progress" } & ProgressView
  | { type: "offline" }
  | { type: "launching" }
  | { type: "started"; pid: number | null; game: number; firstStart: boolean; account: GameAccount | null }
  | { type: "windowShown" }
  | { type: "exited"; code: number | null; runtimeSecs: number }
  | { type: "crashed" } & CrashView
  | { type: "error"; code: string; message: string; details: string }
  | { type: "cancelled" }
  | { type: "packUpdated"; name: string; version: string; changelog: string | null; changedFiles: number }
  | { type: "modsNotice" } & ModsNoticeView
  | { type: "packVersionDropped"; minecraft: string; recommended: string | null }
  | { type: "worldFromTitle"; mods: string[] }
  | { type: "modsBlocked" } & ModCheckView
  | { type: "modsAutoFixed" } & AutoFixView
  | { type: "javaMismatch" } & JavaPromptView
  | { type: "modsWarning" } & ModCheckView
  | { type: "keyClash" } & ModCheckView
  | { type: "newScreenshots"; count: number; recent: string[] }
  | { type: "screenshotNotCopied" };

/** Download preferences from Settings → İndirmeler, and how this launch starts. */
export type LaunchSettings = {
  /** Files downloaded in parallel (clamped to 4..=48). */
  concurrentDownloads: number;
  /** Hash every game file before each launch (slower; catches corrupted files). */
  verifyFiles: boolean;
  /** Start even when the mod check finds problems that stop the game ("Yine de başlat"). */
  ignoreModIssues?: boolean;
  /**
   * "Devam et": join this world or server right away (1.20+; ignored by older versions).
   * Wins over the instance's auto-join server.
   */
  quickPlay?: QuickPlay | null;
  /** The answer to the Java question of the previous attempt ("Kur ve oyna", "Yine de dene"). */
  java?: JavaChoice | null;
  /**
   * Settings → Genel "Ekran görüntülerini panoya kopyala": each screenshot the game takes goes
   * to the clipboard (`zorvanta_launcher_lib::shot_copy`).
   */
  copyScreenshots?: boolean;
  /**
   * Settings → Genel "Oyun içi katman" as the page shows it (`zorvanta_launcher_lib::overlay`): this launch's
   * pack sync installs or removes the mod by it, and the game gets a bridge while it is on.
   */
  overlay?: boolean | null;
  /**
   * Settings → Genel "Sohbette emoji seçici" as the page shows it (CHAT-EMOJI): the mod's jar
   * is also there for it alone.
   */
  emoji?: boolean | null;
  /**
   * The overlay's client tweaks as the page shows them (DIALOG-FOCUS): the mod's jar is there
   * for them too, and the game gets the ones on (`zorvanta_launcher_lib::overlay::tweaks_arg`).
   */
  tweaks?: ClientTweaks | null;
  /**
   * The account to play with (its id) instead of the selected one: a game "Bağlan" closes and
   * starts again keeps the account it played with (PLAY-ACCT). An account that is gone falls
   * back to the selected one.
   */
  account?: string | null;
  /**
   * AUTOJOIN: the Zorvanta sub-server picked beside "Doğrudan sunucuya bağlan" for this
   * instance (its id; none: the lobby). Its command comes from the signed config, and the game
   * gets it only when OYNA joins the instance's own server with our overlay mod in place
   * (`zr_overlay::route_pick`).
   */
  route?: string | null;
};

export type LeftoverKindView = "cache" | "startCache" | "downloads" | "logs" | "crashReports";

export type LeftoverView = {
  kind: LeftoverKindView;
  bytes: number;
  files: number;
};

/** The result of importing the old launcher's session of a paid game account (Windows only). */
export type LegacyAccountImport =
  | { kind: "imported"; account: AccountView }
  | { kind: "notFound" }
  | { kind: "unreadable" }
  | { kind: "unsupported" };

export type LegacyImportReport = {
  premiumImported: boolean;
  nickname: string | null;
  dizAccounts: number;
  dizClient: boolean;
  instanceId: string | null;
  copiedFiles: number;
  linkedFiles: number;
  settings: SettingsChange | null;
  notes: string[];
};

export type LegacyImportRequest = {
  premium: boolean;
  nickname: boolean;
  diz: boolean;
  gameData: boolean;
  worlds: boolean;
};

export type LegacyScan = {
  found: boolean;
  hasPremium: boolean;
  nickname: string | null;
  dizAccounts: number;
  hasDizClient: boolean;
  worlds: number;
  worldsBytes: number;
  screenshots: number;
  resourcePacks: number;
  shaderPacks: number;
  freeBytes: number | null;
};

/** How a check went. The calm states first: only `Warning` and `Problem` count as findings. */
export type Level = "ok" | "note" | "warning" | "problem" | "skipped";

export type LimitedItem = {
  key: LimitedKey;
  perDay: number | null;
};

export type LimitedKey = "crewFound" | "crewInvites" | "codeLookups" | "settingsBackup" | "chatMessages" | "crewLink" | "crewPlans" | "chatLinks" | "chatStickers" | "chatReactions" | "skinChange" | "statusNote" | "other";

export type LimitedReason = "discord" | "account";

/** A limited account ("Sınırlı hesap"): until when, and what is limited. */
export type LimitedView = {
  /** Unix seconds: when the limits end. */
  until: number;
  items: LimitedItem[];
  reason: LimitedReason;
};

/** The service's caps for this account. */
export type Limits = {
  friends: number;
  outgoingRequests: number;
  teamMembers: number | null;
  groups: number | null;
};

/** The rule a refused link broke. */
export type LinkRule = "off" | "form" | "count" | "http" | "credentials" | "ip" | "port" | "lookalike" | "long" | "shortener" | "grabber" | "adult" | "scam" | "file" | "invite" | "blocked" | "other";

export type LinkView = {
  label: string;
  url: string;
};

export type LinksView = {
  website: string | null;
  discord: string | null;
  store: string | null;
  support: string | null;
  custom: LinkView[];
  community: CommunityLink[];
};

/** The mod loader of an instance or a version. */
export type LoaderKind = "vanilla" | "fabric" | "quilt" | "forge" | "neoForge";

export type LoaderVersionView = {
  version: string;
  stable: boolean;
};

export type LogLevel = "trace" | "debug" | "info" | "warn" | "error" | "fatal";

/** One parsed log entry (a stack trace stays inside `message`). */
export type LogLine = {
  /** Local wall-clock time `HH:MM:SS` when known. */
  time: string | null;
  level: LogLevel;
  thread: string | null;
  logger: string | null;
  message: string;
};

/** Where a log comes from. */
export type LogSource = "launcher" | "game";

/** One line of the login commands list. */
export type LoginCommandLine =
  | { kind: "text"; text: string }
  | { kind: "stored"; index: number; command: string };

/** The login commands, with the command texts as page lines. */
export type LoginCommandsPage = {
  /** Login commands are sent. */
  enabled?: boolean;
  /** Only on the first join. */
  onlyFirstLogin?: boolean;
  /** Wait before the commands are sent, in seconds. */
  delaySeconds?: number;
  /** The lines, in order. */
  commands?: LoginCommandLine[];
};

/** Steps of the Microsoft sign-in, for the UI's animated step list. */
export type LoginStep = "openingBrowser" | "waitingForBrowser" | "microsoft" | "xboxLive" | "xsts" | "minecraft" | "profile" | "done";

export type LookupView = {
  profile: ProfileView;
  relation: Relation;
  code: string;
};

export type MaintenanceView = {
  title: string;
  message: string;
  until: string | null;
};

/** One badge of the catalogue. */
export type MarkDef = {
  /** The badge's key, as `marks` lists carry it. */
  key: string;
  name: MarkName;
  color: string;
  glyph: string;
  shape: string;
};

export type MarkName = {
  tr: string;
  en: string;
};

export type McVersionView = {
  id: string;
  kind: string;
  releaseTime: string;
  recommended: boolean;
};

/** Whether this player may buy Vantix now, and its own restriction of them. */
export type MePlus = {
  canBuy?: PlusCanBuy;
  restricted?: PlusRestriction | null;
};

/** The player's own profile. */
export type MeView = {
  id: string;
  name: string;
  username: string;
  avatar: string;
  avatarUrl: string | null;
  discordAvatarUrl: string;
  discordId: string | null;
  identities: Identity[];
  signInVia: Provider;
  nameSource: NameSource;
  ownNames: boolean;
  friendCode: string;
  shareLink: string | null;
  qr: QrPath | null;
  status: StatusMode;
  privacy: Privacy;
  backup: SettingsMeta | null;
  limited: LimitedView | null;
  badge: CrewBadgeView | null;
  marks: string[];
  marksHidden: string[] | null;
};

/** "Belleği artır/düşür ve tekrar dene". */
export type MemoryAdviceView = {
  currentMb: number;
  suggestedMb: number;
  increase: boolean;
};

/** Where one of the player's messages stands. */
export type MessageState = "sent" | "sending" | "failed";

/** What a Microsoft sign-in did, so the UI can say it plainly. */
export type MicrosoftLoginOutcome = "added" | "alreadyAdded" | "relogged" | "otherAccount";

export type MicrosoftLoginResult = {
  account: AccountView;
  outcome: MicrosoftLoginOutcome;
};

export type MigrationCheckView = {
  from: string;
  to: string;
  own: number;
  compatible: MigrationMoveView[];
  alreadyThere: number;
  offline: boolean;
};

export type MigrationModView = {
  fileName: string;
  title: string;
  projectId: string | null;
  currentVersion: string | null;
  targetVersionId: string | null;
  targetVersionNumber: string | null;
  sizeBytes: number;
  status: MigrationStatus;
};

export type MigrationMoveView = {
  title: string;
  versionId: string;
};

export type MigrationPlanView = {
  from: string;
  to: string;
  mods: MigrationModView[];
  /** Modrinth could not be reached: nothing can be checked now. */
  offline: boolean;
};

/** What `mods_migrate` installed. */
export type MigrationResultView = {
  /** The version whose set received the mods. */
  to: string;
  /** The mods installed. */
  installed: number;
  /** The version had no set yet: one was prepared, so that the first switch brings the mods. */
  prepared: boolean;
};

export type MigrationStatus = "compatible" | "alreadyThere" | "noVersion" | "unknown";

export type MinecraftNewsView = {
  id: string;
  version: string;
  /** "release" or "snapshot". */
  kind: string;
  title: string;
  summary: string;
  body: string;
  coverPath: string | null;
  coverBlurhash: string | null;
  publishedAt: string;
  expiresAt: string;
  url: string;
  en: MinecraftTextView | null;
};

export type MinecraftTextView = {
  title: string;
  summary: string | null;
  body: string | null;
};

/** Section of an item in the mod center (mirrors `zr_content::ItemCategory`). */
export type ModCategory = "performance" | "visual" | "interface" | "gameplay" | "library" | "other";

export type ModCenterApplyView = {
  downloaded: number;
  restored: number;
  removed: number;
  /** Files that could not be changed (they stay; the next sync tries again). */
  issues: number;
};

/** One recommended mod (pack item). */
export type ModCenterItemView = {
  id: string;
  title: string;
  summary: string | null;
  category: ModCategory;
  iconUrl: string | null;
  /** The mod's official page, an https address only ("Mod sayfası"). */
  pageUrl: string | null;
  projectId: string | null;
  fileName: string;
  folder: string;
  /** Installed only because other mods need it; never a choice. */
  library: boolean;
  defaultEnabled: boolean;
  requires: string[];
  selected: boolean;
  /** Installed after applying: selected, or needed by an enabled item. */
  enabled: boolean;
  /** Added to the pack after the player's set was made and not confirmed yet ("Yeni"). */
  isNew: boolean;
  requiredBy: string[];
  /** The launcher's in-game overlay needs it: it is installed for that too. */
  launcherNeeds: boolean;
  installed: boolean;
  /** Installed, and the pack has a newer file for it ("Güncelleme var"). */
  updateAvailable: boolean;
  sizeBytes: number;
  manual: ModChange | null;
  /** The player replaced the file: it stays until "Önerilene döndür". */
  modified: boolean;
  disabledCopy: boolean;
  versionOverride: VersionOverrideView | null;
  /** File name of a jar of the player's that stands in for the mod. */
  standIn: string | null;
};

export type ModCenterPackView = {
  /** The pack's id. */
  id: string;
  /** The pack's name. */
  name: string;
  /** Newest version of the pack. */
  version: string;
  /** The version the instance has installed; null before the first sync. */
  installedVersion: string | null;
  /** The Minecraft version of the pack's manifest. */
  minecraft: string;
};

/** What applying a selection would do. */
export type ModCenterPreviewView = {
  items: ModCenterItemView[];
  summary: SyncSummary;
  /** Files would be downloaded, renamed or deleted. */
  changesFiles: boolean;
  /** Applying records something even without file changes (choices, new mods seen). */
  recordsChoices: boolean;
};

export type ModCenterView = {
  instanceId: string;
  mcVersion: string;
  loader: LoaderKind;
  managed: boolean;
  pack: ModCenterPackView | null;
  items: ModCenterItemView[];
  reset: boolean;
  issues: ModIssueView[];
  dropped: DroppedVersionView | null;
  unavailable: boolean;
  gameRunning: boolean;
};

/** A change the player made to a pack mod outside the launcher. */
export type ModChange = "removed" | "disabled" | "enabled" | "replaced";

export type ModChangeView = {
  itemId: string;
  title: string;
  change: ModChange;
  requiredBy: string[];
};

export type ModCheckView = {
  instanceId: string;
  minecraft: string;
  loader: LoaderKind;
  /** Blocking and warning issues, worst first (information is left out). */
  issues: ModHealthIssueView[];
  blocking: number;
  checkedFiles: number;
  /** "Onar" has something to do. */
  repairable: boolean;
  /** The set has mods, so "Yeniden yükle" makes sense. */
  hasMods: boolean;
};

export type ModHealthIssueView = {
  /** Stable key (kind, files, other side). */
  key: string;
  severity: Severity;
  kind: IssueKind;
  mods: string[];
  target: string | null;
  madeFor: string | null;
  java: number | null;
  bundled: boolean;
  files: string[];
  offer: FixOfferView | null;
  keys: KeyChangeView[];
};

export type ModIssueKind = "unreadable" | "notAFile" | "busy";

/** A file the sync left alone because it could not handle it. */
export type ModIssueView = {
  fileName: string;
  folder: string;
  title: string | null;
  kind: ModIssueKind;
  detail: string;
};

/** A one-time note from the moderators. */
export type ModNoticeView = {
  id: string;
  kind: NoticeKind;
  at: number;
  reason: ReportReason | null;
  blocked: SkinBlockView | null;
  provider: Provider | null;
};

/** Choices from the mod center. */
export type ModSelectionInput = {
  /** Item id → selected (items not listed keep their choice). */
  items?: Partial<{ [key in string]: boolean }>;
  /** Items whose replaced file goes back to the pack's ("Önerilene döndür"). */
  revert?: string[];
};

export type ModView = {
  fileName: string;
  name: string;
  version: string;
  authors: string[];
  description: string;
  enabled: boolean;
  /** PNG as a data URL, when the jar has an icon. */
  iconUrl: string | null;
  fromPack: boolean;
  itemId: string | null;
  sizeBytes: number;
  /** Modrinth project of the file, when known (local add-on index, no network). */
  projectId: string | null;
  /** Cached Modrinth project icon (local path) for files without an icon of their own. */
  iconPath: string | null;
  /** The ready-made set that installed the file (its badge). */
  modSet: SetBadgeView | null;
};

export type ModpackExportRequest = {
  path: string;
  name: string;
  version: string;
  summary: string | null;
  includeWorlds: boolean;
  includeConfig: boolean;
  includeOptions: boolean;
};

export type ModpackExportView = {
  path: string;
  hostedFiles: number;
  bundledFiles: number;
  bundledBytes: number;
  offline: boolean;
};

export type ModpackFormat = "mrpack" | "prism" | "curseForge";

export type ModpackImportRequest = {
  /** The pack file on disk, in any of the three formats. */
  path: string;
  /** Instance name; the pack's own name when empty. */
  name?: string | null;
  /** Built-in icon key. */
  icon: string;
  /** Optional files of an `.mrpack` (their `path`) the player leaves out. */
  skipOptional?: string[];
};

export type ModpackImportView = {
  instance: InstanceView;
  manualMods: CurseForgeModLink[];
  manualCount: number;
  /** Files written into the new instance (bundled and downloaded). */
  files: number;
  /** Archive entries left out because their paths were unsafe. */
  skipped: number;
  /** Parts of the source instance the launcher cannot reproduce. */
  unsupported: string[];
};

export type ModpackInfoView = {
  projectId: string;
  versionId: string;
  versionNumber: string | null;
  title: string | null;
  iconUrl: string | null;
};

export type ModpackUpdatePlanView = {
  fromVersion: string | null;
  toVersion: string;
  added: PackChangeView[];
  updated: PackChangeView[];
  removed: PackChangeView[];
  kept: KeptChangeView[];
  downloadBytes: number;
  loaderFrom: string | null;
  loaderTo: string | null;
};

/** What an update did. */
export type ModpackUpdateResultView = {
  versionNumber: string;
  added: number;
  updated: number;
  removed: number;
  kept: number;
};

export type ModpackUpdateView = {
  versionId: string;
  versionNumber: string;
  name: string;
  publishedAt: string;
};

export type ModrinthDependency = {
  versionId: string | null;
  projectId: string | null;
  /** Set for dependencies outside Modrinth. */
  fileName: string | null;
  dependencyType: ModrinthDependencyType;
};

export type ModrinthDependencyConflict = {
  /** The installed project that is incompatible. */
  projectId: string;
  title: string | null;
  /** Project id of the version that declares the incompatibility. */
  declaredBy: string;
};

export type ModrinthDependencyType = "required" | "optional" | "incompatible" | "embedded" | "unknown";

export type ModrinthDonationUrl = {
  id: string;
  platform: string;
  url: string;
};

export type ModrinthFile = {
  hashes: ModrinthHashes;
  url: string;
  filename: string;
  primary: boolean;
  size: number;
  /** `required-resource-pack`, `optional-resource-pack`, … (mostly unset). */
  fileType: string | null;
};

export type ModrinthGalleryImage = {
  /** Compressed image (for thumbnails). */
  url: string;
  /** The original upload, when the API provides it. */
  rawUrl: string | null;
  featured: boolean;
  title: string | null;
  description: string | null;
  created: string | null;
  ordering: number | null;
};

export type ModrinthHashes = {
  sha1: string | null;
  sha512: string | null;
};

export type ModrinthLicense = {
  id: string;
  name: string;
  url: string | null;
};

export type ModrinthProject = {
  id: string;
  slug: string | null;
  projectType: ModrinthProjectType;
  team: string;
  title: string;
  description: string;
  /** Long description (Markdown). */
  body: string;
  published: string;
  updated: string;
  status: string | null;
  license: ModrinthLicense | null;
  clientSide: ModrinthSideSupport;
  serverSide: ModrinthSideSupport;
  downloads: number;
  followers: number;
  categories: string[];
  additionalCategories: string[] | null;
  gameVersions: string[];
  loaders: string[];
  /** Version ids. */
  versions: string[];
  iconUrl: string | null;
  issuesUrl: string | null;
  sourceUrl: string | null;
  wikiUrl: string | null;
  discordUrl: string | null;
  donationUrls: ModrinthDonationUrl[] | null;
  gallery: ModrinthGalleryImage[] | null;
  color: number | null;
};

export type ModrinthProjectType = "mod" | "modpack" | "resourcepack" | "shader" | "datapack" | "plugin" | "unknown";

export type ModrinthSearchHit = {
  projectId: string;
  projectType: ModrinthProjectType;
  slug: string | null;
  author: string;
  title: string;
  description: string;
  categories: string[];
  displayCategories: string[] | null;
  /** Supported game versions. */
  versions: string[];
  downloads: number;
  follows: number;
  iconUrl: string | null;
  dateCreated: string;
  dateModified: string;
  latestVersion: string | null;
  license: string;
  clientSide: ModrinthSideSupport;
  serverSide: ModrinthSideSupport;
  gallery: string[] | null;
  featuredGallery: string | null;
  color: number | null;
};

/** One page of results. */
export type ModrinthSearchResults = {
  hits: ModrinthSearchHit[];
  offset: number;
  limit: number;
  totalHits: number;
};

/** Whether a project is needed on the client or server side. */
export type ModrinthSideSupport = "required" | "optional" | "unsupported" | "unknown";

/** The Modrinth search's sort order. */
export type ModrinthSortIndex = "relevance" | "downloads" | "follows" | "newest" | "updated";

export type ModrinthUnresolvedDependency = {
  projectId: string | null;
  versionId: string | null;
  fileName: string | null;
  title: string | null;
  requiredBy: string;
  reason: ModrinthUnresolvedReason;
};

/** Why a required dependency cannot be installed. */
export type ModrinthUnresolvedReason = "noCompatibleVersion" | "notFound" | "external";

export type ModrinthVersion = {
  id: string;
  projectId: string;
  authorId: string | null;
  name: string;
  versionNumber: string;
  changelog: string | null;
  dependencies: ModrinthDependency[];
  gameVersions: string[];
  versionType: ModrinthVersionType;
  loaders: string[];
  featured: boolean;
  status: string | null;
  datePublished: string;
  downloads: number;
  files: ModrinthFile[];
};

/** The release channel of a Modrinth version. */
export type ModrinthVersionType = "release" | "beta" | "alpha" | "unknown";

export type ModsNoticeView = {
  changes: ModChangeView[];
  reset: boolean;
  issues: number;
};

export type MovePlanView = {
  from: string;
  /** The folder the data goes into (a `ZorvantaLauncher` folder inside the picked one). */
  target: string;
  totalBytes: number;
  fileCount: number;
  /** Free space on the target disk. */
  freeBytes: number | null;
  enoughSpace: boolean;
};

export type MoveProgressView = {
  /** "scanning" | "copying" | "verifying". */
  stage: string;
  doneBytes: number;
  totalBytes: number;
  doneFiles: number;
  totalFiles: number;
};

/** What became of a new profile name. */
export type NameResult = "saved" | "invalid" | "rejected" | "tooMany" | "providerOff" | "offline" | "failed";

export type NameSource = "discord" | "own" | "unset";

export type NewInstanceRequest = {
  name: string;
  icon: string;
  mcVersion: string;
  loader: LoaderKind;
  loaderVersion: string | null;
  maxMemoryMb?: number | null;
  jvmArgs?: string | null;
};

export type NewsView = {
  id: string;
  title: string;
  summary: string;
  body: string;
  coverPath: string | null;
  /** "update", "event", "announcement", "patchNotes", "community" or "unknown". */
  category: string;
  publishedAt: string;
  pinned: boolean;
  featured: boolean;
  ctaLabel: string | null;
  ctaUrl: string | null;
  fromFeed: boolean;
  sourceUrl: string | null;
};

export type NoticeKind = "warning" | "profileReset" | "skinReset" | "identityLinked" | "identityRemoved" | "other";

/** The friends notification choices this computer keeps, mirrored from the page. */
export type NotifyPrefs = {
  crewCalls?: boolean;
  crewChat?: boolean;
  chatMutes?: Partial<{ [key in string]: number | null }>;
  favorites?: string[];
  onlineAlerts?: Partial<{ [key in string]: boolean }>;
  favoritesOnline?: boolean;
  favoritesZorvanta?: boolean;
  joinRequests?: boolean;
};

export type OfficialFamilyView = {
  members: FamilyMemberView[];
  matched: OfficialPackView | null;
  instanceId: string | null;
  instanceMinecraft: string | null;
  removed: boolean;
};

export type OfficialPackView = {
  id: string;
  name: string;
  version: string;
  mcVersion: string;
  loader: LoaderKind;
  summary: string | null;
};

export type OfficialStatus = {
  pack: OfficialPackView | null;
  instanceId: string | null;
  removed: boolean;
};

export type OldSetView = {
  /** `<instance id>/<minecraft>`, unique in the list. */
  key: string;
  instanceId: string;
  instanceName: string;
  minecraft: string;
  loader: LoaderKind | null;
  /** When the set was last played (else parked or prepared). */
  lastUsedAt: string | null;
  sizeBytes: number;
};

export type OldSetsView = {
  sets: OldSetView[];
  totalBytes: number;
  olderThanDays: number;
};

export type OutcomeReason = "noSpace" | "unreadable" | "alreadyThere" | "keptExisting" | "cancelled" | "failed" | "noTarget" | "incompatibleMods" | "notFound" | "unsupported" | "inUse" | "needsInstance";

export type OutcomeStatus = "done" | "partial" | "skipped" | "failed";

/** The overlay settings the hub holds. */
export type OverlayConfig = {
  /** "Oyun içi katman". */
  enabled?: boolean;
  notify?: NotifyPrefs;
  reducedMotion?: boolean;
  /** "Sohbette emoji seçici". */
  emoji?: boolean;
  next?: SocNextPrefs | null;
  planTemplates?: PlanTemplate[];
  tweaks?: ClientTweaks;
};

/** What the page shows at its start. */
export type OverlayStateView = {
  config: OverlayConfig;
  connected: boolean;
  kinds: string[];
  versions: string[];
};

/** Why the player has their own version of a pack mod. */
export type OverrideKind = "chosen" | "needed";

/** One file an update adds, changes, removes or leaves alone. */
export type PackChangeView = {
  /** Game-relative path. */
  path: string;
  /** The Modrinth project's title when known, else the file name. */
  name: string;
  /**
   * First folder of the path (`mods`, `resourcepacks`, `shaderpacks`, `config`, …; empty at
   * the top).
   */
  folder: string;
  iconUrl: string | null;
};

/** One Modrinth version of a pack mod, for "Sürümü Değiştir". */
export type PackItemVersionView = {
  /** The Modrinth version id. */
  id: string;
  /** Its version number (`0.141.1+26.1.2`). */
  number: string;
  /** When it was published (RFC 3339). */
  published: string;
  sizeBytes: number;
  /** A release (not a beta or an alpha). */
  stable: boolean;
  /** The pack's own version. */
  pack: boolean;
  /** The version installed for the player now. */
  current: boolean;
};

export type PackItemVersionsView = {
  /** Newest first. */
  versions: PackItemVersionView[];
};

export type PackNotesView = {
  name: string;
  version: string;
  publishedAt: string;
  changelog: string;
};

/** A file of an `.mrpack` the pack marks optional on the client. */
export type PackOptionalFile = {
  /** Where it goes in the game folder (`mods/x.jar`): what an import names to leave it out. */
  path: string;
  fileName: string;
  /** `mods`, `resourcepacks`, `shaderpacks` or another folder. */
  folder: string;
  size: number;
  /** Its Modrinth project (from the download link), for a name and an icon. */
  projectId: string | null;
};

export type PackPreview = {
  format: ModpackFormat;
  name: string;
  packVersion: string | null;
  summary: string | null;
  author: string | null;
  mcVersion: string;
  loader: LoaderKind;
  loaderVersion: string | null;
  downloadFiles: number;
  downloadBytes: number;
  bundledFiles: number;
  bundledBytes: number;
  manualFiles: number;
  unsupported: string[];
  optional: PackOptionalFile[];
};

export type PackView = {
  fileName: string;
  name: string;
  description: string;
  enabled: boolean;
  iconUrl: string | null;
  sizeBytes: number;
  /** Modrinth project of the file, when known (local add-on index, no network). */
  projectId: string | null;
  /** Cached Modrinth project icon (local path) for packs without an icon of their own. */
  iconPath: string | null;
  /** The ready-made set that installed the pack (its badge). */
  modSet: SetBadgeView | null;
};

/** The voice page's report. */
export type PageReport =
  | { t: "ready" }
  | { t: "offer"; sdp: string | null; mid: string | null }
  | { t: "answer"; sdp: string }
  | { t: "speaking"; ids: string[]; me: boolean }
  | { t: "quality"; q: number }
  | { t: "needTurn" }
  | { t: "lost" }
  | { t: "connected" }
  | { t: "mic"; mic: VoiceMic; changed: boolean }
  | { t: "devices"; devices: VoiceDevices }
  | { t: "level"; level: number; open: boolean }
  | { t: "levels"; me: number; open: boolean; ids: string[]; levels: number[] }
  | { t: "stats"; rttMs: number | null; loss: number | null; jitterMs: number | null }
  | { t: "playout"; playout: Playout }
  | { t: "failed"; code: string };

/**  Why an auto-respond pattern can not be used. */
export type PatternProblem = "tooLong" | "invalid" | "tooComplex";

export type PatternSuggestion = {
  regex: boolean;
  match: string;
  summary: string;
  matches: string[];
  misses: string[];
  source: string;
};

/** Who in a crew may do something. */
export type PermissionLevel = "members" | "moderators" | "leader";

/** A change of a crew's permissions; an absent or null member leaves that permission as it is. */
export type PermissionsEdit = {
  /** Who may invite friends to the crew. */
  invite?: PermissionLevel | null;
  /** Who may call the crew together. */
  call?: PermissionLevel | null;
  /** Who may remove plain members. */
  kick?: PermissionLevel | null;
  /** Who may edit the emblem, colour, frame and motto. */
  edit?: PermissionLevel | null;
  /** Who may answer join requests and manage the invite link. */
  admit?: PermissionLevel | null;
};

/** Who pinned which message, and when. */
export type PinLineView = {
  conv: string;
  by: string;
  id: number;
  at: number;
};

/** A pinned message. */
export type PinView = {
  id: number;
  from: string;
  text: string;
  pinnedAt: number;
};

export type PlanAnswer = "yes" | "maybe" | "no";

/** One member's answer to a plan. */
export type PlanAnswerView = {
  id: string;
  answer: PlanAnswer;
};

/** One of the player's own crew plan templates. */
export type PlanTemplate = {
  name: string;
  day: string;
  /** Minutes after midnight. */
  time: number;
  note: string;
};

/** A time to meet on the community's own game server in one of the player's crews. */
export type PlanView = {
  id: string;
  crew: string;
  by: string;
  byName: string | null;
  mine: boolean;
  canCancel: boolean;
  /** The plan's time as the service keeps it (Unix seconds). */
  at: number;
  startsAt: number;
  endsAt: number;
  createdAt: number;
  answers: PlanAnswerView[];
  myAnswer: PlanAnswer | null;
  note: string | null;
  canWriteNote: boolean;
  canClearNote: boolean;
};

export type Playout = "element" | "webAudio";

export type PlusAction = "pause" | "resume" | "block" | "unblock" | "forget" | "reset_spent";

/** "Sohbete ilan" as the service plans it for the stored settings. */
export type PlusAdPreview = {
  /** The fewest minutes between two ads on this server. */
  floorMin?: number;
  /** The minutes between ads now. */
  everyMin?: number;
  /** The next ads' texts in the order they will go, at most 3. */
  lines?: string[];
  namesPending?: boolean;
  nextAt?: number | null;
  warning?: PlusAdWarning | null;
  stoppedToday?: boolean;
  learning?: boolean;
};

export type PlusAdTemplate = {
  id?: string;
  tr?: string;
  en?: string;
};

/** A spam warning: when it came (Unix seconds) and the minutes between ads since. */
export type PlusAdWarning = {
  at?: number;
  everyMin?: number;
};

/** The assistant's state now. */
export type PlusAi = {
  /** `on`, `paused`, `off` or `unknown`; free text. */
  state?: string;
  reason?: string | null;
  staffReason?: string | null;
  until?: number | null;
  trade?: PlusTradeState;
  pendingApprovals?: number;
  quota?: PlusQuotaBrief | null;
  asOf?: number | null;
  spent?: PlusSpent | null;
  newMessages?: PlusNewMessages | null;
};

export type PlusAllow = {
  /** Buying allowed ("Alış"). */
  buy?: boolean;
  /** Selling allowed ("Satış"). */
  sell?: boolean;
};

/** The caps of the two quota windows per plan. */
export type PlusAllowance = {
  month?: PlusWindowCaps;
  year?: PlusWindowCaps;
};

export type PlusAnswerOutcome =
  | { kind: "done"; approval: PlusApproval }
  | { kind: "closed"; state: string };

export type PlusApproval = {
  id?: string;
  acct?: string;
  kind?: string;
  order?: string | null;
  custom?: PlusApprovalCustom | null;
  deal?: PlusApprovalDeal;
  counterpart?: string;
  why?: string[];
  seen?: PlusSeenItem | null;
  createdAt?: number;
  expiresAt?: number;
  state?: string;
  maxPrice?: number | null;
  closed?: string | null;
};

/** The custom item that a `confirm_item` approval asks about. */
export type PlusApprovalCustom = {
  k?: string;
  /** `item` or `pay`. */
  field?: string;
};

/** The deal an approval is about. */
export type PlusApprovalDeal = {
  /** `buy` or `sell`. */
  side?: string;
  item?: string;
  qty?: number;
  price?: number;
  /** `money`, or the paying item. */
  pay?: string;
};

export type PlusAuditEntry = {
  s: number;
  t: number;
  k: string;
  w: string;
  o: string;
  i: string;
  q: number;
  p: number;
  u: string;
  r: string;
  x: string;
  h: boolean;
  a: string;
};

/** A page of the audit log. */
export type PlusAuditOutcome =
  | { kind: "page"; items: PlusAuditEntry[]; more: boolean; from: number | null }
  | { kind: "kept"; items: PlusAuditEntry[] }
  | { kind: "off" }
  | { kind: "limited"; retry_after: number | null };

/** Messages held back, by kind. */
export type PlusBlockedCounts = {
  scam?: number;
  rmt?: number;
  unsafe?: number;
  fake?: number;
};

/** The bought credits. */
export type PlusBought = {
  remaining?: number;
  packs?: PlusPack[];
};

export type PlusCanBuy = {
  ok?: boolean;
  reason?: string | null;
  until?: number | null;
};

export type PlusCheckOutcome =
  | { kind: "draft"; answer: string }
  | { kind: "rejected"; reason: string; rule: string | null }
  | { kind: "limited"; reason: string }
  | { kind: "unavailable"; reason: string }
  | { kind: "offline" }
  | { kind: "off" };

/** The player's Vantix settings of one cloud account. */
export type PlusConfig = {
  v?: number;
  enabled?: boolean;
  ready?: boolean | null;
  mode?: string;
  lang?: string;
  persona?: PlusPersona;
  replies?: PlusReplies;
  /** `reply`, `ask` or `deal`. */
  authority?: string;
  allow?: PlusAllow;
  pay?: string;
  who?: PlusWho;
  orders?: PlusOrder[];
  customItems?: PlusCustomItem[];
  limits?: PlusLimits;
  discovery?: PlusDiscovery;
  trade?: PlusTradeSettings;
  summaryAt?: string;
  blocked?: string[];
  schedule?: PlusSchedule;
  pauseUntil?: number | null;
};

export type PlusControlAnswer = {
  ai?: PlusAi | null;
  aiRev?: number;
};

/** An item a server made, known only by its fingerprint. */
export type PlusCustomItem = {
  k?: string;
  name?: string;
  base?: string | null;
  fp?: string | null;
  look?: PlusLook | null;
  from?: string;
  at?: number;
};

export type PlusDiscovery = {
  scanChat?: boolean;
  proactivePm?: boolean;
  /** "Sohbete ilan". */
  ads?: boolean;
  adTemplate?: string;
  adEveryMin?: number | null;
  orderMenu?: boolean | null;
};

/** A table written to the player's Downloads folder. */
export type PlusExport = {
  fileName: string;
};

/** The tier's switches; a switch an older service does not name reads as off. */
export type PlusFeatures = {
  inbox?: boolean;
  orders?: boolean;
  audit?: boolean;
  customItems?: boolean;
  itemPay?: boolean;
  anyServer?: boolean;
  schedule?: boolean;
  report?: boolean;
  history?: boolean;
  saver?: boolean;
  notifyDigest?: boolean;
  handoff?: boolean;
  watch?: boolean;
};

/** Credits given to the player. */
export type PlusGift = {
  id?: string;
  remaining?: number;
  /** None: it does not expire. */
  expiresAt?: number | null;
};

export type PlusHistory = {
  entries?: PlusHistoryEntry[];
};

/** A saved revision of the settings. */
export type PlusHistoryEntry = {
  aiRev?: number;
  at?: number;
  by?: string;
  config?: PlusConfig;
};

export type PlusInboxLast = {
  /** `them`, `bot` or `you`. */
  from?: string;
  text?: string;
};

/** A line of a conversation. */
export type PlusInboxLine = {
  /** When the line was written (Unix seconds). */
  at?: number;
  /** Who wrote it: `them`, `bot`, `you`. */
  from?: string;
  text?: string;
  /** Null: shown as it is. `unsafe`: held back as unsuitable and shown folded. */
  hidden?: string | null;
};

export type PlusInboxPage = {
  threads?: PlusInboxThread[];
  next?: string | null;
};

/** A conversation of "Mesajlar": a player who wrote to the bot in the last 7 days. */
export type PlusInboxThread = {
  name?: string;
  lastAt?: number;
  last?: PlusInboxLast;
  unread?: number;
  /** `active`, `handoff` or `blocked`. */
  state?: string;
  handoffUntil?: number | null;
};

/** One problem of a config. */
export type PlusIssue = {
  field: string;
  reason: string;
  problem?: string | null;
};

export type PlusItemData = {
  minecraft: string;
  text: string;
};

export type PlusItemSummary = {
  side: string;
  item: string;
  pay: string;
  currency: string | null;
  deals: number;
  qty: number;
  total: number;
};

/** How the persona texts were judged. */
export type PlusJudge = {
  intro?: PlusJudgeState;
  status?: PlusJudgeState;
};

export type PlusJudgeState = {
  /** `ok`, `pending` or `rejected`, kept as text. */
  state?: string;
  /** With `rejected`: `inappropriate`, `impersonation`, `contact` or `redirect`. */
  reason?: string | null;
  /** When the text was judged. */
  at?: number;
};

/** The spending limits ("Harcama"), in the game's money. */
export type PlusLimits = {
  perDealMax?: number | null;
  dailySpendMax?: number | null;
  totalBudget?: number | null;
  balanceFloor?: number;
  approvalAbove?: number | null;
  newCounterpartApprovalAbove?: number | null;
  approvalTimeoutMin?: number;
};

/** A custom item's picture keys. */
export type PlusLook = {
  cmd?: number | null;
  model?: string | null;
};

export type PlusNewCustomItem = {
  k: string;
  name: string;
  base?: string | null;
  fp?: string | null;
  look?: PlusLook | null;
  from: string;
};

export type PlusNewMessages = {
  count?: number;
  at?: number;
};

export type PlusNewOrder = {
  id?: string | null;
  at?: number | null;
  on: boolean;
  side: string;
  item: string;
  qty: number;
  req?: PlusReq | null;
  pay: string;
  unit: string;
  target: number;
  limit: number;
  style: string;
  trade: string;
  until: number;
  note: string;
  src: string;
};

/** The paid assistant tier as sold now. */
export type PlusOffer = {
  /** `invite`, `on` or `paused`, kept as sent. */
  mode?: string;
  sales?: boolean;
  prices?: CloudPlanPrice[];
  stock?: CloudStock;
  refundWindowHours?: number;
  termsVersion?: number;
  allowance?: PlusAllowance;
  features?: PlusFeatures;
  servers?: PlusOfferServers;
  topup?: PlusOfferTopup | null;
};

/** Where the tier runs. */
export type PlusOfferServers = {
  any?: boolean;
  verified?: string[];
};

/** The extra-credit packs on sale. */
export type PlusOfferTopup = {
  sales?: boolean;
  packs?: PlusTopupPack[];
  refundWindowHours?: number;
  maxBalance?: number;
};

/** A stored trade order. */
export type PlusOrder = {
  id?: string;
  on?: boolean;
  side?: string;
  item?: string;
  qty?: number;
  req?: PlusReq | null;
  pay?: string;
  unit?: string;
  target?: number;
  limit?: number;
  style?: string;
  trade?: string;
  until?: number;
  note?: string;
  src?: string;
  at?: number;
};

export type PlusOrderOutcome =
  | { kind: "saved"; settings: PlusSettings; order: PlusOrder | null; deferred: boolean }
  | { kind: "invalid"; issues: PlusIssue[] }
  | { kind: "gone" }
  | { kind: "limited"; daily: boolean };

export type PlusOrderPatch = {
  on?: boolean | null;
  qty?: number | null;
  req?: PlusReq | null;
  noReq?: boolean;
  pay?: string | null;
  unit?: string | null;
  target?: number | null;
  limit?: number | null;
  style?: string | null;
  trade?: string | null;
  until?: number | null;
  extend?: boolean;
};

/** An order's own settings. */
export type PlusOrderSettings = {
  pay: string | null;
  perDealMax: number | null;
};

/** An order's state, by order id. */
export type PlusOrderView = {
  status?: string;
  got?: number;
  at?: number;
  live?: string | null;
};

/** One bought pack. */
export type PlusPack = {
  id?: string;
  remaining?: number;
};

export type PlusPanelView = {
  settings: PlusSettings;
  quota: PlusQuota | null;
  approvals: PlusApproval[];
  machineAway: boolean;
};

/** How the assistant presents itself. */
export type PlusPersona = {
  /** `friendly`, `brief`, `polite`, `playful`. */
  preset?: string;
  intro?: string;
  status?: string;
  statusPreset?: string | null;
  smallTalk?: boolean;
  /** "Oyuncu gibi konuşsun". */
  playerTalk?: boolean;
  prefix?: PlusPrefix;
};

/** The answer of an item pick. */
export type PlusPick = {
  ref?: string | null;
  req?: PlusReq | null;
  custom?: PlusPickedCustom | null;
};

export type PlusPickOutcome =
  | { kind: "picked"; pick: PlusPick }
  | { kind: "failed"; reason: string }
  | { kind: "offline" }
  | { kind: "limited"; retry_after: number | null };

/** A picked item that is no plain game item. */
export type PlusPickedCustom = {
  name?: string | null;
  base?: string;
  fp?: string;
  look?: PlusLook | null;
};

/** The tag before the assistant's lines. */
export type PlusPrefix = {
  on?: boolean;
  text?: string;
};

/** A promotion. */
export type PlusPromo = {
  /** The multiplier in per cent, 100 to 500. */
  pct?: number;
  label?: CloudLocalized;
  until?: number;
};

/** The account's credit quota. */
export type PlusQuota = {
  /** The 5-hour window. */
  w5h?: PlusQuotaWindow;
  /** The weekly window. */
  week?: PlusQuotaWindow;
  gifts?: PlusGift[];
  bought?: PlusBought;
  promo?: PlusPromo | null;
  frozen?: boolean;
  /** "Yaklaşık N yanıt kaldı". */
  estReplies?: number;
  pct5?: number;
  pctWeek?: number;
  asOf?: number;
};

export type PlusQuotaBrief = {
  pct5?: number;
  pctWeek?: number;
  w5hResetAt?: number | null;
  weekResetAt?: number;
  exhaustedUntil?: number | null;
  giftsLeft?: number;
  boughtLeft?: number;
};

export type PlusQuotaWindow = {
  used?: number;
  cap?: number;
  /** When the window resets; none for a 5-hour window that opens with the first use. */
  resetAt?: number | null;
};

/** A completed deal (and an unclear trade under review), kept 90 days. */
export type PlusReceipt = {
  /** When the deal was made, in Unix milliseconds. */
  at?: number;
  order?: string | null;
  side?: string;
  item?: string;
  qty?: number;
  price?: number;
  pay?: string;
  currency?: string | null;
  counterpart?: string;
  /** "auto", "approved" or "owner". */
  approval?: string;
  review?: boolean;
  limit?: number | null;
};

export type PlusReceiptPage = {
  receipts: PlusReceipt[];
  next: string | null;
};

export type PlusReceiptSummary = {
  from?: number;
  to?: number;
  items?: PlusItemSummary[];
  totals?: PlusTotals[];
};

/** What it answers. */
export type PlusReplies = {
  /** `all`, `trade`, `off`. */
  scope?: string;
  away?: boolean;
  /** "Hakkı koru": 50, 80, or null (off); only an absent key takes 80. */
  saveAt?: number | null;
};

/** How the owner's reply ended. */
export type PlusReplyOutcome =
  | { kind: "sent"; line: PlusInboxLine }
  | { kind: "rejected"; reason: string }
  | { kind: "notContacted" }
  | { kind: "limited"; retry_after: number | null }
  | { kind: "offline" };

/** What the assistant must receive. */
export type PlusReq = {
  ench?: Partial<{ [key in string]: number }>;
  /** Lowest durability in percent. */
  dur?: number;
  named?: boolean;
  cursed?: boolean;
};

/** Vantix's own restriction of a player. */
export type PlusRestriction = {
  until?: number | null;
  reason?: string;
};

/** The limits a client checks by before it sends. */
export type PlusRules = {
  orderMax?: number;
  orderStore?: number;
  customItemsMax?: number;
  orderDaysDefault?: number;
  orderDaysMax?: number;
  buyStacksPerDay?: number;
  checksPerDay?: number;
  /** Null: not known now (not zero). */
  checksLeft?: number | null;
  friendsMax?: number;
  noteMax?: number;
  textMax?: number;
  /** `[lowest, highest]` minutes for the approval time-out setting. */
  approvalTimeoutMin?: number[];
  features?: PlusRulesFeatures;
};

/** The order switches (a missing one reads as on) and "Para birimi". */
export type PlusRulesFeatures = {
  orders?: boolean;
  audit?: boolean;
  customItems?: boolean;
  itemPay?: boolean;
  currency?: boolean;
  orderMenu?: boolean;
};

export type PlusSaveOutcome =
  | { kind: "saved"; settings: PlusSettings }
  | { kind: "invalid"; issues: PlusIssue[] }
  | { kind: "conflict"; settings: PlusSettings };

/** Working hours ("Çalışma saatleri"), Turkey time. */
export type PlusSchedule = {
  on?: boolean;
  windows?: PlusWindow[];
};

/** The item that lay in the trade window. */
export type PlusSeenItem = {
  id?: string;
  cmd?: number | null;
  model?: string | null;
  name?: string | null;
  lore?: string[];
};

/** How Vantix works on the account's server. */
export type PlusServer = {
  /** `verified`, `profile` or `generic`, kept as text. */
  kind?: string;
  /** The profile in use. */
  mode?: string;
  name?: CloudLocalized | null;
  /** `bot` or `owner`. */
  trade?: string;
  money?: PlusServerMoney;
  mc?: string | null;
  ads?: PlusAdTemplate[];
  on?: boolean;
};

/** The game mode's money. */
export type PlusServerMoney = {
  label?: CloudLocalized | null;
  fixed?: boolean;
  maxDeal?: number;
  currency?: string;
};

/** The settings, how Vantix works on the account's server, the limits and the orders' states. */
export type PlusSettings = {
  /** The account's stored Vantix settings. */
  config?: PlusConfig;
  /** The revision the next write names as `If-Match`. */
  aiRev?: number;
  judge?: PlusJudge;
  server?: PlusServer;
  rules?: PlusRules;
  orders?: Partial<{ [key in string]: PlusOrderView }>;
  spent?: PlusSpent | null;
  asOf?: number | null;
  adPreview?: PlusAdPreview | null;
};

/** What the assistant spent on its own buys, in the game's money. */
export type PlusSpent = {
  total?: number;
  today?: number;
};

export type PlusThreadPage = {
  lines?: PlusInboxLine[];
  handoffUntil?: number | null;
  canReply?: boolean;
  next?: string | null;
};

/** One extra-credit pack. */
export type PlusTopupPack = {
  priceTl?: string;
  credits?: number;
};

export type PlusTotals = {
  currency: string | null;
  buys: number;
  sells: number;
  spent: number;
  earned: number;
};

export type PlusTradeSettings = {
  returnRow?: string | null;
  /** "Para birimi": absent, cleared (null), or the name the player gave. */
  currency?: string | null | null;
};

export type PlusTradeState = {
  on?: boolean;
  off?: string | null;
  by?: string;
  buy?: string;
};

/** One account's week. */
export type PlusWeeklyAccount = {
  id?: string;
  name?: string;
  pms?: number;
  bought?: number;
  sold?: number;
  spent?: number;
  earned?: number;
  belowLimit?: number;
  aboveFloor?: number;
  blocked?: PlusBlockedCounts;
  allowancePct?: number;
  currency?: string | null;
};

export type PlusWeeklyReport = {
  week?: string;
  from?: number;
  to?: number;
  accounts?: PlusWeeklyAccount[];
};

/** "Kimlerle": with whom it deals. */
export type PlusWho = {
  /** `all` or `friends`. */
  mode?: string;
  friends?: string[];
};

/** A working-hours window, Turkey time. */
export type PlusWindow = {
  /** 1 Monday … 7 Sunday. */
  days?: number[];
  from?: string;
  to?: string;
};

/** The caps of the two quota windows, in credits, for one plan. */
export type PlusWindowCaps = {
  w5h?: number;
  week?: number;
};

export type PopoutAudio = {
  device: string | null;
  volume: number;
  deaf: boolean;
  volumeMax: number;
  duck: boolean;
  duckLevel: number;
  duckSelf: boolean;
  viewQuality: ShareViewQuality;
};

/** What the command bar shows, as the event "prepare-status" and the answer of `prepare_status`. */
export type PrepareStatusView =
  | { state: "idle" }
  | { state: "preparing"; instanceId: string; percent: number }
  | { state: "ready"; instanceId: string };

export type PresenceContext = {
  activity: string;
  packName?: string | null;
  mcVersion?: string | null;
  loader?: string | null;
  players?: number | null;
  maxPlayers?: number | null;
  percent?: number | null;
  startedAtMs?: number | null;
  showServer: boolean;
  showAddress: boolean;
  showCrew: boolean;
  showCrewCount: boolean;
  showCrewName: boolean;
  showPack: boolean;
  showElapsed: boolean;
};

export type PresenceState = "offline" | "launcher" | "playing";

export type PresenceVoice = "ready" | "in";

/** The player's sharing switches. */
export type Privacy = {
  shareServer?: boolean;
  shareLastSeen?: boolean;
  shareRead: boolean | null;
  shareTyping: boolean | null;
  sharePlayTime: boolean | null;
};

/** What one profile brings, read on demand. */
export type ProfileMeasure = {
  id: string;
  /** Bytes the copy takes. */
  bytes: number;
  /** Mods that come over: made for its loader and Minecraft version. */
  mods: number;
  /** Mods left behind: made for another loader or Minecraft version, or broken files. */
  leftMods: number;
  /** Worlds of a profile with its own folder. */
  worlds: number;
};

/** Someone shown with name and picture. */
export type ProfileView = {
  id: string;
  name: string;
  username: string;
  avatar: string;
  avatarUrl: string | null;
  marks: string[];
  discordId: string | null;
};

export type ProgressView = {
  stage: string;
  percent: number;
  doneFiles: number;
  totalFiles: number;
  bytesPerSec: number;
  etaSecs: number | null;
};

export type ProjectBriefView = {
  id: string;
  title: string;
  iconUrl: string | null;
};

/** A sign-in provider of the friends service. */
export type Provider = "discord" | "microsoft";

/** The dark modules of a QR code. */
export type QrPath = {
  size: number;
  path: string;
};

/** Join a world or server directly after start. */
export type QuickPlay =
  | { kind: "multiplayer"; host: string; port: number | null }
  | { kind: "singleplayer"; world: string }
  | { kind: "realms"; realm_id: string };

/** A phase of "Yeniden yükle". */
export type ReinstallPhase = "keepAside" | "trash" | "pack" | "modrinth" | "check";

export type ReinstallPreviewView = {
  minecraft: string;
  /** `config/` has files: mod settings go back to their defaults. */
  resetsSettings: boolean;
  /** Names of jars of unknown origin, kept aside. */
  kept: string[];
  packMods: number;
  modrinthMods: number;
  /** The official pack is needed but cannot be loaded now. */
  needsNetwork: boolean;
};

export type ReinstallProgressView = {
  phases: ReinstallPhase[];
  phase: ReinstallPhase;
  percent: number | null;
  cancellable: boolean;
};

export type ReinstallResultView = {
  /** Names of the jars kept aside. */
  kept: string[];
  /** Their folder, relative to the game folder (for "Klasörü aç"). */
  keptFolder: string | null;
  packSynced: boolean;
  reinstalled: number;
  /** Mods without a version for this game version: their old files came back. */
  restored: string[];
  settingsReset: boolean;
  check: ModCheckView;
  cancelled: boolean;
};

/** How a friend code relates to the player. */
export type Relation = "none" | "friend" | "outgoing" | "incoming" | "blocked" | "self";

export type RemovedSetView = {
  instanceId: string;
  minecraft: string;
  /** The launcher trash item ("Geri al" puts it back). */
  trashId: string;
  sizeBytes: number;
};

export type RemovedSetsView = {
  removed: RemovedSetView[];
  movedBytes: number;
  skipped: number;
};

export type RepairProgressView = {
  steps: RepairStepView[];
  percent: number | null;
  checking: boolean;
};

export type RepairResultView = {
  steps: RepairStepView[];
  /** The check after the repair. */
  check: ModCheckView;
  cancelled: boolean;
};

/** What "Onar" repairs. */
export type RepairScope =
  | { kind: "all" }
  | { kind: "crash" }
  | { kind: "issue"; key: string };

export type RepairStepKind = "verifyPack" | "redownloadPack" | "revertPack" | "redownload" | "enable" | "disable" | "disableOld" | "loader" | "java" | "update" | "fetch";

/** One step of a repair. */
export type RepairStepView = {
  key: string;
  kind: RepairStepKind;
  /** The mod (display name), the loader or "Java 21"; empty for the pack check. */
  name: string;
  status: StepStatus;
  note: StepNote | null;
};

export type ReportReason = "name" | "profile" | "harassment" | "inappropriate" | "spam" | "scam" | "other" | "voice";

export type ReportTarget = "player" | "playerNote" | "crew" | "message";

/** One friend request, incoming or outgoing. */
export type RequestView = {
  id: string;
  name: string;
  username: string;
  avatar: string;
  avatarUrl: string | null;
  marks: string[];
  discordId: string | null;
  /** When the request was sent, in Unix seconds. */
  sentAt: number;
};

export type RestartInfo = {
  version: string;
  notes: string | null;
  route: string | null;
};

export type RestoredSetsView = {
  restored: number;
  taken: number;
  failed: number;
};

export type RestoredWorldView = {
  folder: string;
  replaced: TrashItemView | null;
};

export type RestrictionView = {
  /** A suspension ends at this Unix second; null means a ban, for good. */
  until: number | null;
};

export type ResumeKind = "world" | "server";

/** Where "Devam et" goes. */
export type ResumeView = {
  kind: ResumeKind;
  /** The world's or the server's name. */
  name: string;
  /** When it was played (ISO time). */
  lastPlayedAt: string | null;
  /** The world's or the server's icon (data URL). */
  iconUrl: string | null;
  /** Handed back to `launch_instance` (`settings.quickPlay`). */
  quickPlay: QuickPlay;
};

export type RoomChatError = "off" | "stickersOff" | "rejected" | "rateLimited" | "muted" | "limited" | "notAllowed" | "gone" | "failed";

export type RoomChatMsg = {
  id: string;
  from: string;
  at: number;
  text: string | null;
  sticker: string | null;
};

export type RoomChatReason = "phone" | "link" | "words" | "length";

/** The answer to `voice_chat_send`. */
export type RoomChatSend =
  | { kind: "sent"; id: string; at: number }
  | { kind: "refused"; error: RoomChatError; reason: RoomChatReason | null; rule: string | null; retryAfter: number | null; until: number | null };

/** One scheduled client action. */
export type ScheduledTask = {
  /** The task's name. */
  name?: string;
  /** The client's raw action, such as "send /kit", "log hello" or "script file.cs". */
  action?: string;
  /** Run on every login. */
  onLogin?: boolean;
  /** Run on the first login. */
  onFirstLogin?: boolean;
  /** Run repeatedly. */
  intervalEnabled?: boolean;
  /** The client waits a random time in [`minSeconds`, `maxSeconds`] between runs. */
  minSeconds?: number;
  /** Upper end of that wait. */
  maxSeconds?: number;
};

/** Client actions run on login or at random intervals. */
export type SchedulerOptions = {
  /** Scheduled tasks run. */
  enabled?: boolean;
  /** The tasks. */
  tasks?: ScheduledTask[];
};

export type ScreenshotFileView = {
  fileName: string;
  path: string;
  sizeBytes: number;
  takenAt: string | null;
  thumb: string | null;
};

export type ScreenshotView = {
  fileName: string;
  /** Local path; the UI converts it with `convertFileSrc`. */
  path: string;
  takenAt: string;
};

export type SeasonView = {
  /** "none", "halloween", "winter", "holiday", "event" or "unknown". */
  season: string;
  until: string | null;
};

/** Why one of the player's messages did not go. */
export type SendFailure = "link" | "phone" | "words" | "invalid" | "tooFast" | "dailyLimit" | "muted" | "off" | "notAllowed" | "connection" | "stickers" | "links" | "limitedLinks" | "featureOff" | "slow";

export type SendOutcome = "requested" | "friends";

/** One change to the listed servers. */
export type ServerEdit =
  | { kind: "add"; name: string; address: string }
  | { kind: "update"; index: number; was: string; name: string; address: string }
  | { kind: "remove"; index: number; was: string }
  | { kind: "restore"; index: number; server: ServerListEntry };

export type ServerEditView = {
  servers: ServerView[];
  removed: ServerListEntry | null;
};

/** One entry of the in-game server list. */
export type ServerListEntry = {
  name: string;
  ip: string;
  /** Base64 PNG without a data-URL prefix, exactly as the game stores it. */
  icon: string | null;
  /** Server resource pack choice: `None` = ask, `Some(true)` = accept, `Some(false)` = decline. */
  acceptTextures: boolean | null;
  /** Hidden entries (added via "Direct Connection") are kept by the game but not listed. */
  hidden: boolean;
};

export type ServerStatusView = {
  name: string;
  address: string;
  online: boolean;
  players: number;
  maxPlayers: number;
  latencyMs: number | null;
  motd: string | null;
  iconUrl: string | null;
};

/** A server of the instance's in-game server list, hidden "Direct Connection" entries left out. */
export type ServerView = {
  name: string;
  address: string;
  /** The icon the game saved for it (a PNG data URL). */
  iconUrl: string | null;
};

/** What a session check of a Microsoft account found. */
export type SessionCheck = "valid" | "expired" | "unknown";

export type SessionInfo = {
  id: string;
  device: string;
  createdOn: string;
  lastUsedOn: string;
  current: boolean;
  via?: Provider | null;
};

/** Session lifecycle. */
export type SessionState =
  | { state: "stopped" }
  | { state: "starting" }
  | { state: "connecting" }
  | { state: "connected"; since: string }
  | { state: "reconnecting"; attempt: number; nextAttemptAt: string | null; reason: FailureReason | null }
  | { state: "stopping" }
  | { state: "error"; reason: FailureReason; retryLimitReached: boolean };

/** Live numbers from the bridge; cleared when the client exits. */
export type SessionStats = {
  hp: number | null;
  food: number | null;
  players: number | null;
};

export type SetApplyView = {
  downloaded: number;
  restored: number;
  removed: number;
  /** Files that could not be changed (they stay; the next sync tries again). */
  issues: number;
};

export type SetBadgeView = {
  id: string;
  name: string;
  purpose: SetPurpose;
};

/** A set card. */
export type SetCardView = {
  id: string;
  /** Turkish wording; the `*_en` fields carry the English one when the team wrote it. */
  name: string;
  nameEn: string | null;
  summary: string | null;
  summaryEn: string | null;
  purpose: SetPurpose;
  /** Newest Minecraft version first. */
  variants: SetVariantView[];
};

export type SetCatalogView = {
  sets: SetCardView[];
  unavailable: boolean;
};

export type SetInstanceRequest = {
  setId: string;
  minecraft: string;
  name: string;
  icon: string;
  selection: ModSelectionInput;
  maxMemoryMb: number | null;
  jvmArgs: string | null;
};

/** Kind of a set item (from its file's folder). */
export type SetItemKind = "mod" | "resourcePack" | "shaderPack";

/** One item of a set, as the cards and the add dialog show it. */
export type SetItemPreview = {
  id: string;
  title: string;
  summary: string | null;
  kind: SetItemKind;
  iconUrl: string | null;
  pageUrl: string | null;
  projectId: string | null;
  defaultEnabled: boolean;
  /** Installed only because another item needs it; never a choice. */
  library: boolean;
  requires: string[];
  sizeBytes: number;
};

/** What a set is for, the mark on its card. */
export type SetPurpose = "pvp" | "performance" | "visual" | "other";

export type SetRef = {
  instanceId: string;
  minecraft: string;
};

/** One Minecraft version (and loader) of a set. */
export type SetVariantView = {
  minecraft: string;
  /** `None`: resource and shader packs only, for any loader (vanilla too). */
  loader: LoaderKind | null;
  /** The loader version a new instance from the set gets. */
  loaderVersion: string | null;
  items: SetItemPreview[];
  /** What adding the set without changes installs (its default items and what they need). */
  mods: number;
  resourcePacks: number;
  shaderPacks: number;
  downloadBytes: number;
};

/** Game settings that an import changed in an instance; "Geri al" puts back exactly what was there. */
export type SettingsChange = {
  instanceId: string;
  backup: string;
};

export type SettingsMeta = {
  version: number;
  updatedAt: number;
  device: string;
  size: number;
};

export type SettingsOrigin = {
  sourceId: string;
  profileId: string | null;
};

/** An account's settings as the settings sheet edits them, with the login commands' secrets left in the keyring. A missing key reads as the page of a blank account. */
export type SettingsPage = {
  /** The server's host name. */
  serverHost?: string;
  /** The server's port. */
  serverPort?: number;
  /** "auto" or a catalogue `value`. */
  minecraftVersion?: string;
  /** The account connects when the launcher starts. */
  autoStart?: boolean;
  /** The client downloads the server's resource pack. */
  allowResourcePacks?: boolean;
  /** Commands sent after joining. */
  loginCommands?: LoginCommandsPage;
  /** Timed client actions. */
  scheduler?: SchedulerOptions;
  /** Periodic movement or command that keeps the server from flagging the account as DIZ. */
  antiDiz?: AntiDizOptions;
  /** Reconnecting after a disconnect. */
  autoRelog?: AutoRelogOptions;
  /** Eating when the food bar drops below the threshold. */
  autoEat?: AutoEatOptions;
  /** Automatic replies to chat. */
  autoRespond?: AutoRespondSettings;
  /** The chat log file. */
  chatLog?: ChatLogSettings;
  /** Alert words and their log. */
  alerts?: AlertsOptions;
};

export type Severity = "blocking" | "warning" | "info";

export type ShaderView = {
  name: string;
  on: boolean;
};

export type ShareAudioSource = "app" | "system";

/** Who may share in a room ("Kim paylaşabilir"). */
export type ShareBy = "mods" | "all";

export type ShareChange = {
  preset: SharePreset | null;
  fps: number | null;
  motion: ShareMotion | null;
  cursor: boolean | null;
  audio: boolean | null;
  thumbs: boolean | null;
};

export type ShareHoldWhy = "paused" | "closed" | "gameClosed";

export type ShareKind = "game" | "screen" | "window";

/** The simulcast layer a watcher gets. */
export type ShareLayer = "f" | "q";

export type ShareMinePhase = "starting" | "live" | "resting";

export type ShareMotion = "auto" | "clarity" | "motion";

export type SharePreset = "low" | "normal" | "high";

export type ShareRefusal = "off" | "unsupported" | "notAllowed" | "limited" | "full" | "roomFull" | "watchFull" | "watchMax" | "budget" | "gone" | "failed" | "inUse";

export type ShareSource =
  | { kind: "game" }
  | { kind: "window"; id: string }
  | { kind: "screen"; id: string };

export type ShareSourceInfo = {
  source: ShareSource;
  /** The window's title, or the screen's name ("Ekran 1" is the page's when empty). */
  label: string;
  /** The window's program ("javaw", "chrome"), when known. */
  app: string | null;
  /** A small picture of it (`data:image/jpeg;base64,…`), when the publisher made one. */
  thumb: string | null;
  /** Screens: the main one. */
  primary: boolean;
  /** Screens: pixels. */
  width: number;
  height: number;
};

export type ShareSources = {
  game: ShareSourceInfo | null;
  windows: ShareSourceInfo[];
  screens: ShareSourceInfo[];
  audio: boolean;
};

export type ShareSt = "live" | "hold" | "min";

export type ShareSurface = "main" | "popout";

export type ShareThumb =
  | { kind: "image"; dataUrl: string }
  | { kind: "locked" }
  | { kind: "none" };

export type ShareViewPrefs = {
  viewQuality: ShareViewQuality | null;
  duck: boolean | null;
  duckLevel: number | null;
  duckSelf: boolean | null;
};

export type ShareViewQuality = "auto" | "high" | "saver";

export type ShareWatchPhase = "connecting" | "live" | "held";

export type SharedData = {
  /** `options.txt` is there (language, controls, video). */
  options: boolean;
  servers: number;
  worlds: number;
  resourcePacks: number;
  shaderPacks: number;
  screenshots: number;
};

export type SharedFilesView = {
  items: SharedItem[];
  groups: SharedGroup[];
  totalBytes: number;
};

/** Bytes freed only when every listed item is deleted (files hard-linked into all of them). */
export type SharedGroup = {
  items: string[];
  bytes: number;
};

/** Something no instance uses. */
export type SharedItem = {
  /** `version:<id>`, `runtime:<component>`, `libraries` or `assets`. */
  id: string;
  kind: SharedKind;
  /** Version id or runtime component (empty for libraries and assets). */
  name: string;
  /** The game version (of a profile: the one it builds on). */
  minecraft: string | null;
  loader: LoaderKind | null;
  loaderVersion: string | null;
  /** Java runtimes: the Java version. */
  javaMajor: number | null;
  /** Bytes freed when only this item is deleted. */
  bytes: number;
  files: number;
};

export type SharedKind = "gameVersion" | "loaderProfile" | "javaRuntime" | "libraries" | "assets";

export type SharedLogView = {
  id: string;
  url: string;
};

/** Sizes of the shared data, for the rows and the free-space check. */
export type SharedSizes = {
  worlds: number;
  resourcePacks: number;
  shaderPacks: number;
  screenshots: number;
};

export type ShortcutView = {
  fileName: string;
};

export type SkinBlockView = {
  until: number | null;
};

export type SkinFilePreview = {
  path: string;
  name: string;
  dataUrl: string;
  width: number;
  height: number;
};

export type SkinHistoryEntryView = {
  /** Key for the history commands; never shown. */
  id: string;
  url: string;
  /** The arm model it was last worn with (and is worn with again). */
  variant: SkinVariant;
  /** When the launcher first saw it (RFC 3339). */
  firstSeen: string;
  /** The last time it was seen worn or put on (RFC 3339). */
  lastWorn: string;
  favorite: boolean;
  thumbUrl: string | null;
};

/** The skin history of a Microsoft account. */
export type SkinHistoryView = {
  entries: SkinHistoryEntryView[];
  currentId: string | null;
};

/** The arm model of a skin. */
export type SkinVariant = "classic" | "slim";

/** The social choices the page keeps and the game follows. */
export type SocNextPrefs = {
  /** "Takma ad": shown in place of the friend's name. */
  nicknames?: Partial<{ [key in string]: string }>;
  /** "Yok say": no toast from these people. */
  ignored?: string[];
  /** "Yayıncı modu" is on now: no message words in toasts, no server addresses. */
  streamer?: boolean;
  /** When a timed status ends (Unix milliseconds). */
  statusUntil?: number | null;
  /** The status that timer was set for. */
  timedStatus?: string | null;
};

/** Status notes and pinned messages. */
export type SocNoteView = {
  notes: boolean;
  note: StatusNote | null;
  friendNotes: FriendNoteView[];
  pinsOn: boolean;
  pins: CrewPinsView[];
  pinLines: PinLineView[];
};

export type SocialView = {
  seq: number;
  enabled: boolean;
  auth: AuthPhase;
  connection: Connection;
  me: MeView | null;
  loaded: boolean;
  friends: FriendView[];
  incoming: RequestView[];
  outgoing: RequestView[];
  blocked: ProfileView[];
  invites: InviteView[];
  limits: Limits | null;
  activity: ActivityView;
  groups: FriendGroupsView | null;
  teams: boolean;
  teamFeatures: string[];
  crews: TeamView[];
  crewLimit: number;
  teamInvites: TeamInviteView[];
  teamRequests: TeamRequestView[];
  plans: PlanView[];
  crewJoins: CrewJoinView[];
  together: boolean;
  calls: CrewCallView[];
  callPlace: CallPlace;
  crewNotifications: CrewNotificationsView | null;
  chatAllowed: boolean;
  chat: ChatView | null;
  notices: ModNoticeView[];
  restriction: RestrictionView | null;
  backupWaitsUntil: number | null;
  providers: Provider[];
  signUpWays: Provider[];
  providersKnown: boolean;
  signingInWith: Provider | null;
  identityChange: IdentityChangeView | null;
  markDefs: MarkDef[];
};

/** The launcher a source belongs to. Names are brand names: the UI shows them as they are. */
export type SourceKind = "minecraft" | "tLauncher" | "skLauncher" | "curseForge" | "modrinth" | "prism" | "polyMc" | "multiMc";

export type SourceMeasure = {
  sourceId: string;
  shared: SharedSizes | null;
  profiles: ProfileMeasure[];
};

/** What to bring from one source. */
export type SourceRequest = {
  sourceId: string;
  /** Shared data that goes into the Zorvanta instance. */
  shared?: ImportShared[];
  /** Profile ids, each becoming an instance. */
  profiles?: string[];
  settingsFrom?: string | null;
};

export type StatusMode = "online" | "dnd" | "invisible";

/** A status note, one line of at most 40 characters. */
export type StatusNote = {
  /** The note. */
  text: string;
  /** Unix seconds when the note ends; 0: until the player takes it off. */
  until?: number;
};

export type StatusView = {
  /** "outage", "degraded" or "notice". */
  level: string;
  title: string;
  message: string;
  url: string | null;
  expiresAt: string;
};

export type StepNote = "disabledInstead" | "noVersion" | "notFound" | "fromPack" | "notNeeded" | "offline" | "busy" | "packDecides" | "notPossible" | "keptByPack" | "cancelled";

export type StepStatus = "pending" | "running" | "done" | "failed" | "skipped";

export type SubServerView = {
  id: string;
  name: string;
  testersOnly: boolean;
};

export type SupportBundleView = {
  path: string;
  fileName: string;
  /** Where it was saved: "downloads" | "desktop" | "home". */
  folder: string;
};

/** What the logs say a suspected mod did. */
export type SuspectReason = "requiresMissing" | "missing" | "requiresOtherVersion" | "wrongVersion" | "incompatibleMinecraft" | "needsNewerLoader" | "needsNewerJava" | "declaresIncompatible" | "incompatible" | "duplicate" | "mixinFailed" | "loadingFailed" | "namedInReport" | "inStackTrace" | "corruptFile";

export type SwitchPreviewView = {
  /** The version the instance is on. */
  from: string;
  /** The version the switch moves to. */
  to: string;
  /** The instance never was on `to`: its mods start fresh and the settings are copied. */
  firstVisit: boolean;
  /** Mods put aside with the current set. */
  parkedMods: number;
  /** Size in bytes of the current set's mods and settings. */
  parkedBytes: number;
  /** The current set has a config folder, which a first visit copies. */
  hasConfig: boolean;
  /** Mods that come back with the set of `to`, or that were moved into it in advance. */
  restoredMods: number;
  /** When the set that comes back was last played; null when there is no such time. */
  restoredLastPlayedAt: string | null;
  /** Official pack files that the switch downloads. */
  downloadFiles: number;
  /** The bytes that the switch downloads. */
  downloadBytes: number;
  /** Recommended mods that stay on because they were on before (first visit). */
  carriedChoices: number;
  /** Recommended mods that `to` offers and the player has not seen yet. */
  newItems: number;
  /** The player's own mods in the current set; they stay with it. */
  ownMods: number;
  /** Minecraft `to` is not downloaded yet: it comes with the first launch. */
  gameDownload: boolean;
  /** The loader of the previewed switch. */
  loader: LoaderKind;
  /** Its loader version. */
  loaderVersion: string | null;
  /** `to` has no set, but cleanup moved its old one to the launcher trash; "Eski seti geri getir" (the command `instance_restore_trashed_set`, then the switch) brings it back instead of a first visit. Null in every other case. */
  trashedSet: SwitchTrashedSetView | null;
};

/** How a version switch ended. */
export type SwitchResultView = {
  /** The version the instance was on. */
  from: string;
  /** The version it is on now. */
  to: string;
  /** The instance had no set for `to`: its mods started fresh and the settings were copied. */
  firstVisit: boolean;
  /** The items of the target's pack that are selected, not libraries and not new. */
  selectedItems: number;
  /** Official pack files the switch downloads. */
  downloadFiles: number;
  /** The bytes the switch downloads. */
  downloadBytes: number;
};

/** A version's set that cleanup moved to the launcher trash, as the switch would bring it back. */
export type SwitchTrashedSetView = {
  /** The trash item to hand to `instance_restore_trashed_set`. */
  trashId: string;
};

/** Dry-run summary for the UI (the mod center's "Uygula" and update notifications). */
export type SyncSummary = {
  /** Files that appear (downloads of new files and re-enabled items). */
  added: CategoryCounts;
  /** Files replaced by a newer version (including an item's new file name). */
  updated: CategoryCounts;
  /** Files that disappear (updates are not counted here). */
  removed: CategoryCounts;
  kept: number;
  unchanged: number;
  /** Bytes to download. */
  downloadBytes: number;
  /** Bytes deleted from the disk (removals and the old files of updated items). */
  removeBytes: number;
};

/** An invite to a crew that the player received. */
export type TeamInviteView = {
  teamId: string;
  name: string;
  tag: string;
  emblem: string;
  color: string;
  frame: string;
  motto: string;
  members: number;
  maxMembers: number | null;
  /** The friend who invited. */
  from: ProfileView;
  sentAt: number;
};

export type TeamLookupView = {
  relation: string;
  code: string;
  link: string | null;
  join: string;
  requestedAt: number | null;
};

/** One member of a crew. */
export type TeamMemberView = {
  id: string;
  name: string;
  username: string;
  avatar: string;
  avatarUrl: string | null;
  role: TeamRole;
  moderator: boolean;
  me: boolean;
  friend: boolean;
  blocked: boolean;
  state: PresenceState;
  dnd: boolean;
  game: Game | null;
  discordUrl: string;
  discordId: string | null;
  joinedAt: number;
  togetherMonth: number;
  badge: CrewBadgeView | null;
  marks: string[];
};

export type TeamMuteView = {
  /** "Sessize al" is on for this crew. */
  muted: boolean;
  /** When a timed mute ends by itself, in Unix seconds. */
  muteUntil: number | null;
};

/** A change of the crew notification settings; an absent member leaves that setting unchanged. */
export type TeamNotificationsEdit = {
  calls?: boolean | null;
  muted?: boolean | null;
  muteUntil?: number | null;
};

/** Who may invite, call, remove and edit. */
export type TeamPermissions = {
  /** Invite friends to the crew. */
  invite: PermissionLevel;
  /** "Ekibi çağır". */
  call: PermissionLevel;
  /** Remove plain members. */
  kick: PermissionLevel;
  /** Edit the emblem, colour, frame and motto. */
  edit: PermissionLevel;
  /** Answer join requests and manage the invite link. */
  admit: PermissionLevel;
};

/** One of the player's own join requests that waits. */
export type TeamRequestView = {
  teamId: string;
  name: string;
  tag: string;
  emblem: string;
  color: string;
  frame: string;
  motto: string;
  members: number;
  maxMembers: number | null;
  /** When the request was sent, Unix seconds; it goes by itself 7 days later. */
  sentAt: number;
};

/** A crew member's role. */
export type TeamRole = "founder" | "member";

/** One crew the player is in. */
export type TeamView = {
  id: string;
  name: string;
  tag: string;
  emblem: string;
  color: string;
  frame: string;
  motto: string;
  code: string;
  createdOn: string;
  role: TeamRole;
  moderator: boolean;
  permissions: TeamPermissions;
  members: TeamMemberView[];
  invited: string[];
  limit: number;
  notifications: TeamMuteView;
  textLockedUntil: number | null;
  join: JoinMode;
  link: string | null;
  linkUrl: string | null;
  requests: JoinRequestView[];
  togetherWeek: number;
  hidden: boolean;
  badgeRequests: boolean;
  wearers: number;
  slow: number;
};

export type TelemetryView = {
  shown: boolean;
  enabled: boolean;
};

/** Something in the launcher trash. */
export type TrashItemView = {
  id: string;
  kind: TrashKind;
  name: string;
  fileName: string;
  /** When it was moved to the trash; null when the time cannot be written. */
  deletedAt: string | null;
  /** When it is deleted for good; null when the time cannot be written. */
  expiresAt: string | null;
  sizeBytes: number;
};

export type TrashKind = "world" | "backup" | "screenshot" | "modSet" | "versionSet" | "instance";

export type TrashSummaryView = {
  /** Everything listed below (expired items about to go are left out). */
  items: number;
  bytes: number;
  /** The size cap: over it, the oldest items go first. */
  capBytes: number;
  /** When the oldest item is deleted by itself. */
  nextExpiryAt: string | null;
  /** Version sets in the trash (of instances that still exist), newest first. */
  sets: TrashedSetView[];
  /** Deleted instances, newest first (their pages are gone, so they are listed here). */
  instances: TrashedInstanceView[];
  /**
   * Everything else, newest first (the instance pages list their own worlds, backups and
   * screenshots too).
   */
  files: TrashedFileView[];
};

/** Anything else in the launcher trash: a world, a backup, a screenshot, the folders "Yeniden yükle" set aside, or a version set whose instance is itself in the trash. */
export type TrashedFileView = {
  trashId: string;
  instanceId: string;
  /** The instance it came from (also when that instance waits in the trash too). */
  instanceName: string | null;
  kind: TrashKind;
  /** A world's own name; a file name for the others (the UI words them). */
  name: string;
  fileName: string;
  deletedAt: string | null;
  sizeBytes: number;
  /** "Geri al" can put it back into its instance (through `trash_restore`). */
  restorable: boolean;
};

/** An instance deleted from the library that waits in the launcher trash; "Geri al" brings it back through `instance_restore`. */
export type TrashedInstanceView = {
  trashId: string;
  name: string;
  deletedAt: string | null;
  sizeBytes: number;
};

/** A version set in the launcher trash. */
export type TrashedSetView = {
  trashId: string;
  instanceId: string;
  instanceName: string;
  minecraft: string;
  deletedAt: string | null;
  sizeBytes: number;
};

/** What a run sends while it goes. */
export type TroubleshootEvent =
  | { type: "plan"; checks: Check[] }
  | { type: "finding"; finding: Finding };

/** The instance the checks looked at, for the summary. */
export type TroubleshootInstance = {
  kind: InstanceKind;
  minecraft: string;
  loader: LoaderKind;
  loaderVersion: string | null;
  /** The Zorvanta pack's version. */
  packVersion: string | null;
};

/** A run's result. */
export type TroubleshootReport = {
  findings: Finding[];
  system: TroubleshootSystem;
  instance: TroubleshootInstance | null;
};

/** The computer, for the summary. */
export type TroubleshootSystem = {
  launcher: string;
  debug: boolean;
  os: string;
  arch: string;
  memoryMb: number;
};

/** A mod the crash dialog can turn off. */
export type TurnOffView = {
  file: string;
  name: string;
};

/** A copy of a duplicated mod that the launcher turned off before a launch. */
export type TurnedOffView = {
  /** The mod's name. */
  name: string;
  /** The file turned off; `mods_undo_duplicates` puts it back. */
  file: string;
};

/** Why a profile cannot come over. */
export type Unsupported =
  | { kind: "loader"; name: string }
  | { kind: "unknownVersion" };

export type UpdateProgress = {
  downloaded: number;
  total: number | null;
  done: boolean;
};

export type UpdateStatus = {
  state: string;
  current: string;
  version: string | null;
  notes: string | null;
};

/** Where `update_apply` is; streamed over its progress channel. */
export type UpdateStep = "stoppingDiz" | "installing";

export type UpgradedView = {
  name: string;
  version: string;
  neededBy: string[];
};

/** Why the settings could not be saved: the server address check, then the form's "Eksik Bilgi" warnings in its order, with the pattern checks next to the auto-respond one. */
export type ValidationIssue =
  | "invalidServerHost"
  | "loginCommandsEmpty"
  | "autoRespondNoRules"
  | { autoRespondPattern: { rule: number; problem: PatternProblem } }
  | "schedulerNoTasks";

/** One entry of the game version picker; versions that share a network protocol are listed once. */
export type VersionOption = {
  /** Written to the DIZ client exactly as it stands, and kept as the account's version; "auto" for the first entry. */
  value: string;
  /** The range of game versions shown to the player, such as "1.21.9 – 1.21.10"; "auto" for the first entry. */
  label: string;
  /** The catalogue's recommended entry. */
  recommended: boolean;
  /** The automatic entry (the page words its label itself). */
  auto: boolean;
};

/** One version an instance can be on: an offered version, its current one, or one it keeps a set for. */
export type VersionOptionView = {
  /** The Minecraft version. */
  minecraft: string;
  /** The instance is on this version now. */
  current: boolean;
  /** The instance keeps a set of mods and settings for this version. */
  hasSet: boolean;
  /** The recommended version, listed even when it is a snapshot. */
  recommended: boolean;
};

export type VersionOptionsView = {
  /** The version the instance is on now. */
  current: string;
  /** The instance follows a pack. */
  managed: boolean;
  /** The instance's loader. */
  loader: LoaderKind;
  /** Newest first. */
  options: VersionOptionView[];
  /** The list could only be partly loaded: no network and nothing cached. */
  partial: boolean;
  /** The game of this instance is running. */
  gameRunning: boolean;
};

/** The player's own version of a pack mod. */
export type VersionOverrideView = {
  versionNumber: string;
  kind: OverrideKind;
  /** For "needed": the mods that needed it, by name. */
  neededBy: string[];
};

export type VoiceAnswer = {
  refused: VoiceRefusal | null;
  retryAfter: number | null;
  until: number | null;
};

/** What the settings backup carries of voice chat. */
export type VoiceBackup = {
  settings?: VoiceSettings;
  people?: Partial<{ [key in string]: VoicePersonPrefs }>;
};

/** The call the player started. */
export type VoiceCalling = {
  friend: string;
  until: number;
};

export type VoiceCrewOp =
  | { op: "edit"; crew: string; room: string; name: string; max: number | null; shareBy: ShareBy | null; ptt: boolean | null }
  | { op: "order"; crew: string; rooms: string[] }
  | { op: "remove"; crew: string; room: string; empty: boolean }
  | { op: "move"; crew: string; person: string; room: string };

export type VoiceCrewRoom = {
  id: string;
  name: string;
  general: boolean;
  people: string[];
  max: number | null;
  own: boolean;
  live: string[];
  ptt: boolean;
};

/** One crew's rooms in the order to show them. */
export type VoiceCrewRooms = {
  crew: string;
  rooms: VoiceCrewRoom[];
  canAdd: boolean;
  manage: boolean;
  crewMax: number;
  ptt: boolean;
};

export type VoiceDevice = {
  id: string;
  label: string;
};

export type VoiceDevices = {
  inputs: VoiceDevice[];
  outputs: VoiceDevice[];
};

/**
 * Discord's shortcuts as ours (`voice_discord_offer`): the card lists those set; copying fills
 * ours with them.
 */
export type VoiceDiscordOffer = {
  pushToTalk: VoiceKey | null;
  mute: VoiceKey | null;
  deafen: VoiceKey | null;
  pushToTalkMode: boolean;
  skipped: VoiceShortcut[];
};

/** A shortcut's key, with the modifiers held with it. */
export type VoiceKey =
  | { kind: "keyboard"; code: string; label?: string; mods?: VoiceModifier[] }
  | { kind: "mouse"; button: VoiceMouseButton; mods?: VoiceModifier[] };

/** The input that a key check is about: the key and the shortcut it would be. */
export type VoiceKeyAsk = {
  key: VoiceKey;
  /** Which shortcut the key would be. */
  shortcut: VoiceShortcut;
};

export type VoiceKeyCheck = "gameVoiceChat" | "overlay" | "game" | "languageSwitch" | "taken" | "typing";

/** Someone else's share in the room. */
export type VoiceLiveShare = {
  person: string;
  n: number;
  kind: ShareKind;
  audio: boolean;
  preset: SharePreset;
  fps: number;
  watchers: number;
  since: number;
  th: number | null;
  st: ShareSt;
};

/** The player in the room. */
export type VoiceMe = {
  id: string;
  role: VoiceRole;
  mute: boolean;
  deaf: boolean;
  mutedByModerator: boolean;
  talking: boolean;
  quality: VoiceQuality;
  needsKey: boolean;
};

export type VoiceMic = "unknown" | "ok" | "denied" | "missing";

/** A missed call. */
export type VoiceMissed = {
  room: string;
  from: string;
  at: number;
  joinable: boolean;
};

export type VoiceModAction =
  | { act: "mute"; person: string }
  | { act: "unmute"; person: string }
  | { act: "kick"; person: string }
  | { act: "unkick"; person: string }
  | { act: "move"; person: string; room: string }
  | { act: "mod"; person: string }
  | { act: "unmod"; person: string }
  | { act: "rename"; name: string }
  | { act: "close" };

export type VoiceModifier = "ctrl" | "shift" | "alt";

export type VoiceMouseButton = "middle" | "back" | "forward";

/** One of the player's shares. */
export type VoiceMyShare = {
  n: number;
  kind: ShareKind;
  label: string;
  phase: ShareMinePhase;
  audio: boolean;
  preset: SharePreset;
  fps: number;
  watchers: string[];
  /** When the share began, Unix seconds. */
  since: number;
  th: number | null;
  source: ShareSource;
  st: ShareSt;
  hold: ShareHoldWhy | null;
  holdUntil: number | null;
  motion: ShareMotion;
  cursor: boolean;
  thumbs: boolean;
};

/** The player's invite that still rings. */
export type VoiceOutRing = {
  to: string;
  until: number;
};

/** Someone else in the room. */
export type VoicePerson = {
  id: string;
  role: VoiceRole;
  mute: boolean;
  deaf: boolean;
  mutedByModerator: boolean;
  quality: VoiceQuality;
  speaking: boolean;
  volume: number;
  mutedForMe: boolean;
  /** When they came in (Unix seconds). */
  joinedAt: number;
  can: VoicePowers;
};

/** One person's choices on this computer. */
export type VoicePersonPrefs = {
  /** The person's volume for the player; percent. */
  volume?: number;
  /** "Sustur (yalnız sen)". */
  muted?: boolean;
};

/** Where the player's stay is. */
export type VoicePhase = "joining" | "live" | "reconnecting";

/** A leader's or moderator's actions on one person. */
export type VoicePowers = {
  mute: boolean;
  kick: boolean;
  moveTo: boolean;
  moderator: boolean;
};

/** Someone in the room as their card names them. */
export type VoiceProfile = {
  id: string;
  name: string;
  avatar: string;
  avatarUrl: string | null;
  marks: string[];
};

export type VoiceQuality = "good" | "weak" | "bad";

export type VoiceRefusal = "off" | "unreachable" | "rateLimited" | "accountLimited" | "staffMuted" | "roomFull" | "roomsFull" | "roomGone" | "kicked" | "notMember" | "notAllowed" | "notFound" | "invalidName" | "nameRejected" | "oldLauncher" | "failed" | "nothing";

/** A call or invite ringing for the player. */
export type VoiceRing = {
  room: string;
  from: string;
  with: string[];
  until: number;
};

export type VoiceRole = "leader" | "moderator" | "member";

export type VoiceRoomKind = "friend" | "crew";

/** The room the player is in. */
export type VoiceRoomView = {
  id: string;
  kind: VoiceRoomKind;
  crew: string | null;
  name: string | null;
  general: boolean;
  max: number;
  phase: VoicePhase;
  me: VoiceMe;
  people: VoicePerson[];
  ringing: VoiceOutRing[];
  canRename: boolean;
  canClose: boolean;
  ptt: boolean;
  chat: boolean;
  grew: boolean;
};

/** The content of "Settings → Sesli sohbet". */
export type VoiceSettings = {
  /** "Sesli sohbet". */
  enabled?: boolean;
  /** The microphone; null is the system's default. */
  inputDevice?: string | null;
  /** Where voices play; null is the system's default. */
  outputDevice?: string | null;
  mode?: VoiceTalkMode;
  /** The "Bas-konuş" key. */
  pushToTalkKey?: VoiceKey | null;
  /** The "Mikrofonu kapat/aç" shortcut. */
  muteKey?: VoiceKey | null;
  /** The "Sağırlaştır" shortcut. */
  deafenKey?: VoiceKey | null;
  /** "Gürültü engelleme". */
  noiseSuppression?: boolean;
  /** "Yankı önleme". */
  echoCancellation?: boolean;
  /** "Otomatik ses seviyesi". */
  autoGain?: boolean;
  /** "Hassasiyet": null is "Otomatik"; otherwise 0 to 100. */
  sensitivity?: number | null;
  /** "Mikrofon sesi", percent. */
  micVolume?: number;
  /** "Sesli sohbet sesleri". */
  sounds?: boolean;
  /** "Aramadan önce sor". */
  askBeforeCall?: boolean;
  /** "Ses seviyesi", percent. */
  outputVolume?: number;
  /** "Ekran paylaşımı". */
  share?: VoiceShareSettings;
  /** "Mesaj Önizlemelerini Göster". */
  peek?: boolean;
};

/** Settings → "Sesli sohbet" → "Ekran paylaşımı". */
export type VoiceShareSettings = {
  /** "Kalite". */
  quality?: SharePreset;
  /** "Sesi de paylaş". */
  audio?: boolean;
  /** "Netlik ↔ Akıcılık". */
  motion?: ShareMotion;
  /** "Kare hızı": 15, 30 or 60; null follows the quality. */
  fps?: number | null;
  /** "İmleci göster". */
  cursor?: boolean;
  /** "Launcher'ı yayında gizle". */
  hideLauncher?: boolean;
  /** "Paylaşırken bildirimleri gizle". */
  quiet?: boolean;
  /** "Ses kaynağı". */
  audioSource?: ShareAudioSource;
  /** "Kendi önizlememi göster". */
  selfPreview?: boolean;
  /** The "Yayın" window stays on top. */
  alwaysOnTop?: boolean;
  /** "Biri Konuşunca Yayın Sesini Kıs". */
  duck?: boolean;
  /** "Kısma Miktarı", percent, held to 20–90. */
  duckLevel?: number;
  /** "Ben Konuşunca da Kıs". */
  duckSelf?: boolean;
  /** "Yayın Kalitesi" while watching. */
  viewQuality?: ShareViewQuality;
  /** "Önizleme Resmini Paylaş". */
  thumbs?: boolean;
};

/** Screen sharing in the room now (`VoiceState.share`). */
export type VoiceShareView = {
  on: boolean;
  service: boolean;
  crewMods: string[];
  canShare: boolean;
  allowed: boolean;
  open: boolean;
  shareBy: ShareBy;
  canSetShareBy: boolean;
  onTop: boolean;
  mineMax: number;
  maxPreset: SharePreset;
  audio: boolean;
  mine: VoiceMyShare[];
  live: VoiceLiveShare[];
  watching: VoiceWatch[];
  surface: ShareSurface;
  stillAsking: boolean;
  volumes: Partial<{ [key in string]: VoiceStreamVolume }>;
  names: Partial<{ [key in string]: string }>;
  edit: boolean;
  hwMax: SharePreset;
};

export type VoiceShortcut = "pushToTalk" | "mute" | "deafen";

/** Voice chat now, whole. */
export type VoiceState = {
  available: boolean;
  enabled: boolean;
  room: VoiceRoomView | null;
  calling: VoiceCalling | null;
  rings: VoiceRing[];
  missed: VoiceMissed[];
  crews: VoiceCrewRooms[];
  crewRoomsMax: number;
  mic: VoiceMic;
  devices: VoiceDevices;
  testing: boolean;
  profiles: VoiceProfile[];
  presence: Partial<{ [key in string]: PresenceVoice }>;
  volumeMax: number;
  backupRev: number;
  askBeforeCall: boolean;
  togetherSince: number | null;
  share: VoiceShareView;
};

/** A sharer's stream sound for the player, kept per person like their voice. */
export type VoiceStreamVolume = {
  /** Percent, 0 to the voice state's `volumeMax` (at most 200). */
  volume: number;
  /** The stream is muted for the player. */
  muted: boolean;
};

export type VoiceTalkMode = "voice" | "pushToTalk";

/** A share the player watches. */
export type VoiceWatch = {
  person: string;
  n: number;
  layer: ShareLayer;
  phase: ShareWatchPhase;
};

export type WatchCmd =
  | { t: "offer"; sdp: string; mids: WatchMid[]; fresh: boolean }
  | { t: "ice"; ice: EngineIce }
  | { t: "reset"; keepTurn: boolean };

export type WatchMid = {
  mid: string;
  /** The one who shares. */
  person: string;
  n: number;
  /** `video` or `audio`. */
  video: boolean;
};

export type WatchReport =
  | { t: "answer"; sdp: string }
  | { t: "needTurn" }
  | { t: "connected" }
  | { t: "lost" };

export type WorldBackupView = {
  fileName: string;
  sizeBytes: number;
  createdAt: string | null;
  worldFolder: string | null;
  worldName: string | null;
  valid: boolean;
  reason: BackupReason | null;
};

export type WorldDetailView = {
  folder: string;
  name: string;
  gameMode: string;
  hardcore: boolean;
  cheats: boolean;
  lastPlayedAt: string | null;
  sizeBytes: number;
  iconUrl: string | null;
  version: string | null;
  readable: boolean;
};

/** The game mode guests play in (`survival`, `creative`, `adventure`). */
export type WorldGameMode = "survival" | "creative" | "adventure";

export type WorldGuest = {
  friend: string;
  name: string;
  avatar?: string;
  avatarUrl?: string;
  /** The in-game name they came with, once they reached the world. */
  gameName?: string;
  state: WorldGuestState;
};

/** A friend in the player's world session. */
export type WorldGuestState = "pending" | "invited" | "joining" | "in";

/** The answer of `host_invite`: `sent`, or why not. */
export type WorldInviteOutcome = "sent" | "daily" | "session" | "limited";

/** A friend's world invite. */
export type WorldInviteView = {
  /** The world session; one invite per session. */
  session: string;
  from: string;
  name: string;
  avatar?: string;
  avatarUrl?: string;
  mc: string;
  guests: number;
  max: number;
  /** Unix seconds. */
  at: number;
  quiet: boolean;
  join?: WorldJoinStage | null;
};

/** The answer to a join's question. */
export type WorldJoinAnswer =
  | { kind: "copy"; name: string }
  | { kind: "install" }
  | { kind: "account"; accountId: string };

/** What a join's window asks. */
export type WorldJoinAsk =
  | { kind: "copy"; mods: number; bytes: number; unknown: number }
  | { kind: "install"; mc: string }
  | { kind: "name"; verdict: WorldNameVerdict; name: string };

/** How a "Katıl" ended. */
export type WorldJoinFailure = "full" | "closed" | "removed" | "unreachable" | "hostPackOld" | "mods";

/** Where a "Katıl" is. */
export type WorldJoinStage =
  | { kind: "preparing"; percent?: number | null }
  | { kind: "ask"; ask: WorldJoinAsk }
  | { kind: "ready"; instanceId: string; port: number; missing: number }
  | { kind: "connecting" }
  | { kind: "in" }
  | { kind: "lost" }
  | { kind: "failed"; failure: WorldJoinFailure };

/** Why a name cannot come in: the host's own (or not a valid name), or bound to another friend. */
export type WorldNameVerdict = "own" | "taken";

/** Why the player's world did not open. */
export type WorldOpenFailure = "limit" | "unavailable";

export type WorldOpenOutcome = "start" | "running" | "cancelled";

/** "Dünyayı aç" from the launcher. */
export type WorldOpenRequest = {
  instanceId: string;
  folder: string;
  mode: WorldGameMode;
  commands: boolean;
  /** Friend ids, at most the guest limit. */
  invite: string[];
};

export type WorldOpenView = {
  open: boolean;
  account: string | null;
};

/** Where an opening from the launcher is. */
export type WorldOpeningStep = "backup" | "starting" | "publishing";

export type WorldView = {
  folder: string;
  name: string;
  gameMode: string;
  lastPlayedAt: string;
  sizeBytes: number;
  iconUrl: string | null;
};

/** The Discord account's link to a game account on Zorvanta. */
export type ZorvantaLink = {
  state: ZorvantaLinkState;
  /** The linked game account (the last known one while `unknown`; null for `none`). */
  name: string | null;
  at: number | null;
  /** When the service last learned it from Quillon; null: never. */
  checkedAt: number | null;
};

export type ZorvantaLinkState = "linked" | "none" | "unknown";

/** The Zorvanta skin as last changed from a launcher (or reset by staff). */
export type ZorvantaSkin = {
  kind: ZorvantaSkinKind;
  variant: SkinVariant;
  /** `premium`: the premium player's name as Mojang writes it. */
  premium: string | null;
  at: number;
  by: ZorvantaSkinBy;
  /** 64×64 PNG data URL; null for `default` and when neither a copy nor Mojang has it. */
  picture: string | null;
};

/** Why the panel can do nothing with the service right now. */
export type ZorvantaSkinAccess = "signedOut" | "off" | "unreachable" | "session" | "ready";

export type ZorvantaSkinBy = "launcher" | "staff";

/** A skin the player picked, checked and ready to save. */
export type ZorvantaSkinChoice = {
  /** Handed back to `save`; lives in the backend for this run. Never shown. */
  id: string;
  kind: ZorvantaSkinChoiceKind;
  /** 64×64 PNG data URL (a 64×32 file is converted already), the base layer opaque. */
  picture: string;
  /** `png`: the file's name; `premium`: the player's name as Mojang writes it. */
  name: string;
  /** `premium`: from the texture. `png`: classic (the interface guesses from the picture). */
  variant: SkinVariant;
  /** `png`: an old 64×32 skin (no slim arms). */
  legacy: boolean;
  /** `png`: more than 5% of the base layer is see-through. */
  blackParts: boolean;
  /** `premium`: the account's own name. */
  own: boolean;
};

export type ZorvantaSkinChoiceKind = "png" | "premium";

/** One job of the player's. */
export type ZorvantaSkinJob = {
  /** Never shown. */
  id: string;
  kind: ZorvantaSkinJobKind;
  state: ZorvantaSkinJobState;
  /** The game account it is for (`link` and `skin`). */
  name: string | null;
  /** `skin`: what it saves. */
  source: ZorvantaSkinKind | null;
  /** Once closed. */
  result: ZorvantaSkinResult | null;
  picture: string | null;
  /** `skin` sent from this computer: its arm model. */
  variant: SkinVariant | null;
  createdAtMs: number;
  updatedAtMs: number;
};

export type ZorvantaSkinJobKind = "link" | "unlink" | "check" | "skin";

export type ZorvantaSkinJobState = "pending" | "working" | "queued" | "done" | "failed" | "cancelled";

export type ZorvantaSkinKind = "png" | "premium" | "default";

/** A new Discord account may not change skins until then. */
export type ZorvantaSkinLimited = {
  until: number;
};

export type ZorvantaSkinLimits = {
  /** Skin changes a day (Dezive, 1–10). */
  perDay: number;
  /** Changes left today (Turkey days; only `applied` counts). */
  left: number;
  /** When today's changes come back. */
  resetAt: number;
  /** Link tries left (the lower of this hour's and today's). */
  linkTriesLeft: number;
  /** After the service turned a link try away as too many: when tries open again. */
  linkRetryAt: number | null;
};

export type ZorvantaSkinLook = {
  picture: string;
  variant: SkinVariant;
  premium: boolean;
};

export type ZorvantaSkinLookup =
  | { status: "found"; choice: ZorvantaSkinChoice }
  | { status: "noAccount" }
  | { status: "noSkin" }
  | { status: "unreachable" };

export type ZorvantaSkinOutcome =
  | { status: "sent"; job: ZorvantaSkinJob }
  | { status: "refused"; refusal: ZorvantaSkinRefusal };

export type ZorvantaSkinOverview = {
  shown: boolean;
  service: ZorvantaSkinService | null;
  link: ZorvantaLink | null;
};

export type ZorvantaSkinPick =
  | { status: "ready"; choice: ZorvantaSkinChoice }
  | { status: "refused"; reason: ZorvantaSkinPickRefusal };

export type ZorvantaSkinPickRefusal = "notPng" | "dimensions" | "tooBig" | "empty" | "unreadable";

/** Why one request was turned away. */
export type ZorvantaSkinRefusal = {
  code: ZorvantaSkinRefusalCode;
  /** `limited`, `blocked`: until when (null: for good). */
  until?: number | null | null;
  /** `otherAccount`, `alreadyLinked`: the linked game account. */
  name?: string | null;
  /** `tries`, `quota`, `unreachable`: seconds until trying again may work. */
  retryAfter?: number | null;
};

/** Why the service (or this launcher) turned a request away before any job. */
export type ZorvantaSkinRefusalCode = "off" | "unreachable" | "session" | "limited" | "blocked" | "restricted" | "pending" | "notLinked" | "otherAccount" | "alreadyLinked" | "quota" | "tries" | "invalidPin" | "invalidSkin" | "choiceGone";

export type ZorvantaSkinResult = {
  code: ZorvantaSkinResultCode;
  /** `otherAccount`: the game account the Discord account is linked to. */
  name?: string | null;
  /** `skinBlocked`: until when (null: for good). */
  until?: number | null | null;
};

/** How a job ended: the service's codes in camelCase; one this version does not know is `error`. */
export type ZorvantaSkinResultCode = "linked" | "unlinked" | "applied" | "notLinked" | "otherAccount" | "minecraftTaken" | "pinInvalid" | "pinExpired" | "paused" | "skinBlocked" | "premiumInvalid" | "premiumDisabled" | "invalidImage" | "mineskinBusy" | "superseded" | "timeout" | "cancelled" | "error";

/** What `save` sends. */
export type ZorvantaSkinSave =
  | { kind: "choice"; id: string; variant: SkinVariant }
  | { kind: "default" }
  | { kind: "undo" };

/** The service's switches as its last answer listed them. */
export type ZorvantaSkinService = {
  /** `mcLink`: linking from the launcher. */
  link: boolean;
  /** `skins`: Zorvanta skins. */
  skins: boolean;
};

export type ZorvantaSkinView = {
  accountId: string;
  name: string;
  access: ZorvantaSkinAccess;
  serverAway: boolean;
  link: ZorvantaLink;
  skin: ZorvantaSkin | null;
  job: ZorvantaSkinJob | null;
  lastJob: ZorvantaSkinJob | null;
  linkJob: ZorvantaSkinJob | null;
  limits: ZorvantaSkinLimits;
  blocked: SkinBlockView | null;
  limited: ZorvantaSkinLimited | null;
  canUndo: boolean;
  onZorvanta: boolean;
};

export const commands = {
  /** Basic facts about the running launcher, shown in "Settings → About". */
  appInfo(): Promise<AppInfo> {
    return invoke<AppInfo>("app_info", {});
  },
  /** Sets the language the UI shows, as `zr_lang` resolves it (the player's pick in "Settings → Genel → Dil", else Turkish in Turkey or on a Turkish system, English otherwise); the backend's own texts follow it from then on (command errors, the tray menu, the Discord presence, the browser sign-in page and the game's first language); `pick` is the player's own choice, absent for "Otomatik", kept in the data folder for the next start so that DIZ accounts that start automatically connect in that language before the page names it; asynchronous so that the tray's updates on the main thread are never waited for on the main thread. */
  appSetLanguage(lang: Lang, pick?: Lang | null): Promise<null> {
    return invoke<null>("app_set_language", { lang, pick });
  },
  /** Whether the selected account is in game: meanwhile the tray's "Oyna" reads "Oyunda" and does nothing; the page calls it when the game starts or ends and when another account is selected (asynchronous for the same reason as `app_set_language`). */
  appTrayInGame(inGame: boolean): Promise<null> {
    return invoke<null>("app_tray_in_game", { inGame });
  },
  accountsList(): Promise<AccountView[]> {
    return invoke<AccountView[]>("accounts_list", {});
  },
  accountAddOffline(name: string): Promise<Result<AccountView>> {
    return invokeResult<AccountView>("account_add_offline", { name });
  },
  /** "Hepsini Ekle": a username account for each of `names` that is a player name and is not saved already in any letter case, all in one write; the active account stays (with none, the first one added becomes active), and the accounts added come back for "Geri Al". */
  accountsAddOfflineMany(names: string[]): Promise<Result<AccountView[]>> {
    return invokeResult<AccountView[]>("accounts_add_offline_many", { names });
  },
  /** The "Geri Al" of `accounts_add_offline_many`: the username accounts it added (`ids`) go again in one write; the others stay. */
  accountsRemoveAdded(ids: string[]): Promise<Result<AccountRemoval>> {
    return invokeResult<AccountRemoval>("accounts_remove_added", { ids });
  },
  /** Browser sign-in with its progress steps streamed over `on_step`: without `relogin` the account is added (or renewed) and becomes active; with `relogin` (an account id) the sign-in renews that account's session and keeps the current selection. */
  accountLoginMicrosoft(onStep: Channel<LoginStep>, relogin?: string | null): Promise<Result<MicrosoftLoginResult>> {
    return invokeResult<MicrosoftLoginResult>("account_login_microsoft", { onStep, relogin });
  },
  accountCancelLogin(): Promise<null> {
    return invoke<null>("account_cancel_login", {});
  },
  accountSetActive(id: string): Promise<Result<null>> {
    return invokeResult<null>("account_set_active", { id });
  },
  /** Removes an account, whose sign-in leaves the keychain at once; `account_undo_remove` can bring it back for a while and `account_forget_removed` makes the removal final sooner. */
  accountRemove(id: string): Promise<Result<AccountRemoval>> {
    return invokeResult<AccountRemoval>("account_remove", { id });
  },
  accountUndoRemove(id: string): Promise<Result<AccountView>> {
    return invokeResult<AccountView>("account_undo_remove", { id });
  },
  /** The undo window of a removal has ended: the copy kept for it is dropped. */
  accountForgetRemoved(id: string): Promise<Result<null>> {
    return invokeResult<null>("account_forget_removed", { id });
  },
  /** Renames an offline account; its UUID follows the name. */
  accountRename(id: string, name: string): Promise<Result<AccountView>> {
    return invokeResult<AccountView>("account_rename", { id, name });
  },
  /** Pins an account to the top of the list, at the end of the pinned ones, or unpins it. */
  accountSetPinned(id: string, pinned: boolean): Promise<Result<AccountView>> {
    return invokeResult<AccountView>("account_set_pinned", { id, pinned });
  },
  /** Saves the player's order of the pinned accounts; ids of unpinned accounts are ignored. */
  accountsReorderPinned(ids: string[]): Promise<Result<null>> {
    return invokeResult<null>("accounts_reorder_pinned", { ids });
  },
  /** Shows a built-in picture ("preset:<slug>") instead of an offline account's head; absent goes back to the head. */
  accountSetAvatar(id: string, avatar?: string | null): Promise<Result<AccountView>> {
    return invokeResult<AccountView>("account_set_avatar", { id, avatar });
  },
  /** Whether a Microsoft account's saved session still works, renewing it when it is about to expire as a launch would; a working session also re-reads the profile when it was not read in the last quarter of an hour, so that a skin or name changed elsewhere reaches the list and the skin history. */
  accountCheckSession(id: string): Promise<Result<SessionCheck>> {
    return invokeResult<SessionCheck>("account_check_session", { id });
  },
  /** Cuts and caches the heads that are missing (Mojang textures for Microsoft accounts, default skins from local client jars for offline ones) and returns how many were added; `accounts_list` then carries them. */
  accountsEnsureHeads(): Promise<Result<number>> {
    return invokeResult<number>("accounts_ensure_heads", {});
  },
  accountImportLegacy(): Promise<Result<LegacyAccountImport>> {
    return invokeResult<LegacyAccountImport>("account_import_legacy", {});
  },
  /** The home content: the cached snapshot at once (refreshed in the background, with the `content-changed` event when something new arrives), or, without a cache, after waiting for the network; absent means "nothing yet" and the page shows its built-in welcome content; whether the mirrors could be reached is `content_status` and the `content-status` event. */
  contentHome(): Promise<Result<HomeView | null>> {
    return invokeResult<HomeView | null>("content_home", {});
  },
  /** Whether the last refresh reached a mirror. */
  contentStatus(): Promise<ContentStatusView> {
    return invoke<ContentStatusView>("content_status", {});
  },
  /** Checks the mirrors again at once (the page calls it when the system reports the network gone or back, so that the offline strip does not wait for the next scheduled refresh); the outcome arrives as `content-status` and, when there is something new, `content-changed`. */
  contentRecheck(): Promise<null> {
    return invoke<null>("content_recheck", {});
  },
  discordUpdate(context: PresenceContext): Promise<null> {
    return invoke<null>("discord_update", { context });
  },
  discordSetEnabled(enabled: boolean): Promise<null> {
    return invoke<null>("discord_set_enabled", { enabled });
  },
  instancesList(): Promise<Result<InstanceView[]>> {
    return invokeResult<InstanceView[]>("instances_list", {});
  },
  instanceCreate(request: NewInstanceRequest): Promise<Result<InstanceView>> {
    return invokeResult<InstanceView>("instance_create", { request });
  },
  instanceDelete(id: string): Promise<Result<string>> {
    return invokeResult<string>("instance_delete", { id });
  },
  /** "Geri al" of a deleted instance (from the toast, or "Settings → Veri → Çöp kutusu"): it comes back from the launcher trash under its old id when that is free, and with a numbered name when another instance has taken its name meanwhile. */
  instanceRestore(trashId: string): Promise<Result<InstanceView>> {
    return invokeResult<InstanceView>("instance_restore", { trashId });
  },
  instanceDuplicate(id: string): Promise<Result<InstanceView>> {
    return invokeResult<InstanceView>("instance_duplicate", { id });
  },
  instanceOpenFolder(id: string, sub?: string | null): Promise<Result<null>> {
    return invokeResult<null>("instance_open_folder", { id, sub });
  },
  instanceDetail(id: string): Promise<Result<InstanceDetailView>> {
    return invokeResult<InstanceDetailView>("instance_detail", { id });
  },
  instanceUpdateSettings(id: string, settings: InstanceSettingsView): Promise<Result<null>> {
    return invokeResult<null>("instance_update_settings", { id, settings });
  },
  /** The graphics preset of an instance's `options.txt`: "Akıcı", "Dengeli" or "Güzel", "Özel" when the file has values of its own, or the preset the first launch will write. */
  instanceGraphics(id: string): Promise<Result<GraphicsState>> {
    return invokeResult<GraphicsState>("instance_graphics", { id });
  },
  /** Applies the graphics preset the player picked: into `options.txt`, where only the preset's keys change, or kept for the first launch while there is no such file; refused while the instance's game runs. */
  instanceSetGraphics(id: string, preset: GraphicsPreset): Promise<Result<GraphicsState>> {
    return invokeResult<GraphicsState>("instance_set_graphics", { id, preset });
  },
  /** "Settings → Grafik ve FPS": the pick applies at once like `instance_set_graphics`, after a copy of `options.txt` is taken for "Geri al" (`instance_undo_graphics`). */
  instanceSwitchGraphics(id: string, preset: GraphicsPreset): Promise<Result<GraphicsSwitch>> {
    return invokeResult<GraphicsSwitch>("instance_switch_graphics", { id, preset });
  },
  /** "Geri al" after `instance_switch_graphics`: the preset's options go back from that copy; absent when the copy is gone and nothing changed. */
  instanceUndoGraphics(id: string, backup: string): Promise<Result<GraphicsState | null>> {
    return invokeResult<GraphicsState | null>("instance_undo_graphics", { id, backup });
  },
  /** "Settings → Grafik ve FPS": whether the shader pack that Iris draws in the instance's game is on or off; absent when there is none to draw (no Iris among its mods, no pack chosen, or the pack gone). */
  instanceShader(id: string): Promise<Result<ShaderView | null>> {
    return invokeResult<ShaderView | null>("instance_shader", { id });
  },
  /** Turns the instance's shader pack on or off for its next start by changing only Iris's `enableShaders`, so that "Geri al" is the opposite call; refused while the instance's game runs, because Iris keeps its settings in memory and writes them back. */
  instanceSetShader(id: string, on: boolean): Promise<Result<ShaderView | null>> {
    return invokeResult<ShaderView | null>("instance_set_shader", { id, on });
  },
  /** Switches a mod on or off: a recommended mod of the official pack changes the mod centre selection (the pack sync installs or removes its file); any other mod's file moves between the names "x.jar" and "x.jar.disabled". */
  modSetEnabled(instanceId: string, fileName: string, enabled: boolean): Promise<Result<null>> {
    return invokeResult<null>("mod_set_enabled", { instanceId, fileName, enabled });
  },
  /** Adds, changes, removes or puts back one server of the instance's `servers.dat` (positions count listed servers only); refused while the instance's game runs, because the game keeps the list in memory and writes it back over any change. */
  instanceServersEdit(instanceId: string, edit: ServerEdit): Promise<Result<ServerEditView>> {
    return invokeResult<ServerEditView>("instance_servers_edit", { instanceId, edit });
  },
  /** The sub-servers offered for `instance_id`, in the order the maker's content gives; none while the remote switch `features.subServers` is off, while the instance joins no Zorvanta server, or while the game would not get the launcher's own overlay mod (not Fabric, no overlay jar for its version, or the overlay and the chat's emoji picker both off), because that mod sends the pick's command. */
  instanceSubServers(instanceId: string): Promise<Result<SubServerView[]>> {
    return invokeResult<SubServerView[]>("instance_sub_servers", { instanceId });
  },
  /** Whether this player is a beta tester (the friends service answers "member"), for the rows marked "Yalnız testçiler"; false while the gate is off, nobody is signed in, the friends feature is off or the service cannot tell, and the lobby still applies its own rules. */
  subServersTester(): Promise<Result<boolean>> {
    return invokeResult<boolean>("sub_servers_tester", {});
  },
  /** Mojang's version list, newest first, with the launcher's recommended version marked; a recommendation that Mojang does not list marks nothing. */
  minecraftVersions(): Promise<Result<McVersionView[]>> {
    return invokeResult<McVersionView[]>("minecraft_versions", {});
  },
  loaderVersions(loader: LoaderKind, mcVersion: string): Promise<Result<LoaderVersionView[]>> {
    return invokeResult<LoaderVersionView[]>("loader_versions", { loader, mcVersion });
  },
  launchInstance(instanceId: string, autoJoin: boolean, settings: LaunchSettings, onEvent: Channel<LaunchEventView>): Promise<Result<null>> {
    return invokeResult<null>("launch_instance", { instanceId, autoJoin, settings, onEvent });
  },
  /** Stops the launch: while it is being prepared, downloads and installs end within a second and the launch reports `Cancelled` (its entry stays until it has really stopped, so that cleanup and data moves keep waiting until then); once the game has started but before its window is on screen ("Açılıyor"), the game is closed and reports its exit, never a crash; a game whose window has shown is never closed from here. */
  launchCancel(): Promise<null> {
    return invoke<null>("launch_cancel", {});
  },
  /** Ends the game `game` at once, only at the player's word after the warning. */
  gameKill(game: number): Promise<null> {
    return invoke<null>("game_kill", { game });
  },
  /** "Bağlan" while a game runs: asks the game `game` to close the way its own close button does, so that it leaves a server and saves a singleplayer world as always, and the page starts it again into the server once it has ended; false when nothing of it could be asked (no window yet, or it ended), and the page then offers to end it with its warning (`game_kill`). */
  gameClose(game: number): Promise<boolean> {
    return invoke<boolean>("game_close", { game });
  },
  /** The instances whose games run, each once (used after a page reload and by the views that lock an instance's files while a game of it runs). */
  gameRunning(): Promise<string[]> {
    return invoke<string[]>("game_running", {});
  },
  /** The games an earlier start left running, while this start follows them, oldest first. */
  gameAdopted(): Promise<AdoptedGameView[]> {
    return invoke<AdoptedGameView[]>("game_adopted", {});
  },
  /** Whether another game of `instance_id` fits in the memory the computer has free now (asked before any game beside the running ones): its heap as the launch would set it (the instance's memory setting, "Otomatik" by its enabled mods) plus the Java virtual machine's own share. */
  gameMemoryFits(instanceId: string): Promise<Result<boolean>> {
    return invokeResult<boolean>("game_memory_fits", { instanceId });
  },
  /** Whether the world `world` (its folder name under `saves/`) of `instance_id` is open in a game now: "Devam et" says so before a press, and a world's "Oyna" before any question; read when the page asks (games starting or ending, the pointer over "Devam et"), never on a timer. */
  gameWorldOpen(instanceId: string, world: string): Promise<Result<WorldOpenView>> {
    return invokeResult<WorldOpenView>("game_world_open", { instanceId, world });
  },
  /** The setting "Ekran görüntülerini panoya kopyala" was switched: a game that runs now starts or stops copying its new screenshots to the clipboard at once; each launch also carries the setting. */
  gameCopyScreenshots(enabled: boolean): Promise<null> {
    return invoke<null>("game_copy_screenshots", { enabled });
  },
  /** The setting "Arka planda hazırla" (under "Settings → İndirmeler") and the instance the command bar shows with its version ("mc/loader/loader version"), called whenever one of them changes: a choice makes a run due soon, and a run for another instance, or with the setting off, stops at once. */
  prepareConfigure(enabled: boolean, instanceId?: string | null, version?: string | null): Promise<null> {
    return invoke<null>("prepare_configure", { enabled, instanceId, version });
  },
  /** What the command bar shows now, read after the page has loaded or come back on screen. */
  prepareStatus(): Promise<PrepareStatusView> {
    return invoke<PrepareStatusView>("prepare_status", {});
  },
  /** The page's choices: the setting "Oyun içi katman" (under "Settings → Genel"), the friends notification choices and reduced motion, sent at the page's start and on every change. */
  overlayConfigure(config: OverlayConfig): Promise<null> {
    return invoke<null>("overlay_configure", { config });
  },
  overlayState(): Promise<OverlayStateView> {
    return invoke<OverlayStateView>("overlay_state", {});
  },
  /** The overlay's `connect_in_game` for the page. */
  overlayConnectInGame(target: string, game?: number | null): Promise<ConnectOutcome> {
    return invoke<ConnectOutcome>("overlay_connect_in_game", { target, game });
  },
  /** The page's choice, sent at its start and on every change; the next sync of an official pack install (its next start, the mod centre, background preparation) installs or removes the mods. */
  fastPacksConfigure(enabled: boolean): Promise<null> {
    return invoke<null>("fast_packs_configure", { enabled });
  },
  fastPacksState(instanceId?: string | null): Promise<Result<FastPacksView>> {
    return invokeResult<FastPacksView>("fast_packs_state", { instanceId });
  },
  /** The page's choice, sent at its start and on every change; the next launch follows it. */
  iasSyncConfigure(enabled: boolean): Promise<null> {
    return invoke<null>("ias_sync_configure", { enabled });
  },
  telemetryState(): Promise<TelemetryView> {
    return invoke<TelemetryView>("telemetry_state", {});
  },
  /** The player's switch; switching it off forgets what was not sent yet. */
  telemetryConfigure(enabled: boolean): Promise<TelemetryView> {
    return invoke<TelemetryView>("telemetry_configure", { enabled });
  },
  /** The page has painted and shown the window: the start's time, recorded once per run. */
  telemetryPageReady(): Promise<null> {
    return invoke<null>("telemetry_page_ready", {});
  },
  /** An error the page threw that nothing caught. */
  telemetryPageError(message: string, source: string, line: number, column: number): Promise<null> {
    return invoke<null>("telemetry_page_error", { message, source, line, column });
  },
  /** The hosting view now, read at the page's start; every later change comes as the `host-changed` event. */
  hostState(): Promise<Result<HostView>> {
    return invokeResult<HostView>("host_state", {});
  },
  /** Whether an instance's worlds offer "Arkadaşlarınla oyna", and the world open in its running game. */
  hostPlace(instanceId: string): Promise<Result<HostPlace>> {
    return invokeResult<HostPlace>("host_place", { instanceId });
  },
  /** "Dünyayı aç": first the backup a world needs, then "start" (the page starts the game into the world), "running" (the world opens in place) or "cancelled". */
  hostOpen(request: WorldOpenRequest): Promise<Result<WorldOpenOutcome>> {
    return invokeResult<WorldOpenOutcome>("host_open", { request });
  },
  /** "Vazgeç" during the backup, or the game did not start after all. */
  hostCancelOpen(): Promise<Result<null>> {
    return invokeResult<null>("host_cancel_open", {});
  },
  /** "Davet et" while the world is open. */
  hostInvite(friends: string[]): Promise<Result<WorldInviteOutcome>> {
    return invokeResult<WorldInviteOutcome>("host_invite", { friends });
  },
  /** "Dünyadan çıkar". */
  hostRemove(friend: string): Promise<Result<null>> {
    return invokeResult<null>("host_remove", { friend });
  },
  /** "Paylaşımı kapat". */
  hostStop(): Promise<Result<null>> {
    return invokeResult<null>("host_stop", {});
  },
  /** "Kapat" on a failed opening. */
  hostDismissFailure(): Promise<Result<null>> {
    return invokeResult<null>("host_dismiss_failure", {});
  },
  /** "Zorvanta'te buluşun": these friends get "Birlikte oyna" once the player is on the Zorvanta server. */
  hostMeetOnZorvanta(friends: string[]): Promise<Result<null>> {
    return invokeResult<null>("host_meet_on_zorvanta", { friends });
  },
  /** "Katıl" on a world invite (also "Tekrar dene" and "Yeniden katıl"); `copy_name` comes with "Kurulumu kopyala" and is the copy's name in the player's language. */
  hostJoin(session: string, copyName?: string | null): Promise<Result<null>> {
    return invokeResult<null>("host_join", { session, copyName });
  },
  /** The answer to a join's question. */
  hostAnswer(session: string, answer: WorldJoinAnswer): Promise<Result<null>> {
    return invokeResult<null>("host_answer", { session, answer });
  },
  /** "Vazgeç" on a join, or its game never started. */
  hostCancelJoin(session: string): Promise<Result<null>> {
    return invokeResult<null>("host_cancel_join", { session });
  },
  /** "Kapat" on a world invite. */
  hostDismissInvite(session: string): Promise<Result<null>> {
    return invokeResult<null>("host_dismiss_invite", { session });
  },
  /** "Bağlan" in game: the overlay moves the running game into the world, showing `label`. */
  hostConnectInGame(session: string, label: string): Promise<Result<boolean>> {
    return invokeResult<boolean>("host_connect_in_game", { session, label });
  },
  /** The voice state now, read at the page's start; every later change arrives as the `voice-state` event. */
  voiceState(): Promise<Result<VoiceState>> {
    return invokeResult<VoiceState>("voice_state", {});
  },
  /** "Ara" on a friend: the player waits in the new room while it rings ("Aranıyor…"). */
  voiceCall(friend: string): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_call", { friend });
  },
  /** "Katıl" on a ring, or on a missed call that can still be joined. */
  voiceAccept(room: string): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_accept", { room });
  },
  /** "Reddet" on a ring. */
  voiceDecline(room: string): Promise<Result<null>> {
    return invokeResult<null>("voice_decline", { room });
  },
  /** Takes a missed call off the list. */
  voiceDismissMissed(room: string): Promise<Result<null>> {
    return invokeResult<null>("voice_dismiss_missed", { room });
  },
  /** "Katıl" on a crew room: `room` is one of the crew's live rooms, none for the crew's "Genel". */
  voiceJoinCrew(crew: string, room?: string | null): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_join_crew", { crew, room });
  },
  /** "Yeni oda" in a crew; the player joins the new room at once. */
  voiceNewCrewRoom(crew: string): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_new_crew_room", { crew });
  },
  /** A change of a crew's rooms from the crew page ("Odayı düzenle", the order, "Odayı sil", a crewmate dragged to another room); the crew's new list arrives as `voice-state`. */
  voiceCrewChange(op: VoiceCrewOp): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_crew_change", { op });
  },
  /** "Ayrıl", and also "İptal" on the "Aranıyor…" pill: the call ends with it. */
  voiceLeave(): Promise<Result<null>> {
    return invokeResult<null>("voice_leave", {});
  },
  /** "Tekrar dene" after "Bağlanamadı.". */
  voiceRetry(): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_retry", {});
  },
  /** "Mikrofonu kapat" / "Mikrofonu aç"; opening the microphone also ends "Sağırlaştır". */
  voiceSetMute(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_set_mute", { on });
  },
  /** "Sağırlaştır" / "Sağırlaştırmayı kaldır". */
  voiceSetDeaf(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_set_deaf", { on });
  },
  /** A person's volume for the player, in percent from 0 to 200, remembered on this computer. */
  voiceSetVolume(person: string, percent: number): Promise<Result<null>> {
    return invokeResult<null>("voice_set_volume", { person, percent });
  },
  /** "Sustur (yalnız sen)", remembered on this computer. */
  voiceSetMutedForMe(person: string, on: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_set_muted_for_me", { person, on });
  },
  /** "Davet et": a friend into a friend room, or a crewmate into a crew room. */
  voiceInvite(friend: string): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_invite", { friend });
  },
  /** "İptal" on the player's invite while it rings. */
  voiceCancelInvite(friend: string): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_cancel_invite", { friend });
  },
  /** A leader's or moderator's action: "Herkes için sustur", "Odadan çıkar" and its "Geri al", "Taşı", "Moderatör yap", the room's name, "Odayı kapat". */
  voiceModerate(action: VoiceModAction): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("voice_moderate", { action });
  },
  /** The settings shown under Settings → "Sesli sohbet". */
  voiceSettings(): Promise<Result<VoiceSettings>> {
    return invokeResult<VoiceSettings>("voice_settings", {});
  },
  /** Saves Settings → "Sesli sohbet" and answers the settings as kept: a key used by two shortcuts stays with the first, and every value is held to its range. */
  voiceSaveSettings(settings: VoiceSettings): Promise<Result<VoiceSettings>> {
    return invokeResult<VoiceSettings>("voice_save_settings", { settings });
  },
  /** What the key picker says about a key: that it is Simple Voice Chat's, the overlay's or the game's, that it is Left Alt, or that another shortcut has it. */
  voiceCheckKey(ask: VoiceKeyAsk): Promise<Result<VoiceKeyCheck>> {
    return invokeResult<VoiceKeyCheck>("voice_check_key", { ask });
  },
  /** Discord's push-to-talk, mute and deafen keys on this computer, offered once when the player first opens voice chat; null when the offer was answered before or Discord has nothing to copy; Discord's local files are read only at this call, never at the launcher's start, and nothing leaves the computer. */
  voiceDiscordOffer(): Promise<Result<VoiceDiscordOffer | null>> {
    return invokeResult<VoiceDiscordOffer | null>("voice_discord_offer", {});
  },
  /** The answer to that offer: "Kopyala" (`copy`) fills the shortcuts, "Hayır" leaves them; the offer never comes again; answers the settings as kept. */
  voiceDiscordAnswer(copy: boolean): Promise<Result<VoiceSettings>> {
    return invokeResult<VoiceSettings>("voice_discord_answer", { copy });
  },
  /** The voice settings page opened (`open`) or closed; while it is open the voice engine runs for the device lists and the microphone's level bar. */
  voiceSetup(open: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_setup", { open });
  },
  /** "Mikrofonu dene": the player hears themselves; nothing is sent anywhere. */
  voiceSelfTest(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_self_test", { on });
  },
  /** "Ayarları aç" under "Mikrofona izin verilmedi.": opens the operating system's microphone privacy page (Windows'). */
  voiceOpenMicSettings(): Promise<Result<null>> {
    return invokeResult<null>("voice_open_mic_settings", {});
  },
  /** The voice chat part of the settings backup; the page adds it under the key `voice`. */
  voiceBackup(): Promise<Result<VoiceBackup>> {
    return invokeResult<VoiceBackup>("voice_backup", {});
  },
  /** Applies the voice part of a downloaded backup; this computer's audio devices stay as they are. */
  voiceRestore(backup: VoiceBackup): Promise<Result<null>> {
    return invokeResult<null>("voice_restore", { backup });
  },
  /** The page shows the live meters (`on`: its window is on screen with a room's pill or panel) or not; `voice-levels` events come only meanwhile, and the voice page measures only then. */
  voiceLevels(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_levels", { on });
  },
  /** The players whom the player ignores on this computer (empty while that switch is off): their rings stay quiet here, in the desktop's notifications and in the game, and wait in the missed list without a word. */
  voiceIgnored(ids: string[]): Promise<Result<null>> {
    return invokeResult<null>("voice_ignored", { ids });
  },
  /** A launcher text field has the keyboard (`on`) or no longer; meanwhile single keys without Ctrl, Alt or Shift (push-to-talk "V", mute "M") do nothing, so typing never opens the microphone; this holds only while the launcher's window is the one in front. */
  voiceTyping(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("voice_typing", { on });
  },
  /** "Gönder" in the voice room's chat, with a text or a sticker; waits for the room's answer. */
  voiceChatSend(room: string, text?: string | null, sticker?: string | null): Promise<Result<RoomChatSend>> {
    return invokeResult<RoomChatSend>("voice_chat_send", { room, text, sticker });
  },
  /** "Sil" on a room chat message (the player's own; a leader or moderator may delete anyone's); null when the message went. */
  voiceChatDelete(room: string, id: string): Promise<Result<RoomChatError | null>> {
    return invokeResult<RoomChatError | null>("voice_chat_delete", { room, id });
  },
  /** "Rapor Et" on a room chat message: the message as the room sealed it, with the ones before it, goes to Zorvanta's moderators by the friends service's report path; null when the report went. */
  voiceChatReport(room: string, id: string, reason: ReportReason, note?: string | null): Promise<Result<RoomChatError | null>> {
    return invokeResult<RoomChatError | null>("voice_chat_report", { room, id, reason, note });
  },
  /** The room chat's messages that this launcher holds, read at the page's start; `voice-chat` events bring the rest. */
  voiceChatLog(room: string): Promise<Result<RoomChatMsg[]>> {
    return invokeResult<RoomChatMsg[]>("voice_chat_log", { room });
  },
  /** The voice page (the hidden `voice` window only) hands over its channel for the launcher's commands; the launcher configures the page and, in a room, starts the call. */
  voicePageAttach(onCommand: Channel<EngineCommand>): Promise<Result<null>> {
    return invokeResult<null>("voice_page_attach", { onCommand });
  },
  /** The voice page (the hidden `voice` window only) reports what happened there. */
  voicePageReport(report: PageReport): Promise<Result<null>> {
    return invokeResult<null>("voice_page_report", { report });
  },
  /** The share picker's list: "Oyunu paylaş" (the game the launcher runs), then windows and screens; their thumbnails are made at this call, once per opening of the picker. */
  shareSources(): Promise<Result<ShareSources>> {
    return invokeResult<ShareSources>("share_sources", {});
  },
  /** "Paylaş": null when the share started; the state says "Yayında" once the room answers. */
  shareStart(source: ShareSource, label: string): Promise<Result<ShareRefusal | null>> {
    return invokeResult<ShareRefusal | null>("share_start", { source, label });
  },
  /** "Durdur" on one of the player's shares. */
  shareStop(n: number): Promise<Result<null>> {
    return invokeResult<null>("share_stop", { n });
  },
  /** "İzle": null when the watch was asked for. */
  shareWatch(person: string, n: number): Promise<Result<ShareRefusal | null>> {
    return invokeResult<ShareRefusal | null>("share_watch", { person, n });
  },
  /** "İzlemeyi bırak". */
  shareUnwatch(person: string, n: number): Promise<Result<null>> {
    return invokeResult<null>("share_unwatch", { person, n });
  },
  /** The tile of a watched share grew or shrank: the full or the small layer. */
  shareWatchLayer(person: string, n: number, layer: ShareLayer): Promise<Result<null>> {
    return invokeResult<null>("share_watch_layer", { person, n, layer });
  },
  /** A page that watches (the main window, or the "Yayın" window) hands over its channel. */
  shareWatchAttach(onCommand: Channel<WatchCmd>): Promise<Result<null>> {
    return invokeResult<null>("share_watch_attach", { onCommand });
  },
  /** The watching page's report: its answer, its need of TURN, connected, lost. */
  shareWatchReport(report: WatchReport): Promise<Result<null>> {
    return invokeResult<null>("share_watch_report", { report });
  },
  /** The watching page went out of sight (minimized, in the tray, the game in front) or came back. */
  shareWatchVisible(visible: boolean): Promise<Result<null>> {
    return invokeResult<null>("share_watch_visible", { visible });
  },
  /** "Evet" on "Hâlâ izliyor musun?", and any touch of the stage as well. */
  shareWatchStill(): Promise<Result<null>> {
    return invokeResult<null>("share_watch_still", {});
  },
  /** "Ayrı pencerede aç" (`open`), or back into the launcher's window. */
  sharePopout(open: boolean): Promise<Result<null>> {
    return invokeResult<null>("share_popout", { open });
  },
  /** "Her zaman üstte" on the "Yayın" window: for this window now, and for the next one. */
  sharePopoutOnTop(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("share_popout_on_top", { on });
  },
  /** The watching window fills the screen, or stops filling it. */
  shareFullscreen(on: boolean): Promise<Result<null>> {
    return invokeResult<null>("share_fullscreen", { on });
  },
  /** A sharer's stream sound for the player: a percent from 0 to the voice state's `volumeMax` (up to 200), and muted or not. */
  shareStreamVolume(person: string, volume: number, muted: boolean): Promise<Result<null>> {
    return invokeResult<null>("share_stream_volume", { person, volume, muted });
  },
  /** "Paylaşımı durdur" on someone else's share, by a leader or moderator; the room checks the right. */
  shareUnshare(person: string, n: number): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("share_unshare", { person, n });
  },
  /** "Kim paylaşabilir" in a friend room, by its leader; the room checks the right. */
  shareSetSharers(who: ShareBy): Promise<Result<VoiceAnswer>> {
    return invokeResult<VoiceAnswer>("share_set_sharers", { who });
  },
  /** The hover card's still picture of share `n` of `user` in `room` (the player's own share from this computer): `image` (a `data:` URL), `locked` (the player may not join that room, so no picture) or `none`; a fetched picture serves for 20 s, and a newer picture announced in the player's room (`th`) is asked for at once. */
  shareThumb(room: string, user: string, n: number): Promise<Result<ShareThumb>> {
    return invokeResult<ShareThumb>("share_thumb", { room, user, n });
  },
  /** "Ekranı Değiştir": share `source` in share `n` instead, the watchers staying; null when the request went to the publisher; the outcome comes in the state and as `share-notice` (`switched`, `switchFailed`). */
  shareSwitch(n: number, source: ShareSource, label: string): Promise<Result<ShareRefusal | null>> {
    return invokeResult<ShareRefusal | null>("share_switch", { n, source, label });
  },
  /** A live change of share `n` ("Kalite", "Kare Hızı", "Görüntü", "İmleci Göster", "Sesi de Paylaş", "Önizleme Resmini Paylaş"): null when asked; the values that the room applied come in the state. */
  shareUpdate(n: number, change: ShareChange): Promise<Result<ShareRefusal | null>> {
    return invokeResult<ShareRefusal | null>("share_update", { n, change });
  },
  /** "Duraklat" (`on`) / "Sürdür": the watchers see a blank picture meanwhile. */
  shareHold(n: number, on: boolean): Promise<Result<ShareRefusal | null>> {
    return invokeResult<ShareRefusal | null>("share_hold", { n, on });
  },
  /** The player's own small live preview of share `n` while its card is on screen, as `share-preview` events, at most twice a second and only for new frames. */
  sharePreview(n: number, on: boolean): Promise<Result<null>> {
    return invokeResult<null>("share_preview", { n, on });
  },
  /** What the "Yayın" window plays streams with, since that window cannot read voice chat's settings; changes come as `share-audio`. */
  sharePopoutAudio(): Promise<Result<PopoutAudio>> {
    return invokeResult<PopoutAudio>("share_popout_audio", {});
  },
  /** The watching choices ("Yayın Kalitesi", "Biri Konuşunca Yayın Sesini Kıs" and its amount), from either window. */
  shareViewPrefs(change: ShareViewPrefs): Promise<Result<null>> {
    return invokeResult<null>("share_view_prefs", { change });
  },
  /** Server List Ping of a game server; never fails: an unreachable server is reported as offline; without a name and an address it pings the featured server that the maker publishes, else the community's own default server. */
  serverStatus(name?: string | null, address?: string | null): Promise<ServerStatusView> {
    return invoke<ServerStatusView>("server_status", { name, address });
  },
  /** Runs every check once, sending each row over `on_event` as it settles; `instance_id` is the instance that Play starts (its Java, memory, mods and last crash), and without it the game rows are left out. */
  troubleshootRun(instanceId: string | null, onEvent: Channel<TroubleshootEvent>): Promise<Result<TroubleshootReport>> {
    return invokeResult<TroubleshootReport>("troubleshoot_run", { instanceId, onEvent });
  },
  /** The crash dialog of the instance's last crash (the row's "Ayrıntılar"), built again from the diagnosis kept when the crash happened, against the mods folder as it is now; none when the crash is resolved, old or gone. */
  troubleshootCrash(instanceId: string): Promise<Result<CrashView | null>> {
    return invokeResult<CrashView | null>("troubleshoot_crash", { instanceId });
  },
  /** Opens the system's date and time settings, the clock row's fix: the Settings page on Windows, the System Settings pane on macOS; Linux desktops have no common one, and the row offers no fix there. */
  troubleshootOpenClock(): Promise<Result<null>> {
    return invokeResult<null>("troubleshoot_open_clock", {});
  },
  dizOverview(): Promise<DizAccountView[]> {
    return invoke<DizAccountView[]>("diz_overview", {});
  },
  dizAdd(nickname: string): Promise<Result<null>> {
    return invokeResult<null>("diz_add", { nickname });
  },
  dizRemove(id: string): Promise<Result<null>> {
    return invokeResult<null>("diz_remove", { id });
  },
  /** Connects one account; when the DIZ client is missing it is fetched first (the content index is refreshed when the launcher knows no build of it), the account's card showing the progress, and stopping the account ends the wait. */
  dizConnect(id: string): Promise<Result<null>> {
    return invokeResult<null>("diz_connect", { id });
  },
  dizDisconnect(id: string): Promise<null> {
    return invoke<null>("diz_disconnect", { id });
  },
  /** Connects every idle account, staggered: it runs in the background with 15 s between accounts, and progress arrives as DIZ events. */
  dizConnectAll(): Promise<null> {
    return invoke<null>("diz_connect_all", {});
  },
  dizStopAll(): Promise<Result<null>> {
    return invokeResult<null>("diz_stop_all", {});
  },
  dizSend(id: string, line: string): Promise<Result<null>> {
    return invokeResult<null>("diz_send", { id, line });
  },
  dizConsole(id: string): Promise<ConsoleLineView[]> {
    return invoke<ConsoleLineView[]>("diz_console", { id });
  },
  /** The server's dialog of the account as its console card shows it; none while the account has none. */
  dizDialog(id: string): Promise<DizDialogView | null> {
    return invoke<DizDialogView | null>("diz_dialog", { id });
  },
  /** What the game's pause screen and quick actions key open for the account (DIZ client 4.2.5): `{pause?, quick?}`, each `{label, labelSt?}`, as JSON text that the view checks again (`safeMenus`); a press `{open: "pause" \| "quick"}` opens one. */
  dizDialogMenus(id: string): Promise<string | null> {
    return invoke<string | null>("diz_dialog_menus", { id });
  },
  /** A press on the account's dialog card (`press`: its JSON as the page's `dialogPress` built it), checked by the DIZ library and by the client, which answers. */
  dizDialogPress(id: string, press: string): Promise<Result<DizDialogOutcome>> {
    return invokeResult<DizDialogOutcome>("diz_dialog_press", { id, press });
  },
  dizAnyActive(): Promise<boolean> {
    return invoke<boolean>("diz_any_active", {});
  },
  /** Stops the account's client, if it runs, and connects it again, so that saved settings apply. */
  dizReconnect(id: string): Promise<Result<null>> {
    return invokeResult<null>("diz_reconnect", { id });
  },
  /** Reads one account's settings; the read blocks on the keychain, so it runs off the async workers. */
  dizSettings(id: string): Promise<Result<DizSettingsView>> {
    return invokeResult<DizSettingsView>("diz_settings", { id });
  },
  /** Validates and saves one account's settings; the page's checks are only a convenience: the same rules, and the clamping of every number, run here before anything is written. */
  dizSaveSettings(id: string, settings: SettingsPage): Promise<Result<DizSettingsSaveResult>> {
    return invokeResult<DizSettingsSaveResult>("diz_save_settings", { id, settings });
  },
  /** Checks an auto-respond pattern as it is typed (the same check runs again on save); none means that the client can use it. */
  dizCheckPattern(pattern: string, isRegex: boolean): Promise<PatternProblem | null> {
    return invoke<PatternProblem | null>("diz_check_pattern", { pattern, isRegex });
  },
  /** The DIZ preferences that hold for every account. */
  dizGlobalSettings(): Promise<DizSettings> {
    return invoke<DizSettings>("diz_global_settings", {});
  },
  /** Shows or hides the login-script lines in every console; lines with passwords stay hidden. */
  dizSetShowScriptCommands(show: boolean): Promise<Result<null>> {
    return invokeResult<null>("diz_set_show_script_commands", { show });
  },
  /** Opens the account's folder in the file manager; the account's chat log, alerts and console log are there. */
  dizOpenFolder(id: string): Promise<Result<null>> {
    return invokeResult<null>("diz_open_folder", { id });
  },
  /** The DIZ page's view of Nimbrel, read when the page opens and after an action, never on a timer; `force` is "Tekrar dene": the gate is read again now. */
  cloudDizOverview(force: boolean): Promise<Result<CloudPageView>> {
    return invokeResult<CloudPageView>("cloud_diz_overview", { force });
  },
  cloudDizStart(id: string): Promise<Result<CloudAccount>> {
    return invokeResult<CloudAccount>("cloud_diz_start", { id });
  },
  cloudDizStop(id: string): Promise<Result<CloudAccount>> {
    return invokeResult<CloudAccount>("cloud_diz_stop", { id });
  },
  /** "Yeniden bağlan": the account's machine starts the game client again; the launcher never repeats this by itself. */
  cloudDizRestart(id: string): Promise<Result<CloudAccount>> {
    return invokeResult<CloudAccount>("cloud_diz_restart", { id });
  },
  /** Sends one console line; a password command is sealed before it leaves the launcher; nothing is echoed, the server's answer shows in the console. */
  cloudDizSend(id: string, line: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_send", { id, line });
  },
  /** A press on the card of the server's dialog (DIALOG-CARD): `press` is the view's JSON, `{rev, i, inputs, cmd?}` or `{rev, cancel: true}`, checked again on the way; a command runs only as confirmed. */
  cloudDizDialog(id: string, press: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_dialog", { id, press });
  },
  /** The machine's masked log before `before` (Unix seconds); without `before`, the last hour. */
  cloudDizLogs(id: string, before?: number | null): Promise<Result<CloudLogPage>> {
    return invokeResult<CloudLogPage>("cloud_diz_logs", { id, before });
  },
  /** The console is on screen: its lines and state stream to the page as `cloud-diz-live` events. */
  cloudDizWatch(id: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_watch", { id });
  },
  /** The console left the screen (closed, or the window hidden); the live socket closes with the last view that watched it. */
  cloudDizUnwatch(id: string): Promise<null> {
    return invoke<null>("cloud_diz_unwatch", { id });
  },
  /** The account for the settings sheet, read now; its secret rows come with this computer's copies of them. */
  cloudDizEdit(id: string): Promise<Result<CloudEditView>> {
    return invokeResult<CloudEditView>("cloud_diz_edit", { id });
  },
  cloudDizSave(id: string, edit: CloudEdit): Promise<Result<CloudSaveOutcome>> {
    return invokeResult<CloudSaveOutcome>("cloud_diz_save", { id, edit });
  },
  cloudDizReveal(id: string, rowId: string): Promise<Result<CloudRevealOutcome>> {
    return invokeResult<CloudRevealOutcome>("cloud_diz_reveal", { id, rowId });
  },
  /** "Yanlışsa bildir" under a settings row the service refused for its content: the row's text goes to the service's staff. */
  cloudDizReportRefusal(id: string, text: string): Promise<Result<CloudReportOutcome>> {
    return invokeResult<CloudReportOutcome>("cloud_diz_report_refusal", { id, text });
  },
  /** "Quillon AI ile kalıp kur": the service's pattern helper makes an auto-reply rule's trigger from the player's own words, with its sentence in the launcher's language; free for players, but the service counts each call that reaches its model, so the launcher never repeats it by itself; `fresh` ("Tekrar dene") asks for a new answer instead of the kept one. */
  cloudDizSuggestPattern(id: string, text: string, fresh: boolean): Promise<Result<PatternSuggestion>> {
    return invokeResult<PatternSuggestion>("cloud_diz_suggest_pattern", { id, text, fresh });
  },
  /** "Quillon AI ile kalıp kur" in a rule of this computer's DIZ accounts (PATTERN-L): the same helper without a cloud account, offered while the overview's `desktopPatterns` says so; only the player's words go to the service (no account, chat line, login command or password); the service counts each call that reaches its model per player, so the launcher never repeats it by itself. */
  cloudDizSuggestPatternHere(text: string, fresh: boolean): Promise<Result<PatternSuggestion>> {
    return invokeResult<PatternSuggestion>("cloud_diz_suggest_pattern_here", { text, fresh });
  },
  /** "Buluta taşı": the desktop DIZ account in the cloud's form, and what stays on the desktop. */
  cloudDizMovePlan(desktopId: string): Promise<Result<CloudMovePlan>> {
    return invokeResult<CloudMovePlan>("cloud_diz_move_plan", { desktopId });
  },
  /** Writes the desktop account over the cloud account `cloud_id` (`rev`: the revision the player saw), then stops it on this computer, turns its start with the launcher off and, with `run`, starts it in the cloud. */
  cloudDizMove(desktopId: string, cloudId: string, rev: number, run: boolean): Promise<Result<CloudMoveResult>> {
    return invokeResult<CloudMoveResult>("cloud_diz_move", { desktopId, cloudId, rev, run });
  },
  /** "Tümünü bağla" of the DIZ page's "Bu bilgisayarda" list while the player has Nimbrel accounts: every desktop account without a cloud twin connects, staggered as every bulk connect is; a twin's card is its cloud account's, with its own buttons, so a twin is left out whether it runs in the cloud or not (DIZ-CLEAR); the result is how many were left out. */
  cloudDizConnectHere(): Promise<number> {
    return invoke<number>("cloud_diz_connect_here", {});
  },
  /** Opens the cloud DIZ service's web site in the browser, at the page that `page` names (for `account` where one is given); purchase, renewal and linking always happen there. */
  cloudDizOpen(page: CloudPage, account?: string | null): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_open", { page, account });
  },
  /** An inventory view is on screen: the account's inventory streams to the page as `cloud-diz-live` events (`invState`, `inventory`, `window`). */
  cloudDizInventoryWatch(id: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_inventory_watch", { id });
  },
  /** The inventory view left the screen (closed, another tab, or the window hidden). */
  cloudDizInventoryUnwatch(id: string): Promise<null> {
    return invoke<null>("cloud_diz_inventory_unwatch", { id });
  },
  /** An inventory move: `op` is the view's `InvOp` as a JSON text, `op_id` its own id; null means sent, and its answer comes as an `invResult` event; otherwise the error says why it could not go out (its shape, or `host_offline`). */
  cloudDizInvOp(id: string, opId: string, op: string): Promise<CloudInvError | null> {
    return invoke<CloudInvError | null>("cloud_diz_inv_op", { id, opId, op });
  },
  /** The movement panel is on screen: the account's movement state and position stream as `cloud-diz-live` events (`movementState`, `pos`). */
  cloudDizMovementWatch(id: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_movement_watch", { id });
  },
  /** The movement panel left the screen (closed, another tab, or the window hidden). */
  cloudDizMovementUnwatch(id: string): Promise<null> {
    return invoke<null>("cloud_diz_movement_unwatch", { id });
  },
  /** A movement operation: `op` is the panel's `MoveOp` as a JSON text, `op_id` its own id; null means sent, and its answer comes as a `movementResult` event; otherwise the error says why it could not go out (its shape, or `host_offline`). */
  cloudDizMovementOp(id: string, opId: string, op: string): Promise<CloudMovementError | null> {
    return invoke<CloudMovementError | null>("cloud_diz_movement_op", { id, opId, op });
  },
  /** An auto panel ("Balık" or "Kazma") is on screen: the account's auto states stream as `cloud-diz-live` events (`autoState`). */
  cloudDizAutoWatch(id: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_auto_watch", { id });
  },
  /** The auto panels left the screen (closed, another tab, or the window hidden). */
  cloudDizAutoUnwatch(id: string): Promise<null> {
    return invoke<null>("cloud_diz_auto_unwatch", { id });
  },
  /** An auto operation (pause or resume a mode, or aim): `op` is the panel's `AutoOp` as a JSON text, `op_id` its own id; null means sent, and its answer comes as an `autoResult` event; otherwise the error says why it could not go out (its shape, or `host_offline`). */
  cloudDizAutoOp(id: string, opId: string, op: string): Promise<CloudAutoError | null> {
    return invoke<CloudAutoError | null>("cloud_diz_auto_op", { id, opId, op });
  },
  /** Turns the inventory view on or off for this account ("Aç"; the same switch in the settings sheet is saved with the rest of the sheet); it applies at the game client's next start. */
  cloudDizSetInventory(id: string, enabled: boolean): Promise<Result<CloudSaveOutcome>> {
    return invokeResult<CloudSaveOutcome>("cloud_diz_set_inventory", { id, enabled });
  },
  /** "Dene": what the auto-reply rule would answer to `sample` written by `sender` (the account's owner, else "Oyuncu"), worked out on this computer. */
  cloudDizTryReply(pattern: string, regex: boolean, from: string, reply: string, sample: string, sender: string): Promise<CloudReplyTry> {
    return invoke<CloudReplyTry>("cloud_diz_try_reply", { pattern, regex, from, reply, sample, sender });
  },
  /** "İndir": the masked console of `range` as a `.txt` file in the Downloads folder (UTF-8 with a byte order mark, CRLF line ends, Turkey time, kind names in the launcher's language); null when the range holds no line, and then nothing is written. */
  cloudDizConsoleDownload(id: string, name: string, range: CloudLogRange): Promise<Result<CloudConsoleFile | null>> {
    return invokeResult<CloudConsoleFile | null>("cloud_diz_console_download", { id, name, range });
  },
  /** "Klasörde göster" for a console download: shows only such a file, and only in the Downloads folder. */
  cloudDizShowDownload(fileName: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_show_download", { fileName });
  },
  /** "Ayarları kopyala": the source account's secret rows of which this computer keeps no copy. */
  cloudDizCopySource(id: string): Promise<Result<CloudCopySource>> {
    return invokeResult<CloudCopySource>("cloud_diz_copy_source", { id });
  },
  /** "Ayarları kopyala": one change per target account, in order (owner name, anti-DIZ, commands, replies; with `with_server` also the server and the game version); every secret row is sealed again for its target. */
  cloudDizCopySettings(source: string, targets: string[], withServer: boolean, secrets: CloudCopySecret[]): Promise<Result<CloudCopyResult[]>> {
    return invokeResult<CloudCopyResult[]>("cloud_diz_copy_settings", { source, targets, withServer, secrets });
  },
  /** The panel's first look at an account: its settings, the quota and the approvals; the last two wait while the account's machine is away. */
  cloudDizPlusPanel(id: string): Promise<Result<PlusPanelView>> {
    return invokeResult<PlusPanelView>("cloud_diz_plus_panel", { id });
  },
  /** The settings as stored now (after a conflict: "Son halini yükle"). */
  cloudDizPlusSettings(id: string): Promise<Result<PlusSettings>> {
    return invokeResult<PlusSettings>("cloud_diz_plus_settings", { id });
  },
  /** The game's item data for a Minecraft version (the account's; none: the newest), checked and cached; none when it cannot be had now, and the order form then offers to try again. */
  cloudDizPlusItemData(minecraft?: string | null): Promise<Result<PlusItemData | null>> {
    return invokeResult<PlusItemData | null>("cloud_diz_plus_item_data", { minecraft });
  },
  /** Saves the settings (`rev`: the revision the panel started from); the orders and custom items are not sent, they have their own commands. */
  cloudDizPlusSave(id: string, rev: number, config: PlusConfig): Promise<Result<PlusSaveOutcome>> {
    return invokeResult<PlusSaveOutcome>("cloud_diz_plus_save", { id, rev, config });
  },
  /** "Bu hale dön": the saved revision `rev` becomes the next revision (`current`: the revision on screen). */
  cloudDizPlusRestore(id: string, rev: number, current: number): Promise<Result<PlusSaveOutcome>> {
    return invokeResult<PlusSaveOutcome>("cloud_diz_plus_restore", { id, rev, current });
  },
  /** The AI's switch, a player blocked, unblocked or forgotten (`name`), or the spent total reset. */
  cloudDizPlusControl(id: string, action: PlusAction, name?: string | null): Promise<Result<PlusControlAnswer>> {
    return invokeResult<PlusControlAnswer>("cloud_diz_plus_control", { id, action, name });
  },
  /** "Kontrol et": the player's words become an order's card, and nothing is stored; `in_game`: the player said that the words' money is the game's ("Bu oyun parası", after the money question). */
  cloudDizPlusCheck(id: string, text: string, inGame: boolean): Promise<Result<PlusCheckOutcome>> {
    return invokeResult<PlusCheckOutcome>("cloud_diz_plus_check", { id, text, inGame });
  },
  /** "Kaydet" of an order's card or form (or "Geri al" of a deleted order): the order, the new custom items it names and a chip's settings change, in one write. */
  cloudDizPlusOrderCreate(id: string, order: PlusNewOrder, customItems: PlusNewCustomItem[], settings: PlusOrderSettings): Promise<Result<PlusOrderOutcome>> {
    return invokeResult<PlusOrderOutcome>("cloud_diz_plus_order_create", { id, order, customItems, settings });
  },
  /** An order's change: "Düzenle", "Durdur", "Sürdür", "Süreyi uzat". */
  cloudDizPlusOrderPatch(id: string, order: string, patch: PlusOrderPatch): Promise<Result<PlusOrderOutcome>> {
    return invokeResult<PlusOrderOutcome>("cloud_diz_plus_order_patch", { id, order, patch });
  },
  /** "Sil": the order goes at once, or once its trade has ended. */
  cloudDizPlusOrderDelete(id: string, order: string): Promise<Result<PlusOrderOutcome>> {
    return invokeResult<PlusOrderOutcome>("cloud_diz_plus_order_delete", { id, order });
  },
  /** "Envanterden seç": the item in a slot of the bot's inventory (5 to 45, numbered as the live inventory shows it), with its id and look as the view showed them. */
  cloudDizPlusPick(id: string, slot: number, item: string, cmd?: number | null, model?: string | null): Promise<Result<PlusPickOutcome>> {
    return invokeResult<PlusPickOutcome>("cloud_diz_plus_pick", { id, slot, item, cmd, model });
  },
  /** A page of the audit log ("Akış"): `after` asks for the newest entries past the last one kept, `before` for older ones; `group` is `deals`, `messages` or `warnings`; while the machine cannot be asked, the answer is what this computer kept. */
  cloudDizPlusAudit(id: string, before?: number | null, after?: number | null, group?: string | null): Promise<Result<PlusAuditOutcome>> {
    return invokeResult<PlusAuditOutcome>("cloud_diz_plus_audit", { id, before, after, group });
  },
  /** What this computer kept of an account's audit log, newest first (the panel's first frame). */
  cloudDizPlusAuditKept(id: string): Promise<Result<PlusAuditEntry[]>> {
    return invokeResult<PlusAuditEntry[]>("cloud_diz_plus_audit_kept", { id });
  },
  /** Keeps on this computer the audit entries that the live stream brought. */
  cloudDizPlusAuditKeep(id: string, items: PlusAuditEntry[]): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_plus_audit_keep", { id, items });
  },
  /** Drops the audit logs kept for accounts that are not Vantix accounts any more (`keep`: the accounts that are). */
  cloudDizPlusAuditPrune(keep: string[]): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_plus_audit_prune", { keep });
  },
  /** Completed deals (receipts of the last 90 days), newest first. */
  cloudDizPlusReceipts(id: string, before?: string | null): Promise<Result<PlusReceiptPage>> {
    return invokeResult<PlusReceiptPage>("cloud_diz_plus_receipts", { id, before });
  },
  cloudDizPlusApprovals(id: string): Promise<Result<PlusApproval[]>> {
    return invokeResult<PlusApproval[]>("cloud_diz_plus_approvals", { id });
  },
  /** The answer to an approval: "Onayla", "Reddet", "Fiyatı düşür" (`approve` with a `max_price` below the deal's price), "Takas oldu" / "Olmadı" (a handoff), "Evet, bu" / "Hayır" (a first sight). */
  cloudDizPlusAnswer(id: string, approval: string, approve: boolean, maxPrice?: number | null): Promise<Result<PlusAnswerOutcome>> {
    return invokeResult<PlusAnswerOutcome>("cloud_diz_plus_answer", { id, approval, approve, maxPrice });
  },
  cloudDizPlusQuota(id: string): Promise<Result<PlusQuota>> {
    return invokeResult<PlusQuota>("cloud_diz_plus_quota", { id });
  },
  /** "Mesajlar" (QoL Q1): the conversations of the last 7 days, live from the machine. */
  cloudDizPlusInbox(id: string, after?: string | null): Promise<Result<PlusInboxPage>> {
    return invokeResult<PlusInboxPage>("cloud_diz_plus_inbox", { id, after });
  },
  cloudDizPlusThread(id: string, name: string, after?: string | null): Promise<Result<PlusThreadPage>> {
    return invokeResult<PlusThreadPage>("cloud_diz_plus_thread", { id, name, after });
  },
  cloudDizPlusReply(id: string, name: string, text: string): Promise<Result<PlusReplyOutcome>> {
    return invokeResult<PlusReplyOutcome>("cloud_diz_plus_reply", { id, name, text });
  },
  /** The conversation with `name` was read up to `up_to` (Unix seconds). */
  cloudDizPlusRead(id: string, name: string, upTo: number): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_plus_read", { id, name, upTo });
  },
  /** "Şimdi devret": the assistant answers in this conversation again. */
  cloudDizPlusHandBack(id: string, name: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_plus_hand_back", { id, name });
  },
  /** "Ayar geçmişi" (QoL Q7), newest first. */
  cloudDizPlusHistory(id: string): Promise<Result<PlusHistory>> {
    return invokeResult<PlusHistory>("cloud_diz_plus_history", { id });
  },
  /** The trade summary (QoL Q4) of `from` to `to` (Unix seconds; without them, the last 30 days). */
  cloudDizPlusSummary(id: string, from?: number | null, to?: number | null): Promise<Result<PlusReceiptSummary>> {
    return invokeResult<PlusReceiptSummary>("cloud_diz_plus_summary", { id, from, to });
  },
  /** The weekly report (QoL Q4) of every Vantix account of the player; `week` is written `YYYY-Www` (none: the last whole week). */
  cloudDizPlusReport(week?: string | null): Promise<Result<PlusWeeklyReport>> {
    return invokeResult<PlusWeeklyReport>("cloud_diz_plus_report", { week });
  },
  /** "Tabloyu indir": the range's receipts as a CSV table in the Downloads folder: Turkish headers separated by `;`, as Turkish Excel reads them, or, when the launcher speaks English, English headers separated by `,`; UTF-8 with a byte order mark. */
  cloudDizPlusExport(id: string, name: string, from?: number | null, to?: number | null): Promise<Result<PlusExport>> {
    return invokeResult<PlusExport>("cloud_diz_plus_export", { id, name, from, to });
  },
  /** "Klasörde göster" for a table that "Tabloyu indir" saved: shows only such a file, and only in the Downloads folder. */
  cloudDizPlusShowExport(fileName: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_plus_show_export", { fileName });
  },
  /** The player's notification switches and quiet hours, for all their cloud accounts. */
  cloudDizNotifyPrefs(): Promise<Result<CloudNotifyPrefs>> {
    return invokeResult<CloudNotifyPrefs>("cloud_diz_notify_prefs", {});
  },
  cloudDizSetNotifyPrefs(prefs: CloudNotifyPrefs): Promise<Result<CloudNotifyPrefs>> {
    return invokeResult<CloudNotifyPrefs>("cloud_diz_set_notify_prefs", { prefs });
  },
  /** The player saw an DIZ notice (its toast with the window in front, or the panel showing it): the friends service then keeps it from the player's phone. */
  cloudDizNoticeSeen(id: string): Promise<null> {
    return invoke<null>("cloud_diz_notice_seen", { id });
  },
  /** The Vantix panel is on screen: the AI's state, audit log entries, the orders' progress and approvals stream to the page as `cloud-diz-live` events. */
  cloudDizPlusWatch(id: string): Promise<Result<null>> {
    return invokeResult<null>("cloud_diz_plus_watch", { id });
  },
  /** The panel left the screen (closed, or the window hidden). */
  cloudDizPlusUnwatch(id: string): Promise<null> {
    return invoke<null>("cloud_diz_plus_unwatch", { id });
  },
  /** The item atlas drawn from the client jar of the Minecraft version `minecraft`, else of the newest installed version; none while no version is installed or no jar could be drawn (the sprites then show placeholder pictures). Never answers with an error: "a missing picture is not worth a toast". */
  itemsAtlas(minecraft?: string | null): Promise<Result<ItemAtlasFiles | null>> {
    return invokeResult<ItemAtlasFiles | null>("items_atlas", { minecraft });
  },
  /** The content index's item art document for the Nimbrel inventory on the servers it names: read from the signed content tree (cached), its pictures fetched once and verified by SHA-256; none without a document or while the tree cannot be read (items keep the game's pictures). Never answers with an error. */
  itemsOverlay(): Promise<Result<ItemArtOverlayFiles | null>> {
    return invokeResult<ItemArtOverlayFiles | null>("items_overlay", {});
  },
  legacyScan(): Promise<Result<LegacyScan>> {
    return invokeResult<LegacyScan>("legacy_scan", {});
  },
  legacyImport(request: LegacyImportRequest): Promise<Result<LegacyImportReport>> {
    return invokeResult<LegacyImportReport>("legacy_import", { request });
  },
  /** Other launchers' data on this computer; cheap: it reads only small files and folder listings. */
  importScan(): Promise<Result<ImportScanView>> {
    return invokeResult<ImportScanView>("import_scan", {});
  },
  /** Sizes and fitting mods of the rows of one source (reads folders and mod jars). */
  importMeasure(sourceId: string): Promise<Result<SourceMeasure>> {
    return invokeResult<SourceMeasure>("import_measure", { sourceId });
  },
  /** Copies what the player picked. Each item reports how it went; one that fails does not stop the others. `content_cancel` with the same `job_id` stops it after the file being copied. */
  importStart(request: ImportRequest, jobId: string, onProgress: Channel<ImportProgress>): Promise<Result<ImportReport>> {
    return invokeResult<ImportReport>("import_start", { request, jobId, onProgress });
  },
  /** "Geri al" for the game settings that an import (or the move from the earlier launcher) brought into an instance: every file goes back to exactly what it was. False when that import's copies are gone or a newer import replaced them; nothing changes then. Refused while the instance's game runs (the game writes its settings when it closes) or while an import runs. */
  importUndoSettings(instanceId: string, backup: string): Promise<Result<boolean>> {
    return invokeResult<boolean>("import_undo_settings", { instanceId, backup });
  },
  updateCheck(channel: string): Promise<Result<UpdateStatus>> {
    return invokeResult<UpdateStatus>("update_check", { channel });
  },
  /** Downloads the update of `channel` in the background (its signature verified by the updater) and keeps it ready for `update_apply`; progress streams over `on_progress`. */
  updateDownload(channel: string, onProgress: Channel<UpdateProgress>): Promise<Result<boolean>> {
    return invokeResult<boolean>("update_download", { channel, onProgress });
  },
  /** Installs the downloaded update and restarts into it. Never under a running game. Open DIZ accounts are stopped first (`on_step` says so) and connect again after the restart; the window and `route`, the page the player is on, come back too. When installing fails the downloaded update stays ready ("Tekrar dene" works) and the DIZ accounts connect again at once. */
  updateApply(route: string | null, onStep: Channel<UpdateStep>): Promise<Result<null>> {
    return invokeResult<null>("update_apply", { route, onStep });
  },
  appRestart(): Promise<null> {
    return invoke<null>("app_restart", {});
  },
  /** What the update restart left for the page: the new version's notes and the page to return to. Taken once. */
  updateRestartInfo(): Promise<RestartInfo | null> {
    return invoke<RestartInfo | null>("update_restart_info", {});
  },
  /** The player picked "Beta" in the settings tab "Güncellemeler" ("BETA-GATE"): `allowed` means switch to the beta channel; otherwise the answer says why not (not on the "Ar-Ge" team, sign in first, cannot ask now) and gives the page where one applies. */
  updateBetaJoin(): Promise<Result<BetaAccess>> {
    return invokeResult<BetaAccess>("update_beta_join", {});
  },
  /** Before an update, a look at the beta channel ("BETA-GATE"): `allowed` stays on it; otherwise the launcher goes back to the stable channel (it never installs an older version) and says why. */
  updateBetaKeep(): Promise<Result<BetaAccess>> {
    return invokeResult<BetaAccess>("update_beta_keep", {});
  },
  officialStatus(): Promise<Result<OfficialStatus>> {
    return invokeResult<OfficialStatus>("official_status", {});
  },
  /** The official Zorvanta instance, made when there is none. It follows the official pack family once one is published (a new install gets the family's default member); until then it is vanilla on the newest release. Its files are installed by the first launch. `install` and `minecraft` as under the table. */
  officialInstanceEnsure(install: boolean, minecraft?: string | null): Promise<Result<InstanceView | null>> {
    return invokeResult<InstanceView | null>("official_instance_ensure", { install, minecraft });
  },
  /** The official pack family ("PACK-OFFER"): its members, and the member published for `minecraft` with its loader, so that the page can suggest the pack when the player picks that version by hand (for a new or an empty instance). Nothing is fetched but the matching member's manifest. */
  officialFamily(minecraft?: string | null): Promise<Result<OfficialFamilyView>> {
    return invokeResult<OfficialFamilyView>("official_family", { minecraft });
  },
  /** The link that started the application, if any; taken once. */
  deepLinkPending(): Promise<DeepLink | null> {
    return invoke<DeepLink | null>("deep_link_pending", {});
  },
  /** Leaves for real: DIZ sessions are stopped cleanly first. */
  appQuit(): Promise<null> {
    return invoke<null>("app_quit", {});
  },
  /** The setting "Oyun açılınca launcher: Kapansın" ("SMALL7"): the page asks for it once the game's window is on screen and "Oyunda" has settled. The launcher quits and leaves the game alone; while DIZ accounts run it stays in the tray instead (with their one-time notice, as the close button does), and a job the player started finishes in the tray first. */
  launcherLeaveForGame(): Promise<null> {
    return invoke<null>("launcher_leave_for_game", {});
  },
  /** The launcher comes back after a game: the main window is shown, restored and brought forward, without synthetic input. */
  windowBringForward(): Promise<null> {
    return invoke<null>("window_bring_forward", {});
  },
  /** Shows a system notification; true when the system took it. On Windows a click comes back to the page as the event "desktop-notification-click" carrying `id`. False when the player turned the launcher's notifications off in Windows, so that the page keeps its own toast. `tag` and `popup` as under the table. */
  desktopNotify(title: string, body: string | null, id: number, tag: string | null, popup: boolean): Promise<boolean> {
    return invoke<boolean>("desktop_notify", { title, body, id, tag, popup });
  },
  /** Takes the conversation's notification (`tag`, "CHAT-CALM") away from the notification centre: the player read it in the launcher. Never fails. */
  desktopNotifyClear(tag: string): Promise<null> {
    return invoke<null>("desktop_notify_clear", { tag });
  },
  /** What the dragged files are; the page calls it as soon as a drag enters the window. */
  filesClassify(paths: string[]): Promise<DroppedFileView[]> {
    return invoke<DroppedFileView[]>("files_classify", { paths });
  },
  /** Copies dropped files into the instance `instance_id`. Mods wait briefly for a running version switch or mod change of the instance (they would land in the wrong set); packs are shared by all versions and go in at once. */
  filesDrop(instanceId: string, paths: string[]): Promise<Result<DropResultView>> {
    return invokeResult<DropResultView>("files_drop", { instanceId, paths });
  },
  /** The world or server that "Devam et" joins for the instance; none before Minecraft 1.20, before the first world or server, and while the version was never installed. */
  resumeTarget(instanceId: string): Promise<Result<ResumeView | null>> {
    return invokeResult<ResumeView | null>("resume_target", { instanceId });
  },
  /** Creates (or refreshes) the desktop shortcut of the instance. `icon_png` is the instance's icon tile as base64 PNG, at most 256×256; without it the launcher's own icon is used. */
  instanceShortcutCreate(instanceId: string, iconPng?: string | null): Promise<Result<ShortcutView>> {
    return invokeResult<ShortcutView>("instance_shortcut_create", { instanceId, iconPng });
  },
  /** Searches Modrinth. With an instance, the results are limited to what runs on it. */
  modrinthSearch(request: ContentSearchRequest): Promise<Result<ModrinthSearchResults>> {
    return invokeResult<ModrinthSearchResults>("modrinth_search", { request });
  },
  /** The search categories of every project type. */
  modrinthCategories(): Promise<Result<CategoryView[]>> {
    return invokeResult<CategoryView[]>("modrinth_categories", {});
  },
  /** A project page: Markdown description, gallery, links. */
  modrinthProject(id: string): Promise<Result<ModrinthProject>> {
    return invokeResult<ModrinthProject>("modrinth_project", { id });
  },
  /** The versions of a project, newest first; with an instance, only the versions that run on it. */
  modrinthVersions(projectId: string, instanceId?: string | null, kind?: ImportKind | null): Promise<Result<ModrinthVersion[]>> {
    return invokeResult<ModrinthVersion[]>("modrinth_versions", { projectId, instanceId, kind });
  },
  /** The add-ons of one kind in an instance and the Modrinth project that each belongs to, with the available updates when `check_updates` is set. Offline it answers from the local index. */
  contentScan(instanceId: string, kind: ImportKind, checkUpdates: boolean): Promise<Result<ContentScanView>> {
    return invokeResult<ContentScanView>("content_scan", { instanceId, kind, checkUpdates });
  },
  /** Installs a project into an instance: `version_id`, or else the best version for the instance. Mods bring their required dependencies. An older version of the project is replaced. */
  contentInstall(instanceId: string, kind: ImportKind, projectId: string, versionId: string | null, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<AddonInstallReport>> {
    return invokeResult<AddonInstallReport>("content_install", { instanceId, kind, projectId, versionId, jobId, onProgress });
  },
  /** Updates add-ons to their newest compatible versions; an empty `file_names` means every update. Files of the official pack are left alone. */
  contentUpdate(instanceId: string, kind: ImportKind, fileNames: string[], jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<AddonInstallReport>> {
    return invokeResult<AddonInstallReport>("content_update", { instanceId, kind, fileNames, jobId, onProgress });
  },
  /** Removes an add-on file, to the system's trash when possible. */
  contentRemove(instanceId: string, kind: ImportKind, fileName: string): Promise<Result<null>> {
    return invokeResult<null>("content_remove", { instanceId, kind, fileName });
  },
  /** Copies files that the player chose into the instance (`mods/`, `resourcepacks/`, `shaderpacks/`). Existing files are never overwritten. */
  contentAddFiles(instanceId: string, kind: ImportKind, paths: string[]): Promise<Result<ContentAddView>> {
    return invokeResult<ContentAddView>("content_add_files", { instanceId, kind, paths });
  },
  /** Cancels a running content or modpack job. */
  contentCancel(jobId: string): Promise<null> {
    return invoke<null>("content_cancel", { jobId });
  },
  /** What a pack file would create, read without extracting it. */
  modpackPreview(path: string): Promise<Result<PackPreview>> {
    return invokeResult<PackPreview>("modpack_preview", { path });
  },
  /** Imports a pack file as a new instance. */
  modpackImport(request: ModpackImportRequest, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModpackImportView>> {
    return invokeResult<ModpackImportView>("modpack_import", { request, jobId, onProgress });
  },
  /** Downloads a Modrinth modpack (`version_id`, else its newest release) and imports it as a new instance. */
  modpackInstall(projectId: string, versionId: string | null, name: string | null, icon: string, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModpackImportView>> {
    return invokeResult<ModpackImportView>("modpack_install", { projectId, versionId, name, icon, jobId, onProgress });
  },
  /** Exports an instance as a Modrinth `.mrpack`. Mods, resource packs and shader packs that Modrinth hosts are referenced by download link; everything else chosen goes into the archive itself. */
  modpackExport(instanceId: string, request: ModpackExportRequest, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModpackExportView>> {
    return invokeResult<ModpackExportView>("modpack_export", { instanceId, request, jobId, onProgress });
  },
  /** The Modrinth modpack the instance was made from; none for other instances. */
  modpackInfo(instanceId: string): Promise<Result<ModpackInfoView | null>> {
    return invokeResult<ModpackInfoView | null>("modpack_info", { instanceId });
  },
  /** The newest version of the instance's modpack for its Minecraft version and loader, when it is newer than the installed one; one request. */
  modpackUpdateCheck(instanceId: string): Promise<Result<ModpackUpdateView | null>> {
    return invokeResult<ModpackUpdateView | null>("modpack_update_check", { instanceId });
  },
  /** Downloads the target version's `.mrpack` and tells what updating to it would change; nothing in the instance changes. Stoppable with `content_cancel`. */
  modpackUpdatePlan(instanceId: string, versionId: string, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModpackUpdatePlanView>> {
    return invokeResult<ModpackUpdatePlanView>("modpack_update_plan", { instanceId, versionId, jobId, onProgress });
  },
  /** Updates the instance to a newer version of its pack: files the player did not touch follow the pack, everything the player changed or added stays. Refused while the game runs. */
  modpackUpdateApply(instanceId: string, versionId: string, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModpackUpdateResultView>> {
    return invokeResult<ModpackUpdateResultView>("modpack_update_apply", { instanceId, versionId, jobId, onProgress });
  },
  /** The title and icon of each Modrinth project named in `ids`, in one request for up to 100 ids; ids that Modrinth does not know are left out. The import preview names a pack's optional files with it. */
  modrinthProjectBriefs(ids: string[]): Promise<Result<ProjectBriefView[]>> {
    return invokeResult<ProjectBriefView[]>("modrinth_project_briefs", { ids });
  },
  /** The data packs of a world, by name. */
  datapacksList(instanceId: string, world: string): Promise<Result<DatapackView[]>> {
    return invokeResult<DatapackView[]>("datapacks_list", { instanceId, world });
  },
  /** Adds a Modrinth data pack to a world: the newest version made for the instance's Minecraft version. Stoppable with `content_cancel`. */
  datapackInstall(instanceId: string, world: string, projectId: string, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<DatapackView>> {
    return invokeResult<DatapackView>("datapack_install", { instanceId, world, projectId, jobId, onProgress });
  },
  /** Removes a data pack from a world, to the system's trash when there is one. */
  datapackRemove(instanceId: string, world: string, fileName: string): Promise<Result<null>> {
    return invokeResult<null>("datapack_remove", { instanceId, world, fileName });
  },
  /** The mod centre of an instance: a dry run of the next synchronisation, so that adopted changes and issues show up before the next launch. */
  modCenter(instanceId: string): Promise<Result<ModCenterView>> {
    return invokeResult<ModCenterView>("mod_center", { instanceId });
  },
  /** What applying `selection` would download and remove; nothing changes on disk. */
  modCenterPreview(instanceId: string, selection: ModSelectionInput): Promise<Result<ModCenterPreviewView>> {
    return invokeResult<ModCenterPreviewView>("mod_center_preview", { instanceId, selection });
  },
  /** Applies a selection (downloads, renames back, removals) with progress. Refused while the instance's game is running. */
  modCenterApply(instanceId: string, selection: ModSelectionInput, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModCenterApplyView>> {
    return invokeResult<ModCenterApplyView>("mod_center_apply", { instanceId, selection, jobId, onProgress });
  },
  /** The player saw the mod centre: new mods are no longer flagged and adopted changes are acknowledged; no files change. */
  modCenterMarkSeen(instanceId: string): Promise<Result<null>> {
    return invokeResult<null>("mod_center_mark_seen", { instanceId });
  },
  /** The ready-made sets this launcher offers, with what each variant installs. */
  modSetsCatalog(): Promise<Result<SetCatalogView>> {
    return invokeResult<SetCatalogView>("mod_sets_catalog", {});
  },
  /** The sets of an instance with their items under the current choices; a dry run, nothing changes on disk. */
  modSetsInstance(instanceId: string): Promise<Result<InstanceSetsView>> {
    return invokeResult<InstanceSetsView>("mod_sets_instance", { instanceId });
  },
  /** What adding a set, applying choices or updating it would do; nothing changes on disk. */
  modSetPreview(instanceId: string, setId: string, selection?: ModSelectionInput | null): Promise<Result<ModCenterPreviewView>> {
    return invokeResult<ModCenterPreviewView>("mod_set_preview", { instanceId, setId, selection });
  },
  /** Adds a set to an instance and installs it for the instance's version, applies the player's choices, or brings the catalogue's newer content: only what the player chose changes, and new items stay off. Refused while the instance's game runs. */
  modSetApply(instanceId: string, setId: string, selection: ModSelectionInput | null, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<SetApplyView>> {
    return invokeResult<SetApplyView>("mod_set_apply", { instanceId, setId, selection, jobId, onProgress });
  },
  /** Removes a set from an instance: its files go while they are unchanged; files the player changed stay as the player's own. Refused while the instance's game runs. */
  modSetRemove(instanceId: string, setId: string, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<SetApplyView>> {
    return invokeResult<SetApplyView>("mod_set_remove", { instanceId, setId, jobId, onProgress });
  },
  /** The player looked at a set's items: new ones are no longer flagged; no files change. */
  modSetMarkSeen(instanceId: string, setId: string): Promise<Result<null>> {
    return invokeResult<null>("mod_set_mark_seen", { instanceId, setId });
  },
  /** A new instance started from a set: the variant's Minecraft version and loader, then the set installed into it. A failed install leaves no half-made instance behind. */
  instanceCreateFromSet(request: SetInstanceRequest, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<InstanceView>> {
    return invokeResult<InstanceView>("instance_create_from_set", { request, jobId, onProgress });
  },
  /** The Minecraft versions an instance can move to, newest first: the official pack's versions, or for other instances the releases its loader supports (and snapshots when `include_snapshots` is set; the recommended version even when it is a snapshot), plus the current version and every version the instance keeps a set for. */
  instanceVersions(instanceId: string, includeSnapshots: boolean): Promise<Result<VersionOptionsView>> {
    return invokeResult<VersionOptionsView>("instance_versions", { instanceId, includeSnapshots });
  },
  /** What switching to `minecraft` would put aside, bring back and download. */
  instanceSwitchPreview(instanceId: string, minecraft: string): Promise<Result<SwitchPreviewView>> {
    return invokeResult<SwitchPreviewView>("instance_switch_preview", { instanceId, minecraft });
  },
  /** Moves an instance to another Minecraft version: the current set is put aside and the target's set comes back (or starts, carrying the choices over and copying `config/`); for the official pack the new set's files are installed right away when the network allows. */
  instanceSwitchVersion(instanceId: string, minecraft: string, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<SwitchResultView>> {
    return invokeResult<SwitchResultView>("instance_switch_version", { instanceId, minecraft, jobId, onProgress });
  },
  /** "Eski seti geri getir": puts the set of a version that cleanup moved to the launcher trash back as that version's parked set, so that the switch that follows brings it back exactly instead of starting fresh. Locking and refusals as under the table. */
  instanceRestoreTrashedSet(instanceId: string, trashId: string): Promise<Result<null>> {
    return invokeResult<null>("instance_restore_trashed_set", { instanceId, trashId });
  },
  /** Which of the player's own mods in the set of `from_minecraft` (the active set by default) have a version for `to_minecraft` on Modrinth: by project when the project is known, else identified by the file's hash. */
  modsMigrationPlan(instanceId: string, fromMinecraft: string | null, toMinecraft: string): Promise<Result<MigrationPlanView>> {
    return invokeResult<MigrationPlanView>("mods_migration_plan", { instanceId, fromMinecraft, toMinecraft });
  },
  /** For the page after a first visit: which of the player's own mods in the set of `from_minecraft` have a version for `to_minecraft`, with one Modrinth request ("version_files/update") for all files at once. */
  modsMigrationCheck(instanceId: string, fromMinecraft: string, toMinecraft: string): Promise<Result<MigrationCheckView>> {
    return invokeResult<MigrationCheckView>("mods_migration_check", { instanceId, fromMinecraft, toMinecraft });
  },
  /** Installs the given Modrinth versions (from `mods_migration_plan`) into the set of `to_minecraft`: the active `mods/`, a parked set, or a version the instance has not visited yet (prepared so that the first switch brings them). */
  modsMigrate(instanceId: string, toMinecraft: string, versionIds: string[], jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<MigrationResultView>> {
    return invokeResult<MigrationResultView>("mods_migrate", { instanceId, toMinecraft, versionIds, jobId, onProgress });
  },
  /** The mod check of an instance's active set (the mod centre's issues). Cheap: jars are read once and cached by size and time. */
  modsCheck(instanceId: string): Promise<Result<ModCheckView>> {
    return invokeResult<ModCheckView>("mods_check", { instanceId });
  },
  /** "Onar": carries out the repair plan for `scope` with progress; stoppable with `content_cancel`. Refused while the instance's game runs. */
  modsRepair(instanceId: string, scope: RepairScope, jobId: string, onProgress: Channel<RepairProgressView>): Promise<Result<RepairResultView>> {
    return invokeResult<RepairResultView>("mods_repair", { instanceId, scope, jobId, onProgress });
  },
  /** What "Yeniden yükle" would do, shown before asking. */
  modsReinstallPreview(instanceId: string): Promise<Result<ReinstallPreviewView>> {
    return invokeResult<ReinstallPreviewView>("mods_reinstall_preview", { instanceId });
  },
  /** "Yeniden yükle": the version's set starts again: old folders go to the launcher trash, the pack's selection and the player's Modrinth mods are installed again, jars it does not recognise are set aside. */
  modsReinstall(instanceId: string, jobId: string, onProgress: Channel<ReinstallProgressView>): Promise<Result<ReinstallResultView>> {
    return invokeResult<ReinstallResultView>("mods_reinstall", { instanceId, jobId, onProgress });
  },
  /** Sets the instance's maximum memory in megabytes, kept within what the computer allows; the minimum follows when it would be higher. Answers the maximum that was saved. */
  instanceSetMaxMemory(instanceId: string, maxMb: number): Promise<Result<number>> {
    return invokeResult<number>("instance_set_max_memory", { instanceId, maxMb });
  },
  /** Sets the instance's own JVM arguments ("Argümanları sıfırla" in the crash dialog sends an empty text, its "Geri al" the previous text). Answers the arguments it replaced. */
  instanceSetJvmArgs(instanceId: string, jvmArgs: string): Promise<Result<string>> {
    return invokeResult<string>("instance_set_jvm_args", { instanceId, jvmArgs });
  },
  /** "Düzelt" for the key clash of an official pack instance (or of one with ready-made sets): backs up `options.txt` and moves only the clashing bindings to the pack's table, giving an unbound push-to-talk its key along. */
  modsFixKeys(instanceId: string): Promise<Result<KeyFixView>> {
    return invokeResult<KeyFixView>("mods_fix_keys", { instanceId });
  },
  /** "Geri al" after `mods_fix_keys`: the keys go back from that backup; false when the backup is gone (nothing changed). */
  modsUndoKeys(instanceId: string, backup: string): Promise<Result<boolean>> {
    return invokeResult<boolean>("mods_undo_keys", { instanceId, backup });
  },
  /** "Geri al" after the launcher turned off extra copies of a duplicated mod: launches in this run of the launcher ask about them instead of turning them off. They are switched on again at once when the instance is idle (true); while its game is starting or running (the loader must not see the mod twice), at its next launch before the check (false). */
  modsUndoDuplicates(instanceId: string, files: string[]): Promise<Result<boolean>> {
    return invokeResult<boolean>("mods_undo_duplicates", { instanceId, files });
  },
  /** The Modrinth versions of one mod of the pack for the instance's Minecraft version and loader. */
  packItemVersions(instanceId: string, itemId: string): Promise<Result<PackItemVersionsView>> {
    return invokeResult<PackItemVersionsView>("pack_item_versions", { instanceId, itemId });
  },
  /** Installs `version_id` of a pack mod for the player instead of the pack's version (none, or the pack's own version, goes back to the pack's), then synchronises like the mod centre's "Uygula". Refused while the instance's game runs. */
  packItemUseVersion(instanceId: string, itemId: string, versionId: string | null, jobId: string, onProgress: Channel<JobProgressView>): Promise<Result<ModCenterApplyView>> {
    return invokeResult<ModCenterApplyView>("pack_item_use_version", { instanceId, itemId, versionId, jobId, onProgress });
  },
  /** Settings → Java: the launcher's runtimes, then the Javas found on the computer, then custom paths that are neither, each with the instances that use it; `rescan` looks for the system's Javas again. */
  javaOverview(rescan: boolean): Promise<Result<JavaOverviewView>> {
    return invokeResult<JavaOverviewView>("java_overview", { rescan });
  },
  /** "Güncelle": the runtime is updated as soon as no game runs, which is usually at once. */
  javaRuntimeUpdate(component: string, platform: string): Promise<Result<null>> {
    return invokeResult<null>("java_runtime_update", { component, platform });
  },
  /** "Kaldır": removes a launcher runtime that no instance uses, and answers the number of bytes freed. */
  javaRuntimeRemove(component: string, platform: string): Promise<Result<number>> {
    return invokeResult<number>("java_runtime_remove", { component, platform });
  },
  /** "Otomatik'e geç": these instances use automatic Java from now on; answers how many of them changed. */
  javaUseAuto(instanceIds: string[]): Promise<Result<number>> {
    return invokeResult<number>("java_use_auto", { instanceIds });
  },
  /** Opens the folder of a Java from the overview. */
  javaOpenFolder(id: string): Promise<Result<null>> {
    return invokeResult<null>("java_open_folder", { id });
  },
  /** Instance settings → Java → "Özel": checks a picked file or folder with the same probe and cache as the check before a launch, so that the settings say at once what the launch would ask about. */
  javaCheck(instanceId: string, path: string): Promise<Result<JavaCheckView>> {
    return invokeResult<JavaCheckView>("java_check", { instanceId, path });
  },
  /** Skin and capes of a Microsoft account, fresh from Minecraft Services, or the saved copy (`stale`) when the service cannot be reached; an offline account gets the command error, since skins need Microsoft. */
  skinAppearance(accountId: string): Promise<Result<AppearanceView>> {
    return invokeResult<AppearanceView>("skin_appearance", { accountId });
  },
  /** A skin or cape texture from Mojang's texture host as a PNG data URL, for the 3D preview; skins that the history keeps come from their local copy. */
  skinTexture(url: string): Promise<Result<string>> {
    return invokeResult<string>("skin_texture", { url });
  },
  /** Reads and checks a skin PNG (64×64, or the legacy 64×32, at most 1 MiB), so that the panel can preview it before anything is sent to Mojang. */
  skinFilePreview(path: string): Promise<Result<SkinFilePreview>> {
    return invokeResult<SkinFilePreview>("skin_file_preview", { path });
  },
  /** Uploads the skin PNG at `path`, read and checked again here, with the chosen arm model. */
  skinUpload(accountId: string, path: string, variant: SkinVariant): Promise<Result<AppearanceView>> {
    return invokeResult<AppearanceView>("skin_upload", { accountId, path, variant });
  },
  /** Switches the arm model of the current skin (classic or slim), keeping its texture. */
  skinSetVariant(accountId: string, variant: SkinVariant): Promise<Result<AppearanceView>> {
    return invokeResult<AppearanceView>("skin_set_variant", { accountId, variant });
  },
  /** Shows an owned cape, or hides the cape when `cape_id` is none. */
  skinSetCape(accountId: string, capeId?: string | null): Promise<Result<AppearanceView>> {
    return invokeResult<AppearanceView>("skin_set_cape", { accountId, capeId });
  },
  /** Goes back to Mojang's default skin. */
  skinReset(accountId: string): Promise<Result<AppearanceView>> {
    return invokeResult<AppearanceView>("skin_reset", { accountId });
  },
  /** The skins that a Microsoft account wore while the launcher knew it, kept on this computer only; pictures that are not drawn yet come with `skin_history_prepare`. */
  skinHistory(accountId: string): Promise<Result<SkinHistoryView>> {
    return invokeResult<SkinHistoryView>("skin_history", { accountId });
  },
  /** Downloads the history's missing textures from Mojang's public texture host, without credentials, and draws the missing pictures; answers how many were drawn, and the panel reads the history again afterwards either way. */
  skinHistoryPrepare(accountId: string): Promise<Result<number>> {
    return invokeResult<number>("skin_history_prepare", { accountId });
  },
  /** Puts a skin of the history back on, with the arm model it was last worn with. */
  skinHistoryWear(accountId: string, entryId: string): Promise<Result<AppearanceView>> {
    return invokeResult<AppearanceView>("skin_history_wear", { accountId, entryId });
  },
  /** Marks a skin of the history as a favourite (listed first, never pruned) or unmarks it. */
  skinHistorySetFavorite(accountId: string, entryId: string, favorite: boolean): Promise<Result<null>> {
    return invokeResult<null>("skin_history_set_favorite", { accountId, entryId, favorite });
  },
  /** Removes a skin from the history; `skin_history_restore` brings it back within a few minutes. */
  skinHistoryRemove(accountId: string, entryId: string): Promise<Result<null>> {
    return invokeResult<null>("skin_history_remove", { accountId, entryId });
  },
  /** Undoes `skin_history_remove`. */
  skinHistoryRestore(accountId: string, entryId: string): Promise<Result<null>> {
    return invokeResult<null>("skin_history_restore", { accountId, entryId });
  },
  /** Where the data lives and how much the caches and logs take; the sizes are computed off the page's thread. */
  dataOverview(): Promise<Result<DataOverview>> {
    return invokeResult<DataOverview>("data_overview", {});
  },
  dataOpenFolder(): Promise<Result<null>> {
    return invokeResult<null>("data_open_folder", {});
  },
  /** A zip for the support team in the user's Downloads folder (else on the Desktop): the launcher's logs of the last three days, the last five game logs, recent crash reports, "sistem.txt" and "kurulumlar.txt". Everything is masked; accounts, DIZ data and keychain contents are never included. */
  dataSupportBundle(): Promise<Result<SupportBundleView>> {
    return invokeResult<SupportBundleView>("data_support_bundle", {});
  },
  /** Checks the folder that the user picked and estimates the move (size, free space); nothing is written yet. */
  dataMovePlan(picked: string): Promise<Result<MovePlanView>> {
    return invokeResult<MovePlanView>("data_move_plan", { picked });
  },
  /** Copies the data folder into the picked place with progress, verifies the copy, points the launcher at it and restarts. Until the restart nothing in the old folder changes; on any failure, or on `data_move_cancel`, the partial copy is removed. */
  dataMoveStart(picked: string, onProgress: Channel<MoveProgressView>): Promise<Result<null>> {
    return invokeResult<null>("data_move_start", { picked, onProgress });
  },
  /** Stops a running move; its partial copy is removed and the data stays where it was. */
  dataMoveCancel(): Promise<null> {
    return invoke<null>("data_move_cancel", {});
  },
  /** "Launcher'ı sıfırla": when nothing runs that writes what a reset removes, leaves a note for the next start and restarts; that start runs the reset before anything opens the files. */
  dataReset(): Promise<Result<null>> {
    return invokeResult<null>("data_reset", {});
  },
  /** Whether cleaning is possible right now, and the disk of the data folder. */
  cleanupStatus(): Promise<Result<CleanupStatusView>> {
    return invokeResult<CleanupStatusView>("cleanup_status", {});
  },
  /** The version sets not played for `older_than_days` days, across every instance. */
  cleanupOldSets(olderThanDays: number): Promise<Result<OldSetsView>> {
    return invokeResult<OldSetsView>("cleanup_old_sets", { olderThanDays });
  },
  /** Moves the chosen old sets into the launcher trash, recoverable for 30 days. Each set is checked again under the instance's lock: still not played for `older_than_days` days, not the active version, no unfinished switch. Refused while a game runs or is being prepared. */
  cleanupRemoveSets(sets: SetRef[], olderThanDays: number): Promise<Result<RemovedSetsView>> {
    return invokeResult<RemovedSetsView>("cleanup_remove_sets", { sets, olderThanDays });
  },
  /** "Geri al" after a set cleanup, or from the trash list: puts version sets back from the trash. A set whose version was started again meanwhile (a new set exists, or the version is active) stays in the trash. Sets that come back are not offered as old sets again until they have gone unused for the threshold since then; the launcher remembers the restored sets for this (`KeptSets`). */
  cleanupRestoreSets(trashIds: string[]): Promise<Result<RestoredSetsView>> {
    return invokeResult<RestoredSetsView>("cleanup_restore_sets", { trashIds });
  },
  /** Game versions, loader profiles, Java runtimes, libraries and assets that no instance (and no parked set) uses, with the bytes each frees. */
  cleanupSharedFiles(): Promise<Result<SharedFilesView>> {
    return invokeResult<SharedFilesView>("cleanup_shared_files", {});
  },
  /** Deletes the chosen shared items, each judged again first: an item that something started using meanwhile stays. They download again when needed. */
  cleanupDeleteShared(ids: string[], onProgress: Channel<CleanupProgressView>): Promise<Result<CleanupResultView>> {
    return invokeResult<CleanupResultView>("cleanup_delete_shared", { ids, onProgress });
  },
  /** What cleaning caches, old logs, crash reports and unfinished downloads would free. */
  cleanupLeftovers(): Promise<Result<LeftoverView[]>> {
    return invokeResult<LeftoverView[]>("cleanup_leftovers", {});
  },
  /** Cleans the chosen leftover groups; with the cache, unused news media go too. */
  cleanupCleanLeftovers(kinds: LeftoverKindView[]): Promise<Result<CleanupResultView>> {
    return invokeResult<CleanupResultView>("cleanup_clean_leftovers", { kinds });
  },
  /** What the launcher trash holds: version sets, deleted instances and everything else in it. */
  cleanupTrash(): Promise<Result<TrashSummaryView>> {
    return invokeResult<TrashSummaryView>("cleanup_trash", {});
  },
  /** Deletes everything in the launcher trash for good. */
  cleanupEmptyTrash(): Promise<Result<CleanupResultView>> {
    return invokeResult<CleanupResultView>("cleanup_empty_trash", {});
  },
  /** Deletes one item of the launcher trash for good, freeing its space now. */
  cleanupDeleteTrashedSet(trashId: string): Promise<Result<CleanupResultView>> {
    return invokeResult<CleanupResultView>("cleanup_delete_trashed_set", { trashId });
  },
  /** How much a cleanup could free, for the occasional reminder. */
  cleanupSummary(olderThanDays: number): Promise<Result<CleanupSummaryView>> {
    return invokeResult<CleanupSummaryView>("cleanup_summary", { olderThanDays });
  },
  /** Whether "Otomatik Temizlik" is on; on is the default. */
  cleanupAuto(): Promise<Result<boolean>> {
    return invokeResult<boolean>("cleanup_auto", {});
  },
  /** Turns "Otomatik Temizlik" on or off; off also stops an automatic cleanup run that is deleting game files. Answers the value that was saved. */
  cleanupSetAuto(on: boolean): Promise<Result<boolean>> {
    return invokeResult<boolean>("cleanup_set_auto", { on });
  },
  /** The instance's logs, newest first: the game sessions that the launcher captured, then the game's own files (`latest.log`, `debug.log` and their archives). The game's folder is optional: when it cannot be read, the captured sessions still come. */
  gameLogs(instanceId: string): Promise<Result<GameLogSessionView[]>> {
    return invokeResult<GameLogSessionView[]>("game_logs", { instanceId });
  },
  /** One log for the viewer, with access tokens and similar secrets masked and archives inflated. */
  gameLogRead(instanceId: string, fileName: string, source?: LogSource | null): Promise<Result<GameLogView>> {
    return invokeResult<GameLogView>("game_log_read", { instanceId, fileName, source });
  },
  /** Uploads a captured game session's log to a public log-paste service, masked and shortened to that service's limits, and answers the link. The page asks the player first, since the log becomes public. */
  gameLogShare(instanceId: string, fileName: string, source?: LogSource | null): Promise<Result<SharedLogView>> {
    return invokeResult<SharedLogView>("game_log_share", { instanceId, fileName, source });
  },
  /** Shows a log file in the file manager; without `file_name`, the logs folder. */
  gameLogReveal(instanceId: string, fileName?: string | null, source?: LogSource | null): Promise<Result<null>> {
    return invokeResult<null>("game_log_reveal", { instanceId, fileName, source });
  },
  /** The worlds of the instance (`saves/`), most recently played first. */
  worldsList(instanceId: string): Promise<Result<WorldDetailView[]>> {
    return invokeResult<WorldDetailView[]>("worlds_list", { instanceId });
  },
  /** The backups in the instance's `backups/` folder, newest first. */
  worldBackups(instanceId: string): Promise<Result<WorldBackupView[]>> {
    return invokeResult<WorldBackupView[]>("world_backups", { instanceId });
  },
  /** Zips the world in `folder` into "backups/<time>_<folder>.zip", the game's own backup layout. */
  worldBackup(instanceId: string, folder: string, jobId: string, onProgress: Channel<BackupProgress>): Promise<Result<WorldBackupView>> {
    return invokeResult<WorldBackupView>("world_backup", { instanceId, folder, jobId, onProgress });
  },
  /** Unpacks a backup into `saves/`: as a new world, or, with `replace`, in place of the world it was made from; that world goes to the launcher trash. */
  worldRestore(instanceId: string, fileName: string, replace: boolean, jobId: string, onProgress: Channel<BackupProgress>): Promise<Result<RestoredWorldView>> {
    return invokeResult<RestoredWorldView>("world_restore", { instanceId, fileName, replace, jobId, onProgress });
  },
  /** Moves a world to the launcher trash, recoverable for 30 days. */
  worldDelete(instanceId: string, folder: string): Promise<Result<TrashItemView>> {
    return invokeResult<TrashItemView>("world_delete", { instanceId, folder });
  },
  /** Moves a backup to the launcher trash. */
  worldBackupDelete(instanceId: string, fileName: string): Promise<Result<TrashItemView>> {
    return invokeResult<TrashItemView>("world_backup_delete", { instanceId, fileName });
  },
  /** Cancels a running backup or restore. */
  libraryCancel(jobId: string): Promise<null> {
    return invoke<null>("library_cancel", { jobId });
  },
  /** The instance's items in the launcher trash, newest first. */
  trashList(instanceId: string): Promise<Result<TrashItemView[]>> {
    return invokeResult<TrashItemView[]>("trash_list", { instanceId });
  },
  /** Puts an item from the launcher trash back where it was. Answers its file or folder name, numbered when the old name was taken meanwhile. */
  trashRestore(instanceId: string, id: string): Promise<Result<string>> {
    return invokeResult<string>("trash_restore", { instanceId, id });
  },
  /** Deletes an item of the launcher trash for good. */
  trashDelete(instanceId: string, id: string): Promise<Result<null>> {
    return invokeResult<null>("trash_delete", { instanceId, id });
  },
  /** The screenshots of the instance, newest first, with the thumbnails made so far. It allows the screenshots and thumbnail folders in the asset protocol so that the gallery can show them, and prunes thumbnails that no picture needs any more in the background. */
  screenshotsList(instanceId: string): Promise<Result<ScreenshotFileView[]>> {
    return invokeResult<ScreenshotFileView[]>("screenshots_list", { instanceId });
  },
  /** The thumbnail of a screenshot, made now when missing, two at a time. None when the picture cannot be read as an image: the gallery then shows the full picture. */
  screenshotThumbnail(instanceId: string, fileName: string): Promise<Result<string | null>> {
    return invokeResult<string | null>("screenshot_thumbnail", { instanceId, fileName });
  },
  /** Copies a screenshot to the clipboard as a picture; when the clipboard does not take it, copies the file path instead, and the answer says which happened. */
  screenshotCopy(instanceId: string, fileName: string): Promise<Result<ClipboardCopy>> {
    return invokeResult<ClipboardCopy>("screenshot_copy", { instanceId, fileName });
  },
  /** Opens a screenshot in the system's image viewer. */
  screenshotOpen(instanceId: string, fileName: string): Promise<Result<null>> {
    return invokeResult<null>("screenshot_open", { instanceId, fileName });
  },
  /** Moves a screenshot to the launcher trash. */
  screenshotDelete(instanceId: string, fileName: string): Promise<Result<TrashItemView>> {
    return invokeResult<TrashItemView>("screenshot_delete", { instanceId, fileName });
  },
  /** Shows a file of the instance (in `screenshots/` or `backups/`) in the file manager. */
  instanceRevealFile(instanceId: string, folder: string, fileName: string): Promise<Result<null>> {
    return invokeResult<null>("instance_reveal_file", { instanceId, folder, fileName });
  },
  /** Puts an instance in a library group; none or a blank text means no group. */
  instanceSetGroup(instanceId: string, group?: string | null): Promise<Result<null>> {
    return invokeResult<null>("instance_set_group", { instanceId, group });
  },
  /** The room that the whole instance folder takes: every version set, worlds, backups, screenshots and settings, never the game files that all instances share. Measurement rules as under the table. */
  instanceDiskUsage(instanceId: string, requestId: string): Promise<Result<InstanceDiskUsageView>> {
    return invokeResult<InstanceDiskUsageView>("instance_disk_usage", { instanceId, requestId });
  },
  /** Stops the measurement that `instance_disk_usage` runs for `request_id` (the overview went away). */
  instanceDiskUsageCancel(requestId: string): Promise<null> {
    return invoke<null>("instance_disk_usage_cancel", { requestId });
  },
  socialState(): Promise<SocialView> {
    return invoke<SocialView>("social_state", {});
  },
  /** Opens the sign-in page of `provider` (Discord, or Microsoft while the service offers it) in the browser; the sign-in comes back through `zorvanta://auth/done`; answers the sign-in page's address so that the interface can open it again. */
  socialSignIn(provider: Provider): Promise<Result<string>> {
    return invokeResult<string>("social_sign_in", { provider });
  },
  socialSignInCancel(): Promise<null> {
    return invoke<null>("social_sign_in_cancel", {});
  },
  /** Asks which ways of signing in work now (when the panel opens; at most once a minute); the view's `providers` follows. */
  socialRefreshProviders(): Promise<Result<null>> {
    return invokeResult<null>("social_refresh_providers", {});
  },
  /** "Hesap bağla": the browser opens on the service's page; the link finishes when its `zorvanta://auth/done` comes back, and the view's `identityChange` waits meanwhile. */
  socialLinkIdentity(provider: Provider): Promise<Result<IdentityStep>> {
    return invokeResult<IdentityStep>("social_link_identity", { provider });
  },
  /** "Kaldır" (after its confirmation): done at once, or proved in the browser with another linked way. */
  socialUnlinkIdentity(provider: Provider): Promise<Result<IdentityStep>> {
    return invokeResult<IdentityStep>("social_unlink_identity", { provider });
  },
  /** "Vazgeç" while the browser is open on a link or a removal. */
  socialIdentityCancel(): Promise<null> {
    return invoke<null>("social_identity_cancel", {});
  },
  /** The profile name ("Profil adı", also the name step of a new account). */
  socialSetName(name: string): Promise<Result<NameResult>> {
    return invokeResult<NameResult>("social_set_name", { name });
  },
  socialSignOut(): Promise<Result<null>> {
    return invokeResult<null>("social_sign_out", {});
  },
  /** "Tekrar dene" after an outage or when another device took over. */
  socialRefresh(): Promise<Result<null>> {
    return invokeResult<null>("social_refresh", {});
  },
  socialLookup(code: string): Promise<Result<LookupView>> {
    return invokeResult<LookupView>("social_lookup", { code });
  },
  socialSendRequest(code: string): Promise<Result<SendOutcome>> {
    return invokeResult<SendOutcome>("social_send_request", { code });
  },
  /** "Arkadaş ekle" on a crewmate who is not a friend: a friend request without their code. */
  socialRequestCrewmate(user: string): Promise<Result<SendOutcome>> {
    return invokeResult<SendOutcome>("social_request_crewmate", { user });
  },
  socialAccept(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_accept", { id });
  },
  socialDecline(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_decline", { id });
  },
  socialCancelRequest(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_cancel_request", { id });
  },
  socialRemoveFriend(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_remove_friend", { id });
  },
  socialBlock(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_block", { id });
  },
  socialUnblock(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_unblock", { id });
  },
  socialRotateCode(): Promise<Result<string>> {
    return invokeResult<string>("social_rotate_code", {});
  },
  /** "Çevrimiçi" / "Rahatsız etmeyin" / "Görünmez". */
  socialSetStatus(status: StatusMode): Promise<Result<null>> {
    return invokeResult<null>("social_set_status", { status });
  },
  socialSetPrivacy(shareServer?: boolean | null, shareLastSeen?: boolean | null): Promise<Result<null>> {
    return invokeResult<null>("social_set_privacy", { shareServer, shareLastSeen });
  },
  /** The avatar: `discord`, `preset:<slug>` or `minecraft:<texture hash>`. */
  socialSetAvatar(avatar: string): Promise<Result<null>> {
    return invokeResult<null>("social_set_avatar", { avatar });
  },
  /** "Rozetlerim": every badge that the player keeps off their profile (`[]` shows them all); shown at once, and a refusal takes it back and says why. */
  socialSetMarksHidden(hidden: string[]): Promise<Result<null>> {
    return invokeResult<null>("social_set_marks_hidden", { hidden });
  },
  /** "Birlikte oyna". */
  socialInvite(id: string): Promise<Result<InviteResult>> {
    return invokeResult<InviteResult>("social_invite", { id });
  },
  socialDismissInvite(id: string): Promise<null> {
    return invoke<null>("social_dismiss_invite", { id });
  },
  /** "Discord'dan mesaj at": the person's profile in the Discord app when it is installed; only `discord://-/users/<id>` with a numeric Discord user id is ever opened this way, and the general opener stays limited to the `https` scheme; false when there is no app or it would not open, and the interface then opens the web profile. */
  socialOpenInDiscord(id: string): Promise<boolean> {
    return invoke<boolean>("social_open_in_discord", { id });
  },
  socialSessions(): Promise<Result<SessionInfo[]>> {
    return invokeResult<SessionInfo[]>("social_sessions", {});
  },
  /** "Sunucu Hesapların": the player names of the signed-in player's accounts on the Zorvanta server's site, the primary first (asked when the account center opens, at most every five minutes); no names while the feature is switched off or nobody is signed in, and none when the service cannot answer (the row then does not show); never an error. */
  socialServerAccounts(): Promise<Result<string[]>> {
    return invokeResult<string[]>("social_server_accounts", {});
  },
  socialRevokeSession(id: string): Promise<Result<null>> {
    return invokeResult<null>("social_revoke_session", { id });
  },
  socialRevokeOtherSessions(): Promise<Result<number>> {
    return invokeResult<number>("social_revoke_other_sessions", {});
  },
  /** "Verilerimi sil". */
  socialDeleteAccount(): Promise<Result<null>> {
    return invokeResult<null>("social_delete_account", {});
  },
  /** Saves the launcher's preferences: a JSON object that the interface builds from an allow-list (never secrets), carried as JSON text because the catalogue cannot describe an arbitrary JSON value. */
  socialBackupUpload(data: string): Promise<Result<SettingsMeta>> {
    return invokeResult<SettingsMeta>("social_backup_upload", { data });
  },
  /** The saved preferences as JSON text, or none when there is no backup. */
  socialBackupDownload(): Promise<Result<string | null>> {
    return invokeResult<string | null>("social_backup_download", {});
  },
  /** Turns the backup off and deletes the stored copy. */
  socialBackupDelete(): Promise<Result<null>> {
    return invokeResult<null>("social_backup_delete", {});
  },
  /** Saves the player's friend categories: their order, names and who is in which (friends left out are in the implicit "Arkadaşlar"); shown at once, saved in the background. */
  socialGroupsSave(groups: FriendGroup[], members: GroupMember[]): Promise<Result<null>> {
    return invokeResult<null>("social_groups_save", { groups, members });
  },
  /** Founds a crew; `emblem` is one of the service's emblem names, and `color`, `frame` and the motto are its look, sent only to a service that offers looks. */
  socialTeamCreate(name: string, tag: string, emblem: string, color?: string | null, frame?: string | null, motto?: string | null): Promise<Result<null>> {
    return invokeResult<null>("social_team_create", { name, tag, emblem, color, frame, motto });
  },
  /** Renames one of the player's crews or changes its tag, emblem, look or permissions (the leader; a moderator the look where the crew lets them); unset fields stay, and `motto: ""` takes the motto away. */
  socialTeamEdit(team: string, name?: string | null, tag?: string | null, emblem?: string | null, color?: string | null, frame?: string | null, motto?: string | null, permissions?: PermissionsEdit | null): Promise<Result<null>> {
    return invokeResult<null>("social_team_edit", { team, name, tag, emblem, color, frame, motto, permissions });
  },
  /** Makes a member of one of the player's crews a moderator, or a moderator a member again (the leader). */
  socialTeamModerator(team: string, id: string, moderator: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_team_moderator", { team, id, moderator });
  },
  /** The player's crew notification settings for all crews, on a service that keeps them: "Sessize al" (until `muteUntil`, or until unmuted without it), "Sesi aç" (`muted: false`), crew calls on or off. */
  socialTeamNotifications(change: TeamNotificationsEdit): Promise<Result<null>> {
    return invokeResult<null>("social_team_notifications", { change });
  },
  /** "Sessize al" for one of the player's crews (until `muteUntil`, or until unmuted without it) or "Sesi aç", on a service with several crews. */
  socialTeamMute(team: string, change: CrewMuteEdit): Promise<Result<null>> {
    return invokeResult<null>("social_team_mute", { team, change });
  },
  /** The player's crews in a new order, each once; the first becomes the primary crew. */
  socialTeamOrder(order: string[]): Promise<Result<null>> {
    return invokeResult<null>("social_team_order", { order });
  },
  /** "Ekibi çağır" for `crews` (empty: the primary crew); waiting (called too recently), an open call and not being on a multiplayer server are answers, not errors. */
  socialTeamCall(crews: string[]): Promise<Result<CallOutcome>> {
    return invokeResult<CallOutcome>("social_team_call", { crews });
  },
  /** "Geliyorum", "Birazdan" or "Gelemem" to a teammate's call; false: the call is gone. */
  socialTeamCallAnswer(call: string, answer: CallAnswer): Promise<Result<boolean>> {
    return invokeResult<boolean>("social_team_call_answer", { call, answer });
  },
  /** "Bitir": ends the player's own call. */
  socialTeamCallEnd(call: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_call_end", { call });
  },
  /** Ends one of the player's crews for everyone (the founder). */
  socialTeamDisband(team: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_disband", { team });
  },
  /** Leaves one of the player's crews. */
  socialTeamLeave(team: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_leave", { team });
  },
  /** A new code for one of the player's crews (the founder); the old one stops working. */
  socialTeamRotateCode(team: string): Promise<Result<string>> {
    return invokeResult<string>("social_team_rotate_code", { team });
  },
  /** Invites a friend to one of the player's crews. */
  socialTeamInvite(team: string, id: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_invite", { team, id });
  },
  /** Removes a member from one of the player's crews; the crew's code is renewed with it. */
  socialTeamRemove(team: string, id: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_remove", { team, id });
  },
  /** Hands the founder role of one of the player's crews to another member. */
  socialTeamTransfer(team: string, id: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_transfer", { team, id });
  },
  socialTeamLookup(code: string): Promise<Result<TeamLookupView>> {
    return invokeResult<TeamLookupView>("social_team_lookup", { code });
  },
  /** Joins the crew of a code; a crew that approves newcomers takes a join request instead. */
  socialTeamJoin(code: string): Promise<Result<JoinResult>> {
    return invokeResult<JoinResult>("social_team_join", { code });
  },
  socialTeamAccept(team: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_accept", { team });
  },
  socialTeamDecline(team: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_decline", { team });
  },
  /** What a crew's invite link (`XXXX-XXXX-XXXX`) leads to. */
  socialTeamLookupLink(link: string): Promise<Result<TeamLookupView>> {
    return invokeResult<TeamLookupView>("social_team_lookup_link", { link });
  },
  /** Joins the crew of an invite link, or asks to join (a crew that approves newcomers). */
  socialTeamJoinLink(link: string): Promise<Result<JoinResult>> {
    return invokeResult<JoinResult>("social_team_join_link", { link });
  },
  /** Withdraws the player's waiting join request to a crew. */
  socialTeamRequestWithdraw(team: string): Promise<Result<null>> {
    return invokeResult<null>("social_team_request_withdraw", { team });
  },
  /** Takes a player who asked into one of the player's crews (`accept`), or declines silently. */
  socialTeamRequestAnswer(team: string, id: string, accept: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_team_request_answer", { team, id, accept });
  },
  /** A new invite link for one of the player's crews (`on`, in place of the old one), or none; answers the link that the crew has now. */
  socialTeamLink(team: string, on: boolean): Promise<Result<string | null>> {
    return invokeResult<string | null>("social_team_link", { team, on });
  },
  /** How newcomers with the code or the invite link get in (the leader). */
  socialTeamJoinMode(team: string, join: JoinMode): Promise<Result<null>> {
    return invokeResult<null>("social_team_join_mode", { team, join });
  },
  /** A new plan in one of the player's crews at `at` (Unix seconds, a whole quarter of an hour) with its short note (empty or none: no note); answers the plan's id. */
  socialPlanMake(crew: string, at: number, note?: string | null): Promise<Result<string>> {
    return invokeResult<string>("social_plan_make", { crew, at, note });
  },
  /** "Geliyorum", "Belki" or "Gelemem" to a plan; false: the plan is gone. */
  socialPlanAnswer(plan: string, answer: PlanAnswer): Promise<Result<boolean>> {
    return invokeResult<boolean>("social_plan_answer", { plan, answer });
  },
  /** "Planı sil". */
  socialPlanCancel(plan: string): Promise<Result<null>> {
    return invokeResult<null>("social_plan_cancel", { plan });
  },
  /** A plan's note: its maker writes or changes it, `""` clears it (its maker, the crew's leader and moderators). */
  socialPlanNote(plan: string, note: string): Promise<Result<null>> {
    return invokeResult<null>("social_plan_note", { plan, note });
  },
  /** The player's status note for their friends ("Not ekle"): one line of at most 40 characters until `until` (Unix seconds; 0: until taken off); `""` takes it off. */
  socialStatusNote(text: string, until: number): Promise<Result<null>> {
    return invokeResult<null>("social_status_note", { text, until });
  },
  /** Pins a crew chat's message ("Sabitle"), in place of pin `replace` when three are there. */
  socialChatPin(conv: string, id: number, replace?: number | null): Promise<Result<null>> {
    return invokeResult<null>("social_chat_pin", { conv, id, replace });
  },
  /** Takes a crew chat's pin off ("Sabitlemeyi kaldır"). */
  socialChatUnpin(conv: string, id: number): Promise<Result<null>> {
    return invokeResult<null>("social_chat_unpin", { conv, id });
  },
  /** "Birlikte oynanan süre" on or off on this computer (off deletes what was kept). */
  socialTogether(on: boolean): Promise<null> {
    return invoke<null>("social_together", { on });
  },
  /** Deletes the time played together that this computer keeps. */
  socialTogetherClear(): Promise<null> {
    return invoke<null>("social_together_clear", {});
  },
  /** A conversation's newest messages (`before` none) or those before a message id, oldest first. */
  socialChatPage(conv: string, before?: number | null): Promise<ChatPage> {
    return invoke<ChatPage>("social_chat_page", { conv, before });
  },
  /** Sends a message: it shows at once and goes in the order typed; answers its key. */
  socialChatSend(conv: string, text: string): Promise<Result<string>> {
    return invokeResult<string>("social_chat_send", { conv, text });
  },
  /** "Tekrar dene" on a message that did not go. */
  socialChatRetry(key: string): Promise<Result<null>> {
    return invokeResult<null>("social_chat_retry", { key });
  },
  /** Drops a message that did not go. */
  socialChatDiscard(key: string): Promise<null> {
    return invoke<null>("social_chat_discard", { key });
  },
  /** Edits the player's own message (within 15 minutes). */
  socialChatEdit(conv: string, id: number, text: string): Promise<Result<null>> {
    return invokeResult<null>("social_chat_edit", { conv, id, text });
  },
  /** "Herkesten sil". */
  socialChatDelete(conv: string, id: number): Promise<Result<null>> {
    return invokeResult<null>("social_chat_delete", { conv, id });
  },
  /** Everything in a conversation is read (it is on screen at its newest message). */
  socialChatRead(conv: string): Promise<null> {
    return invoke<null>("social_chat_read", { conv });
  },
  /** "Geçmişi temizle": the conversation's messages leave this computer. */
  socialChatClear(conv: string): Promise<null> {
    return invoke<null>("social_chat_clear", { conv });
  },
  /** For the setting "Yayıncı modu: Yayın programı açıkken": whether OBS Dezive, Streamlabs, XSplit or Twitch Dezive runs now; one look at the process table, asked when the launcher opens, when its window shows and when a game starts (never on a timer). */
  socialStreamingApp(): Promise<boolean> {
    return invoke<boolean>("social_streaming_app", {});
  },
  /** Sends a message as a reply to message `reply` (its id) of the same conversation; answers its key, as `social_chat_send` does. */
  socialChatReply(conv: string, text: string, reply: number): Promise<Result<string>> {
    return invokeResult<string>("social_chat_reply", { conv, text, reply });
  },
  /** Sends a Zorvanta sticker (such as `zr1/gg`), as a reply to message `reply` when one is given; answers its key. */
  socialChatSticker(conv: string, sticker: string, reply?: number | null): Promise<Result<string>> {
    return invokeResult<string>("social_chat_sticker", { conv, sticker, reply });
  },
  /** Gives (`on`) or takes back the player's reaction `emoji` on message `id`: shown at once, put back when the service refuses. */
  socialChatReact(conv: string, id: number, emoji: string, on: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_chat_react", { conv, id, emoji, on });
  },
  /** The player writes in a conversation (a key in a box with text and focus; not while editing, not while the window is away); goes at most every 4 seconds, and only when someone can see it. */
  socialChatTyping(conv: string): Promise<null> {
    return invoke<null>("social_chat_typing", { conv });
  },
  /** The card of a message's first link (`key`: the message's key on screen), once, when the message comes on screen; the message comes back with its `card` on the `social-chat` event. */
  socialChatUnfurl(conv: string, key: string): Promise<Result<null>> {
    return invokeResult<null>("social_chat_unfurl", { conv, key });
  },
  /** The card of a link written in the composer (one plain `https` link, as written). */
  socialChatLinkCard(url: string): Promise<Result<ChatCardView>> {
    return invokeResult<ChatCardView>("social_chat_link_card", { url });
  },
  /** "Görüldü bilgisi" and "Yazıyor bilgisi" (both ways: with a switch off, the player sees none of it from others either). */
  socialSetChatPrivacy(shareRead?: boolean | null, shareTyping?: boolean | null): Promise<Result<null>> {
    return invokeResult<null>("social_set_chat_privacy", { shareRead, shareTyping });
  },
  /** "Oynama Süremi Göster": friends see how long the player has been playing (with "Son görülme" on too); the service never sends it while it is off. */
  socialSetPlayTimePrivacy(sharePlayTime: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_set_play_time_privacy", { sharePlayTime });
  },
  /** Puts on the tag of one of the player's crews (`team`), in place of any other, or takes the tag off (`null`); "Geri al" is the same command with what was worn before; the view changes once the service answers. */
  socialSetBadge(team?: string | null): Promise<Result<null>> {
    return invokeResult<null>("social_set_badge", { team });
  },
  /** "Görünürlük" of one of the player's crews (the leader): `hidden` takes every member's tag of it off and keeps it from being worn; showing it again puts none back. */
  socialTeamHidden(team: string, hidden: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_team_hidden", { team, hidden });
  },
  /** "Etiketten istek" of one of the player's crews (the leader): whether members' friends may ask to join from the tag's card; requests already waiting stay answerable. */
  socialTeamBadgeRequests(team: string, on: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_team_badge_requests", { team, on });
  },
  /** "Yavaş mod" of one of the player's crews (the leader or a moderator): seconds between one member's messages in its chat, one of 0 (off), 5, 10 and 30. */
  socialTeamSlow(team: string, seconds: number): Promise<Result<null>> {
    return invokeResult<null>("social_team_slow", { team, seconds });
  },
  /** "Katılma isteği gönder" on the card of the tag that `via` (a friend) wears: a join request to crew `team` that waits for its leaders; the crew's refusals and the player's own limits are answers (`refused`, why, and until when the button stays away on this computer); only what keeps the request from the service is an error. */
  socialRequestFromBadge(team: string, via: string): Promise<Result<BadgeRequestResult>> {
    return invokeResult<BadgeRequestResult>("social_request_from_badge", { team, via });
  },
  /** The listing, or none while the copy that `etag` names is still current; the interface keeps the copy until its `next` and asks again with its `etag` after a quarter of an hour. */
  socialDiscoverList(etag?: string | null): Promise<Result<DiscoverPage | null>> {
    return invokeResult<DiscoverPage | null>("social_discover_list", { etag });
  },
  /** "Katıl" / "Katılma isteği gönder" on a card: `joined`, `requested`, or `gone` (the card goes). */
  socialDiscoverJoin(team: string): Promise<Result<DiscoverJoin>> {
    return invokeResult<DiscoverJoin>("social_discover_join", { team });
  },
  /** The leader's "Keşif" block of one of their crews. */
  socialDiscoverStatus(team: string): Promise<Result<DiscoverStatus>> {
    return invokeResult<DiscoverStatus>("social_discover_status", { team });
  },
  /** Asks the next wave to list the crew with the given `text` and `tags`; answers the block in its present state (a refusal shows in it). */
  socialDiscoverSet(team: string, text: string, tags: string[]): Promise<Result<DiscoverStatus>> {
    return invokeResult<DiscoverStatus>("social_discover_set", { team, text, tags });
  },
  /** Takes the crew out of discovery at once; none while the service's switch is off. */
  socialDiscoverOff(team: string): Promise<Result<DiscoverStatus | null>> {
    return invokeResult<DiscoverStatus | null>("social_discover_off", { team });
  },
  /** "Selam ver" on the line of `id`, who came into crew `crew`: the "Selam" sticker (where stickers go, else "Hoş geldin! 👋") goes to the crew's chat as any message; once, within 10 minutes of their coming; answers the message's key, as `social_chat_send` does. */
  socialCrewGreet(crew: string, id: string): Promise<Result<string>> {
    return invokeResult<string>("social_crew_greet", { crew, id });
  },
  /** "Rapor et": a player, a crew (also from the card of a tag, with `via`) or a message, with a reason and an optional note (200 characters); `block` also blocks the player. */
  socialReport(target: ReportTarget, reason: ReportReason, note: string | null, block: boolean): Promise<Result<null>> {
    return invokeResult<null>("social_report", { target, reason, note, block });
  },
  /** The launcher showed these moderators' notes. */
  socialNoticesSeen(ids: string[]): Promise<Result<null>> {
    return invokeResult<null>("social_notices_seen", { ids });
  },
  /** Entry points, the service's switches and the link as last known (from memory). */
  zorvantaSkinOverview(): Promise<Result<ZorvantaSkinOverview>> {
    return invokeResult<ZorvantaSkinOverview>("zorvanta_skin_overview", {});
  },
  /** The Görünüm panel's view of a username account: the service read now, this computer's copy. */
  zorvantaSkinState(accountId: string): Promise<Result<ZorvantaSkinView>> {
    return invokeResult<ZorvantaSkinView>("zorvanta_skin_state", { accountId });
  },
  /** What the account looks like on Zorvanta without a Zorvanta skin. */
  zorvantaSkinDefault(accountId: string): Promise<Result<ZorvantaSkinLook>> {
    return invokeResult<ZorvantaSkinLook>("zorvanta_skin_default", { accountId });
  },
  /** Reads (at most 1 MiB), checks and re-encodes the skin file the player picked. */
  zorvantaSkinPickFile(path: string): Promise<Result<ZorvantaSkinPick>> {
    return invokeResult<ZorvantaSkinPick>("zorvanta_skin_pick_file", { path });
  },
  /** A premium player's skin by name (Mojang; kept 10 minutes). */
  zorvantaSkinLookup(accountId: string, name: string): Promise<Result<ZorvantaSkinLookup>> {
    return invokeResult<ZorvantaSkinLookup>("zorvanta_skin_lookup", { accountId, name });
  },
  /** Saves a picked skin, the default or the one before ("Geri al") as the Zorvanta skin. */
  zorvantaSkinSave(accountId: string, save: ZorvantaSkinSave): Promise<Result<ZorvantaSkinOutcome>> {
    return invokeResult<ZorvantaSkinOutcome>("zorvanta_skin_save", { accountId, save });
  },
  /** Cancels a job Quillon has not taken yet; false once it has (`409 job_taken`). */
  zorvantaSkinCancel(jobId: string): Promise<Result<boolean>> {
    return invokeResult<boolean>("zorvanta_skin_cancel", { jobId });
  },
  /** Links the Discord account to the account's name with the code from `/discord eşle`. */
  zorvantaLink(accountId: string, pin: string): Promise<Result<ZorvantaSkinOutcome>> {
    return invokeResult<ZorvantaSkinOutcome>("zorvanta_link", { accountId, pin });
  },
  /** Removes the link (the Zorvanta skin stays). */
  zorvantaUnlink(): Promise<Result<ZorvantaSkinOutcome>> {
    return invokeResult<ZorvantaSkinOutcome>("zorvanta_unlink", {});
  },
  /** Asks Quillon for the link; the answer arrives as `zorvanta-skin-changed`. */
  zorvantaLinkCheck(): Promise<Result<null>> {
    return invokeResult<null>("zorvanta_link_check", {});
  },
};

export const COMMAND_NAMES = [
  "app_info",
  "app_set_language",
  "app_tray_in_game",
  "accounts_list",
  "account_add_offline",
  "accounts_add_offline_many",
  "accounts_remove_added",
  "account_login_microsoft",
  "account_cancel_login",
  "account_set_active",
  "account_remove",
  "account_undo_remove",
  "account_forget_removed",
  "account_rename",
  "account_set_pinned",
  "accounts_reorder_pinned",
  "account_set_avatar",
  "account_check_session",
  "accounts_ensure_heads",
  "account_import_legacy",
  "content_home",
  "content_status",
  "content_recheck",
  "discord_update",
  "discord_set_enabled",
  "instances_list",
  "instance_create",
  "instance_delete",
  "instance_restore",
  "instance_duplicate",
  "instance_open_folder",
  "instance_detail",
  "instance_update_settings",
  "instance_graphics",
  "instance_set_graphics",
  "instance_switch_graphics",
  "instance_undo_graphics",
  "instance_shader",
  "instance_set_shader",
  "mod_set_enabled",
  "instance_servers_edit",
  "instance_sub_servers",
  "sub_servers_tester",
  "minecraft_versions",
  "loader_versions",
  "launch_instance",
  "launch_cancel",
  "game_kill",
  "game_close",
  "game_running",
  "game_adopted",
  "game_memory_fits",
  "game_world_open",
  "game_copy_screenshots",
  "prepare_configure",
  "prepare_status",
  "overlay_configure",
  "overlay_state",
  "overlay_connect_in_game",
  "fast_packs_configure",
  "fast_packs_state",
  "ias_sync_configure",
  "telemetry_state",
  "telemetry_configure",
  "telemetry_page_ready",
  "telemetry_page_error",
  "host_state",
  "host_place",
  "host_open",
  "host_cancel_open",
  "host_invite",
  "host_remove",
  "host_stop",
  "host_dismiss_failure",
  "host_meet_on_zorvanta",
  "host_join",
  "host_answer",
  "host_cancel_join",
  "host_dismiss_invite",
  "host_connect_in_game",
  "voice_state",
  "voice_call",
  "voice_accept",
  "voice_decline",
  "voice_dismiss_missed",
  "voice_join_crew",
  "voice_new_crew_room",
  "voice_crew_change",
  "voice_leave",
  "voice_retry",
  "voice_set_mute",
  "voice_set_deaf",
  "voice_set_volume",
  "voice_set_muted_for_me",
  "voice_invite",
  "voice_cancel_invite",
  "voice_moderate",
  "voice_settings",
  "voice_save_settings",
  "voice_check_key",
  "voice_discord_offer",
  "voice_discord_answer",
  "voice_setup",
  "voice_self_test",
  "voice_open_mic_settings",
  "voice_backup",
  "voice_restore",
  "voice_levels",
  "voice_ignored",
  "voice_typing",
  "voice_chat_send",
  "voice_chat_delete",
  "voice_chat_report",
  "voice_chat_log",
  "voice_page_attach",
  "voice_page_report",
  "share_sources",
  "share_start",
  "share_stop",
  "share_watch",
  "share_unwatch",
  "share_watch_layer",
  "share_watch_attach",
  "share_watch_report",
  "share_watch_visible",
  "share_watch_still",
  "share_popout",
  "share_popout_on_top",
  "share_fullscreen",
  "share_stream_volume",
  "share_unshare",
  "share_set_sharers",
  "share_thumb",
  "share_switch",
  "share_update",
  "share_hold",
  "share_preview",
  "share_popout_audio",
  "share_view_prefs",
  "server_status",
  "troubleshoot_run",
  "troubleshoot_crash",
  "troubleshoot_open_clock",
  "diz_overview",
  "diz_add",
  "diz_remove",
  "diz_connect",
  "diz_disconnect",
  "diz_connect_all",
  "diz_stop_all",
  "diz_send",
  "diz_console",
  "diz_dialog",
  "diz_dialog_menus",
  "diz_dialog_press",
  "diz_any_active",
  "diz_reconnect",
  "diz_settings",
  "diz_save_settings",
  "diz_check_pattern",
  "diz_global_settings",
  "diz_set_show_script_commands",
  "diz_open_folder",
  "cloud_diz_overview",
  "cloud_diz_start",
  "cloud_diz_stop",
  "cloud_diz_restart",
  "cloud_diz_send",
  "cloud_diz_dialog",
  "cloud_diz_logs",
  "cloud_diz_watch",
  "cloud_diz_unwatch",
  "cloud_diz_edit",
  "cloud_diz_save",
  "cloud_diz_reveal",
  "cloud_diz_report_refusal",
  "cloud_diz_suggest_pattern",
  "cloud_diz_suggest_pattern_here",
  "cloud_diz_move_plan",
  "cloud_diz_move",
  "cloud_diz_connect_here",
  "cloud_diz_open",
  "cloud_diz_inventory_watch",
  "cloud_diz_inventory_unwatch",
  "cloud_diz_inv_op",
  "cloud_diz_movement_watch",
  "cloud_diz_movement_unwatch",
  "cloud_diz_movement_op",
  "cloud_diz_auto_watch",
  "cloud_diz_auto_unwatch",
  "cloud_diz_auto_op",
  "cloud_diz_set_inventory",
  "cloud_diz_try_reply",
  "cloud_diz_console_download",
  "cloud_diz_show_download",
  "cloud_diz_copy_source",
  "cloud_diz_copy_settings",
  "cloud_diz_plus_panel",
  "cloud_diz_plus_settings",
  "cloud_diz_plus_item_data",
  "cloud_diz_plus_save",
  "cloud_diz_plus_restore",
  "cloud_diz_plus_control",
  "cloud_diz_plus_check",
  "cloud_diz_plus_order_create",
  "cloud_diz_plus_order_patch",
  "cloud_diz_plus_order_delete",
  "cloud_diz_plus_pick",
  "cloud_diz_plus_audit",
  "cloud_diz_plus_audit_kept",
  "cloud_diz_plus_audit_keep",
  "cloud_diz_plus_audit_prune",
  "cloud_diz_plus_receipts",
  "cloud_diz_plus_approvals",
  "cloud_diz_plus_answer",
  "cloud_diz_plus_quota",
  "cloud_diz_plus_inbox",
  "cloud_diz_plus_thread",
  "cloud_diz_plus_reply",
  "cloud_diz_plus_read",
  "cloud_diz_plus_hand_back",
  "cloud_diz_plus_history",
  "cloud_diz_plus_summary",
  "cloud_diz_plus_report",
  "cloud_diz_plus_export",
  "cloud_diz_plus_show_export",
  "cloud_diz_notify_prefs",
  "cloud_diz_set_notify_prefs",
  "cloud_diz_notice_seen",
  "cloud_diz_plus_watch",
  "cloud_diz_plus_unwatch",
  "items_atlas",
  "items_overlay",
  "legacy_scan",
  "legacy_import",
  "import_scan",
  "import_measure",
  "import_start",
  "import_undo_settings",
  "update_check",
  "update_download",
  "update_apply",
  "app_restart",
  "update_restart_info",
  "update_beta_join",
  "update_beta_keep",
  "official_status",
  "official_instance_ensure",
  "official_family",
  "deep_link_pending",
  "app_quit",
  "launcher_leave_for_game",
  "window_bring_forward",
  "desktop_notify",
  "desktop_notify_clear",
  "files_classify",
  "files_drop",
  "resume_target",
  "instance_shortcut_create",
  "modrinth_search",
  "modrinth_categories",
  "modrinth_project",
  "modrinth_versions",
  "content_scan",
  "content_install",
  "content_update",
  "content_remove",
  "content_add_files",
  "content_cancel",
  "modpack_preview",
  "modpack_import",
  "modpack_install",
  "modpack_export",
  "modpack_info",
  "modpack_update_check",
  "modpack_update_plan",
  "modpack_update_apply",
  "modrinth_project_briefs",
  "datapacks_list",
  "datapack_install",
  "datapack_remove",
  "mod_center",
  "mod_center_preview",
  "mod_center_apply",
  "mod_center_mark_seen",
  "mod_sets_catalog",
  "mod_sets_instance",
  "mod_set_preview",
  "mod_set_apply",
  "mod_set_remove",
  "mod_set_mark_seen",
  "instance_create_from_set",
  "instance_versions",
  "instance_switch_preview",
  "instance_switch_version",
  "instance_restore_trashed_set",
  "mods_migration_plan",
  "mods_migration_check",
  "mods_migrate",
  "mods_check",
  "mods_repair",
  "mods_reinstall_preview",
  "mods_reinstall",
  "instance_set_max_memory",
  "instance_set_jvm_args",
  "mods_fix_keys",
  "mods_undo_keys",
  "mods_undo_duplicates",
  "pack_item_versions",
  "pack_item_use_version",
  "java_overview",
  "java_runtime_update",
  "java_runtime_remove",
  "java_use_auto",
  "java_open_folder",
  "java_check",
  "skin_appearance",
  "skin_texture",
  "skin_file_preview",
  "skin_upload",
  "skin_set_variant",
  "skin_set_cape",
  "skin_reset",
  "skin_history",
  "skin_history_prepare",
  "skin_history_wear",
  "skin_history_set_favorite",
  "skin_history_remove",
  "skin_history_restore",
  "data_overview",
  "data_open_folder",
  "data_support_bundle",
  "data_move_plan",
  "data_move_start",
  "data_move_cancel",
  "data_reset",
  "cleanup_status",
  "cleanup_old_sets",
  "cleanup_remove_sets",
  "cleanup_restore_sets",
  "cleanup_shared_files",
  "cleanup_delete_shared",
  "cleanup_leftovers",
  "cleanup_clean_leftovers",
  "cleanup_trash",
  "cleanup_empty_trash",
  "cleanup_delete_trashed_set",
  "cleanup_summary",
  "cleanup_auto",
  "cleanup_set_auto",
  "game_logs",
  "game_log_read",
  "game_log_share",
  "game_log_reveal",
  "worlds_list",
  "world_backups",
  "world_backup",
  "world_restore",
  "world_delete",
  "world_backup_delete",
  "library_cancel",
  "trash_list",
  "trash_restore",
  "trash_delete",
  "screenshots_list",
  "screenshot_thumbnail",
  "screenshot_copy",
  "screenshot_open",
  "screenshot_delete",
  "instance_reveal_file",
  "instance_set_group",
  "instance_disk_usage",
  "instance_disk_usage_cancel",
  "social_state",
  "social_sign_in",
  "social_sign_in_cancel",
  "social_refresh_providers",
  "social_link_identity",
  "social_unlink_identity",
  "social_identity_cancel",
  "social_set_name",
  "social_sign_out",
  "social_refresh",
  "social_lookup",
  "social_send_request",
  "social_request_crewmate",
  "social_accept",
  "social_decline",
  "social_cancel_request",
  "social_remove_friend",
  "social_block",
  "social_unblock",
  "social_rotate_code",
  "social_set_status",
  "social_set_privacy",
  "social_set_avatar",
  "social_set_marks_hidden",
  "social_invite",
  "social_dismiss_invite",
  "social_open_in_discord",
  "social_sessions",
  "social_server_accounts",
  "social_revoke_session",
  "social_revoke_other_sessions",
  "social_delete_account",
  "social_backup_upload",
  "social_backup_download",
  "social_backup_delete",
  "social_groups_save",
  "social_team_create",
  "social_team_edit",
  "social_team_moderator",
  "social_team_notifications",
  "social_team_mute",
  "social_team_order",
  "social_team_call",
  "social_team_call_answer",
  "social_team_call_end",
  "social_team_disband",
  "social_team_leave",
  "social_team_rotate_code",
  "social_team_invite",
  "social_team_remove",
  "social_team_transfer",
  "social_team_lookup",
  "social_team_join",
  "social_team_accept",
  "social_team_decline",
  "social_team_lookup_link",
  "social_team_join_link",
  "social_team_request_withdraw",
  "social_team_request_answer",
  "social_team_link",
  "social_team_join_mode",
  "social_plan_make",
  "social_plan_answer",
  "social_plan_cancel",
  "social_plan_note",
  "social_status_note",
  "social_chat_pin",
  "social_chat_unpin",
  "social_together",
  "social_together_clear",
  "social_chat_page",
  "social_chat_send",
  "social_chat_retry",
  "social_chat_discard",
  "social_chat_edit",
  "social_chat_delete",
  "social_chat_read",
  "social_chat_clear",
  "social_streaming_app",
  "social_chat_reply",
  "social_chat_sticker",
  "social_chat_react",
  "social_chat_typing",
  "social_chat_unfurl",
  "social_chat_link_card",
  "social_set_chat_privacy",
  "social_set_play_time_privacy",
  "social_set_badge",
  "social_team_hidden",
  "social_team_badge_requests",
  "social_team_slow",
  "social_request_from_badge",
  "social_discover_list",
  "social_discover_join",
  "social_discover_status",
  "social_discover_set",
  "social_discover_off",
  "social_crew_greet",
  "social_report",
  "social_notices_seen",
  "zorvanta_skin_overview",
  "zorvanta_skin_state",
  "zorvanta_skin_default",
  "zorvanta_skin_pick_file",
  "zorvanta_skin_lookup",
  "zorvanta_skin_save",
  "zorvanta_skin_cancel",
  "zorvanta_link",
  "zorvanta_unlink",
  "zorvanta_link_check",
] as const;

export type CommandName = (typeof COMMAND_NAMES)[number];

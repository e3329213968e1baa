// English texts: fetched the first time English is needed.
import cloudDiz from "./en-cloud-diz";
import frame from "./en-frame";
import playTexts from "./en-play";
import libraryTexts from "./en-library";
import railTexts from "./en-rail";
import accountEditTexts from "./en-account-edit";
import skinHistoryTexts from "./en-skin-history";

const en = {
  libraryDrop: {
    hint_one: "Drop the file on an installation",
    hint_other: "Drop the files on an installation",
  },
  teams: {
    mute: {
      untilToday: "Muted until {{time}} today",
      untilTomorrow: "Muted until {{time}} tomorrow",
      untilLater: "Muted until {{time}} on {{date}}",
    },
  },
  import: {
    at: {
      curseForge: "from CurseForge",
      minecraft: "from the Minecraft Launcher",
      modrinth: "from the Modrinth App",
      multiMc: "from MultiMC",
      polyMc: "from PolyMC",
      prism: "from Prism Launcher",
      skLauncher: "from SKLauncher",
      tLauncher: "from TLauncher",
    },
    from: {
      curseForge: "from CurseForge",
      minecraft: "from the Minecraft Launcher",
      modrinth: "from the Modrinth App",
      multiMc: "from MultiMC",
      polyMc: "from PolyMC",
      prism: "from Prism Launcher",
      skLauncher: "from SKLauncher",
      tLauncher: "from TLauncher",
    },
    what: {
      options: "game options {{from}}",
      servers: "the server list {{from}}",
      worlds: "worlds {{from}}",
      resourcePacks: "resource packs {{from}}",
      shaderPacks: "shader packs {{from}}",
      screenshots: "screenshots {{from}}",
    },
    outcome: {
      unreadable: "Could not read {{what}}",
      failed: "Could not import {{what}}",
    },
  },
  tray: {
    hint: "Zorvanta Launcher keeps running in the background. Open it again from the tray icon.",
    hintDiz: "Your DIZ accounts keep running in the background. Open the launcher again from the tray icon.",
  },
  cloudDiz,
  dizPanel: {
    rangeBefore: "Within the last",
    rangeAfter: "",
  },
  newsColumn: {
    reader: "News",
    readOnWeb: "Read on the web",
    missing: "This news item is no longer available.",
    title: "News",
    starts: {
      today: "Starts today at {{time}}",
      tomorrow: "Starts tomorrow at {{time}}",
      later: "Starts {{date}} at {{time}}",
    },
  },
  nav: {
    logo: "Zorvanta Launcher home",
    home: "Home",
    library: "Library",
    news: "News",
    diz: "DIZ",
    settings: "Settings",
    main: "Main navigation",
  },
  window: {
    minimize: "Minimise",
    maximize: "Maximise",
    restore: "Restore",
    close: "Close",
  },
  home: {
    welcome: "Welcome back",
    subtitle: "Pick an installation and play",
    noInstances: "You have no installations yet",
    loading: "Loading…",
    loadFailed: "Could not load installations: {{reason}}",
    preview: "Preview: running on sample data",
  },
  units: {
    perSecond: "{{size}}/s",
    hoursMinutes: "{{hours}} h {{minutes}} min",
    hours: "{{hours}} h",
    minutes: "{{minutes}} min",
    seconds: "{{seconds}} s",
    justNow: "just now",
    today: "Today",
    yesterday: "Yesterday",
    files_one: "{{count}} file",
    files_other: "{{count}} files",
  },
  play: {
    play: "Play",
    preparing: "Preparing… {{percent}}",
    launching: "Starting",
    running: "In game",
    cancel: "Cancel",
    needAccount: "Add an account before you play",
    alreadyPreparing: "Another installation is being prepared; cancel it first",
    playAgain: "A game is already open with this account",
    memoryShort: "There is not enough free memory for another game",
    worldOpen: "This world is open in another game",
    offline: "No connection: carrying on with the installed files",
    installed: "Installation finished, the game is starting",
    newShots: "{{count}} new screenshots",
    newShots_one: "{{count}} new screenshot",
    copyDetails: "Copy details",
    openSettings: "Open settings",
    troubleshoot: "Open the troubleshooter",
    events: {
      modsBlocked: "Some mods would stop the game; it was not started",
      modsWarning: "Some mods will not work in this version",
      keyClash: "The pack's mod keys clash; the game was not started",
      javaMismatch: "This installation's Java does not suit the game",
      packUpdated: "The pack was updated to {{version}}",
      modsNotice: "Changes in the mods folder were taken in",
      modsAutoFixed: "Some mods were fixed automatically",
      packVersionDropped: "The pack no longer offers this Minecraft version",
      worldFromTitle: "The world will open from the title screen",
      screenshotNotCopied: "The screenshot could not be copied to the clipboard",
      exited: "A game crashed",
    },
  },
  instances: {
    count: "{{count}} installations",
    count_one: "{{count}} installation",
    version: "Minecraft {{version}}",
  },
  loaders: {
    vanilla: "Vanilla",
    fabric: "Fabric",
    quilt: "Quilt",
    forge: "Forge",
    neoForge: "NeoForge",
  },
  common: {
    undo: "Undo",
    play: "Play",
    cancel: "Cancel",
    close: "Close",
    retry: "Try again",
    copyDetails: "Copy details",
    comingSoon: "This screen will be here soon",
    somethingWrong: "Something went wrong",
  },
  settings: {
    title: "Settings",
    sections: {
      general: "General",
    },
    general: {
      language: "Language",
      languageAuto: "Automatic",
    },
  },
  ...frame,
  ...playTexts,
  ...libraryTexts,
  ...railTexts,
  ...accountEditTexts,
  ...skinHistoryTexts,
};

export default en;

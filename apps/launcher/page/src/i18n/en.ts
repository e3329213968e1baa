// English texts: fetched the first time English is needed.
import cloudDiz from "./en-cloud-diz";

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
    title: "News",
    starts: {
      today: "Starts today at {{time}}",
      tomorrow: "Starts tomorrow at {{time}}",
      later: "Starts {{date}} at {{time}}",
    },
  },
  nav: {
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
    neoforge: "NeoForge",
  },
  common: {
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
};

export default en;

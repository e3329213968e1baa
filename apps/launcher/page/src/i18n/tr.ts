// Turkish texts: the base language, built into the page's start-up scripts.
import cloudDiz from "./tr-cloud-diz";

const tr = {
  libraryDrop: {
    hint_one: "Dosyayı bir kurulumun üstüne bırak",
    hint_other: "Dosyaları bir kurulumun üstüne bırak",
  },
  teams: {
    mute: {
      untilToday: "Bugün {{time}}'{{ending}} kadar sessiz",
      untilTomorrow: "Yarın {{time}}'{{ending}} kadar sessiz",
      untilLater: "{{date}} {{time}}'{{ending}} kadar sessiz",
    },
  },
  import: {
    at: {
      curseForge: "CurseForge'daki",
      minecraft: "Minecraft Launcher'daki",
      modrinth: "Modrinth App'teki",
      multiMc: "MultiMC'deki",
      polyMc: "PolyMC'deki",
      prism: "Prism Launcher'daki",
      skLauncher: "SKLauncher'daki",
      tLauncher: "TLauncher'daki",
    },
    from: {
      curseForge: "CurseForge'dan",
      minecraft: "Minecraft Launcher'dan",
      modrinth: "Modrinth App'ten",
      multiMc: "MultiMC'den",
      polyMc: "PolyMC'den",
      prism: "Prism Launcher'dan",
      skLauncher: "SKLauncher'dan",
      tLauncher: "TLauncher'dan",
    },
    what: {
      options: "{{at}} oyun ayarları",
      servers: "{{at}} sunucu listesi",
      worlds: "{{at}} dünyalar",
      resourcePacks: "{{at}} kaynak paketleri",
      shaderPacks: "{{at}} gölgelendirici paketleri",
      screenshots: "{{at}} ekran görüntüleri",
    },
    outcome: {
      unreadable: "{{What}} okunamadı",
      failed: "{{What}} aktarılamadı",
    },
  },
  tray: {
    hint: "Zorvanta Launcher arka planda çalışmaya devam ediyor. Sistem tepsisindeki simgeden geri açabilirsin.",
    hintDiz: "DIZ hesapların arka planda çalışmaya devam ediyor. Sistem tepsisindeki simgeden geri açabilirsin.",
  },
  cloudDiz,
  dizPanel: {
    rangeBefore: "Son",
    rangeAfter: "içinde",
  },
  newsColumn: {
    title: "Haberler",
    starts: {
      today: "Bugün {{time}}'{{ending}} başlıyor",
      tomorrow: "Yarın {{time}}'{{ending}} başlıyor",
      later: "{{date}} {{time}}'{{ending}} başlıyor",
    },
  },
  nav: {
    home: "Ana Sayfa",
    library: "Kütüphane",
    news: "Haberler",
    diz: "DIZ",
    settings: "Ayarlar",
    main: "Ana gezinti",
  },
  window: {
    minimize: "Küçült",
    maximize: "Büyüt",
    close: "Kapat",
  },
  home: {
    welcome: "Tekrar hoş geldin",
    subtitle: "Kurulumunu seç ve oyna",
    noInstances: "Henüz kurulumun yok",
    loading: "Yükleniyor…",
    loadFailed: "Kurulumlar yüklenemedi: {{reason}}",
    preview: "Önizleme: örnek verilerle çalışıyor",
  },
  units: {
    perSecond: "{{size}}/sn",
    hoursMinutes: "{{hours}} sa {{minutes}} dk",
    hours: "{{hours}} sa",
    minutes: "{{minutes}} dk",
    seconds: "{{seconds}} sn",
    justNow: "az önce",
    today: "Bugün",
    yesterday: "Dün",
    files: "{{count}} dosya",
  },
  instances: {
    count: "{{count}} kurulum",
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
    play: "Oyna",
    cancel: "İptal",
    close: "Kapat",
    retry: "Tekrar dene",
    copyDetails: "Ayrıntıları kopyala",
    comingSoon: "Bu ekran yakında burada olacak",
    somethingWrong: "Bir şeyler ters gitti",
  },
  settings: {
    title: "Ayarlar",
    sections: {
      general: "Genel",
    },
    general: {
      language: "Dil",
      languageAuto: "Otomatik",
    },
  },
};

export default tr;
export type Texts = typeof tr;

// Turkish texts: the base language, built into the page's start-up scripts.
import cloudDiz from "./tr-cloud-diz";
import frame from "./tr-frame";
import playTexts from "./tr-play";
import libraryTexts from "./tr-library";
import railTexts from "./tr-rail";
import accountEditTexts from "./tr-account-edit";
import skinHistoryTexts from "./tr-skin-history";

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
    reader: "Haber",
    readOnWeb: "Web'de oku",
    missing: "Bu haber artık yok.",
    title: "Haberler",
    starts: {
      today: "Bugün {{time}}'{{ending}} başlıyor",
      tomorrow: "Yarın {{time}}'{{ending}} başlıyor",
      later: "{{date}} {{time}}'{{ending}} başlıyor",
    },
  },
  nav: {
    logo: "Zorvanta Launcher ana sayfa",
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
    restore: "Önceki Boyut",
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
  play: {
    play: "Oyna",
    preparing: "Hazırlanıyor… {{percent}}",
    launching: "Açılıyor",
    running: "Oyunda",
    cancel: "İptal",
    needAccount: "Oynamak için önce bir hesap ekle",
    alreadyPreparing: "Başka bir kurulum hazırlanıyor; önce onu iptal et",
    playAgain: "Bu hesapla açık bir oyun var",
    memoryShort: "Başka bir oyun için yeterli boş bellek yok",
    worldOpen: "Bu dünya başka bir oyunda açık",
    offline: "Bağlantı yok: kurulu dosyalarla devam ediliyor",
    installed: "Kurulum bitti, oyun açılıyor",
    newShots: "{{count}} yeni ekran görüntüsü",
    copyDetails: "Ayrıntıları kopyala",
    openSettings: "Ayarları aç",
    troubleshoot: "Sorun gidericiyi aç",
    events: {
      modsBlocked: "Bazı modlar oyunu durduracak; oyun başlatılmadı",
      modsWarning: "Bazı modlar bu sürümde çalışmayacak",
      keyClash: "Paketin mod tuşları çakışıyor; oyun başlatılmadı",
      javaMismatch: "Bu kurulumun Java'sı oyuna uymuyor",
      packUpdated: "Paket {{version}} sürümüne güncellendi",
      modsNotice: "Mods klasöründeki değişiklikler alındı",
      modsAutoFixed: "Bazı modlar otomatik olarak düzeltildi",
      packVersionDropped: "Paket bu Minecraft sürümünü artık sunmuyor",
      worldFromTitle: "Dünya başlık ekranından açılacak",
      screenshotNotCopied: "Ekran görüntüsü panoya kopyalanamadı",
      exited: "Bir oyun çöktü",
    },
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
    neoForge: "NeoForge",
  },
  common: {
    undo: "Geri Al",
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
  ...frame,
  ...playTexts,
  ...libraryTexts,
  ...railTexts,
  ...accountEditTexts,
  ...skinHistoryTexts,
};

export default tr;
export type Texts = typeof tr;

// Turkish texts of the navigation rail's news marker and friends entry.
const rail = {
  rail: {
    newsMarker: "Yeni haber var",
    friends: {
      title: "Arkadaşlar",
      signedOut: "Giriş yapılmadı",
      connecting: "Bağlanıyor…",
      none: "Henüz arkadaş yok",
      online: "{{count}} çevrimiçi",
      signedOutBody: "Arkadaşlarını görmek, onlarla sohbet etmek ve birlikte oynamak için arkadaş servisine giriş yap.",
      noneBody: "İlk arkadaşını eklemek için arkadaş kodunu paylaş.",
      count: "{{count}} arkadaş, {{online}} çevrimiçi",
      waiting: "{{count}} istek ya da davet bekliyor",
      state: {
        launcher: "Başlatıcıda",
        playing: "Oyunda",
        offline: "Çevrimdışı",
      },
    },
  },
};

export default rail;

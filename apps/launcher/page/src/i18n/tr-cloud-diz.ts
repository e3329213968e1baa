// Turkish texts of the cloud DIZ section, kept as a unit of its own.
const cloudDiz = {
  title: "Bulut DIZ",
  empty: "Henüz bulut hesabın yok",
  online_one: "{{count}} hesap çevrim içi",
  online_other: "{{count}} hesap çevrim içi",
  settings: {
    issues: {
      nameProtected: "Bu ad korunuyor.\nBaşka bir ad seç.",
    },
  },
  cause: {
    network: "Bağlantı koptu",
    server: "Sunucu yanıt vermedi",
    other: "Bilinmeyen bir sorun oluştu",
  },
};

export default cloudDiz;

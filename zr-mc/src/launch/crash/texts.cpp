#include "zr_mc/launch/crash/texts.hpp"

#include <algorithm>

namespace zr_mc::launch::crash {
namespace {

std::string_view title_of(CrashKind kind) {
    switch (kind) {
        case CrashKind::MemoryReserve: return "Ayrılan bellek çok yüksek";
        case CrashKind::OutOfMemory: return "Oyunun belleği yetmedi";
        case CrashKind::InvalidJvmArgument: return "Java ayarlarında geçersiz bir değer var";
        case CrashKind::JavaTooOld: return "Java sürümü bu oyun için eski";
        case CrashKind::JavaTooNew: return "Java sürümü bu oyun için çok yeni";
        case CrashKind::GraphicsDriver: return "Ekran kartı hazırlanamadı";
        case CrashKind::IncompatibleMods: return "Bazı modlar uyumsuz";
        case CrashKind::MissingDependency: return "Gerekli bir mod eksik";
        case CrashKind::DuplicateMods: return "Aynı mod birden fazla kez yüklü";
        case CrashKind::ModError: return "Bir mod oyunun açılmasını engelledi";
        case CrashKind::CorruptedFiles: return "Oyun dosyaları bozuk görünüyor";
        case CrashKind::AccessDenied: return "Oyun dosyalarına erişilemedi";
        case CrashKind::NoOutput: return "Oyun hiç açılmadan kapandı";
        case CrashKind::NotResponding: return "Oyun donduğu için kapandı";
        case CrashKind::OtherProgram: return "Başka bir program oyunu kapattı";
        case CrashKind::ModCrash: return "Bir mod oyunu çökertti";
        case CrashKind::Unknown: return "Oyun beklenmedik şekilde kapandı";
    }
    return "";
}

std::string joined(const std::vector<std::string>& mods) {
    std::string out;
    for (const auto& mod : mods) {
        if (!out.empty()) out += ", ";
        out += mod;
    }
    return out;
}

// 256 × max(q, 4): a multiple of 256 MiB, never below 1024.
std::optional<std::uint32_t> memory_size(std::optional<std::uint32_t> max_mb, bool increase) {
    if (!max_mb) return std::nullopt;
    std::uint32_t m = *max_mb;
    std::uint32_t q = increase ? (m + m / 2) / 256 : m / 512;
    return 256 * std::max<std::uint32_t>(q, 4);
}

constexpr std::string_view automatic_java =
    "Kurulum ayarlarında Java seçimini Otomatik yap. Uygun Java senin için indirilir.";

}  // namespace

CrashTexts crash_kind_texts(CrashKind kind, const std::vector<std::string>& mods, std::optional<std::uint32_t> java_hint,
                            const CrashInput& input) {
    CrashTexts texts;
    texts.title_tr = title_of(kind);
    auto& actions = texts.suggested_actions;
    auto fixes_for_mods = [&](bool remove) {
        if (!mods.empty()) {
            actions.push_back({SuggestedAction::UpdateMods{mods}});
            if (remove) actions.push_back({SuggestedAction::RemoveMods{mods}});
        }
        actions.push_back({SuggestedAction::TryWithoutMods{}});
    };
    switch (kind) {
        case CrashKind::MemoryReserve:
            texts.hint_tr = "Oyuna ayrılan en yüksek bellek, bilgisayarının şu an verebileceğinden fazla. Kurulum ayarlarından "
                            "en yüksek belleği düşürüp tekrar dene.";
            actions.push_back({SuggestedAction::LowerMaxMemory{memory_size(input.max_memory_mb, false)}});
            break;
        case CrashKind::OutOfMemory:
            texts.hint_tr = "Oyun, kendisine ayrılan bellek dolduğu için kapandı. Kurulum ayarlarından belleği artır ya da arka "
                            "planda açık uygulamaları kapatıp tekrar dene.";
            actions.push_back({SuggestedAction::IncreaseMaxMemory{memory_size(input.max_memory_mb, true)}});
            break;
        case CrashKind::InvalidJvmArgument:
            texts.hint_tr = "Kurulumun Java argümanlarından biri oyunun açılmasını engelledi. Java argümanlarını varsayılana "
                            "döndürüp tekrar dene.";
            actions.push_back({SuggestedAction::ResetJvmArguments{}});
            break;
        case CrashKind::JavaTooOld:
            texts.hint_tr = java_hint ? "Bu sürüm Java " + std::to_string(*java_hint) + " veya daha yenisini gerektiriyor. "
                                      : std::string("Bu sürüm daha yeni bir Java gerektiriyor. ");
            texts.hint_tr += automatic_java;
            actions.push_back({SuggestedAction::UseAutomaticJava{java_hint}});
            break;
        case CrashKind::JavaTooNew:
            if (java_hint && input.java_major && *input.java_major > *java_hint)
                texts.hint_tr = "Bu sürüm Java " + std::to_string(*java_hint) + " ile çalışıyor, ancak oyun Java " +
                                std::to_string(*input.java_major) + " ile başlatıldı. ";
            else
                texts.hint_tr = "Bu sürüm ya da modları daha eski bir Java ile çalışıyor. ";
            texts.hint_tr += automatic_java;
            actions.push_back({SuggestedAction::UseAutomaticJava{java_hint}});
            break;
        case CrashKind::GraphicsDriver:
            texts.hint_tr = "Oyun ekran kartını hazırlayamadan kapandı. Bu çoğu zaman eski bir ekran kartı sürücüsünden olur: "
                            "sürücünü güncelleyip tekrar dene. Sorun sürerse modsuz (vanilla) bir kurulumla dene.";
            actions.push_back({SuggestedAction::UpdateGraphicsDriver{}});
            actions.push_back({SuggestedAction::TryWithoutMods{}});
            break;
        case CrashKind::IncompatibleMods:
            texts.hint_tr = mods.empty()
                                ? "Kurulu modlardan bazıları bu Minecraft sürümüyle ya da birbirleriyle uyumlu değil. Modlarını "
                                  "güncelle ya da sorunlu olanları kaldır. Oyun modsuz açılıyorsa sorun modlardadır."
                                : "Şu modlar bu Minecraft sürümüyle ya da birbirleriyle uyumlu değil: " + joined(mods) +
                                      ". Bu modları güncelle ya da kaldır, sonra tekrar dene.";
            fixes_for_mods(true);
            break;
        case CrashKind::MissingDependency:
            texts.hint_tr = mods.empty() ? "Bazı modların çalışması için gereken başka modlar eksik. Eksik modları kurup tekrar dene."
                                         : "Bazı modların çalışması için başka modlar gerekiyor. Eksik olanlar: " + joined(mods) +
                                               ". Bunları kurup tekrar dene.";
            actions.push_back({SuggestedAction::InstallMods{mods}});
            break;
        case CrashKind::DuplicateMods:
            texts.hint_tr = mods.empty() ? "Mod klasöründe aynı modun birden fazla kopyası var. Fazla kopyaları kaldırıp tekrar dene."
                                         : "Mod klasöründe aynı modun birden fazla kopyası var: " + joined(mods) +
                                               ". Fazla kopyaları kaldırıp tekrar dene.";
            actions.push_back({SuggestedAction::RemoveDuplicateMods{mods}});
            break;
        case CrashKind::ModError:
            if (mods.empty())
                texts.hint_tr = "Kurulu modlardan biri bu sürümle uyuşmuyor ya da hatalı çalışıyor. Modlarını güncelle. Oyun "
                                "modsuz (vanilla) açılıyorsa sorun mod tarafındadır.";
            else if (mods.size() == 1)
                texts.hint_tr = "Şu mod oyunun açılmasını engelledi: " + mods[0] + ". Modu güncelle ya da kaldırıp tekrar dene.";
            else
                texts.hint_tr = "Şu modlar oyunun açılmasını engelledi: " + joined(mods) +
                                ". Bu modları güncelle ya da kaldırıp tekrar dene.";
            fixes_for_mods(true);
            break;
        case CrashKind::ModCrash:
            if (mods.empty())
                texts.hint_tr = "Oyun açıkken bir mod hata verdi. Modlarını güncelleyip tekrar dene.";
            else if (mods.size() == 1)
                texts.hint_tr = "Oyun açıkken şu mod hata verdi: " + mods[0] + ". Modu güncelle ya da kapatıp tekrar dene.";
            else
                texts.hint_tr = "Oyun açıkken şu modlar hata verdi: " + joined(mods) +
                                ". Bu modları güncelle ya da kapatıp tekrar dene.";
            fixes_for_mods(false);
            break;
        case CrashKind::CorruptedFiles:
            texts.hint_tr = "Oyunun bazı dosyaları eksik ya da bozuk. Kurulumu onarıp tekrar dene.";
            actions.push_back({SuggestedAction::RepairInstallation{}});
            break;
        case CrashKind::AccessDenied:
            texts.hint_tr = "Oyun bazı dosyalara erişemediği için kapandı. Güvenlik yazılımın launcher'ı ya da Java'yı "
                            "engelliyor olabilir. Launcher'ı güvenlik yazılımının istisnalarına ekleyip tekrar dene.";
            actions.push_back({SuggestedAction::AddAntivirusException{}});
            break;
        case CrashKind::NoOutput:
            texts.hint_tr = "Güvenlik yazılımın Java'yı engelliyor olabilir. Launcher'ı istisnalara ekleyip tekrar dene. Sorun "
                            "sürerse kurulumu onar.";
            actions.push_back({SuggestedAction::AddAntivirusException{}});
            actions.push_back({SuggestedAction::RepairInstallation{}});
            break;
        case CrashKind::NotResponding:
            texts.hint_tr = "Oyun bir süre yanıt vermedi ve Windows onu kapattı. Görüş mesafesini düşürüp shader'ı kapatmak "
                            "çoğu zaman yardımcı olur.";
            break;
        case CrashKind::OtherProgram:
            texts.hint_tr = "Oyunun üstünde çalışan bir program (FPS göstergesi, ekran kaydı ya da sohbet katmanı) oyunu "
                            "çökertti. O programı ya da oyun içi katmanını kapatıp tekrar dene.";
            break;
        case CrashKind::Unknown:
            texts.hint_tr = "Oyun bir hata yüzünden kapandı. Ayrıntılar çökme raporunda ve oyun kaydında. Sorun sürerse kaydı "
                            "destek ekibiyle paylaşabilirsin.";
            break;
    }
    return texts;
}

}  // namespace zr_mc::launch::crash

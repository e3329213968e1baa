// The game library's errors as the page sees them.
#include "error/cmd_error.hpp"

#include "zr_mc/checked_paths.hpp"
#include "zr_mc/error.hpp"

namespace zorvanta_launcher_lib::error {

namespace {

// Failures counted by cause in usage data carry the library's tag after their code.
CmdError with_usage(CmdError error, const zr_mc::Error& failure) {
    if (auto tag = zr_mc::usage_tag(failure))
        error.usage = error.code + "." + *tag;
    return error;
}

}  // namespace

CmdError CmdError::from_mc_error(const zr_mc::Error& failure) {
    auto details = zr_mc::to_string(failure);
    if (failure.is_cancelled())
        return cancelled(std::move(details));
    if (failure.kind == zr_mc::ErrorKind::NotEnoughRoom)
        return disk_space(failure.required, failure.free, std::move(details));
    if (failure.is_disk_full())
        return disk_full(std::move(details));
    if (failure.kind == zr_mc::ErrorKind::Offline ||
        (failure.kind == zr_mc::ErrorKind::Network && failure.network.is_offline()))
        return make("AG-YOK",
                    pick("Couldn't connect to the internet, and the game files it needs aren't on your computer. "
                         "Check your connection and try again.",
                         "İnternete bağlanılamadı ve gereken oyun dosyaları bilgisayarında yok. Bağlantını kontrol "
                         "edip tekrar dene."),
                    std::move(details));
    switch (failure.kind) {
        case zr_mc::ErrorKind::Network:
            return with_usage(make("AG",
                                   pick("The connection dropped during the download. Try again.",
                                        "İndirme sırasında bağlantı sorunu oldu. Tekrar dene."),
                                   std::move(details)),
                              failure);
        case zr_mc::ErrorKind::Io:
            return make("DISK",
                        pick("Couldn't write the files. Make sure there's space on the disk and your antivirus isn't "
                             "blocking it.",
                             "Dosyalara yazılamadı. Diskte yer olduğundan ve antivirüsün engellemediğinden emin ol."),
                        std::move(details));
        case zr_mc::ErrorKind::VersionNotFound:
            return make("SURUM-YOK",
                        pick("This Minecraft version wasn't found. Pick another version for the instance.",
                             "Bu Minecraft sürümü bulunamadı. Kurulumun sürümünü değiştir."),
                        std::move(details));
        case zr_mc::ErrorKind::NotFound:
            return with_usage(make("BULUNAMADI",
                                   pick("A file it needs is missing. Try again.",
                                        "Gereken bir dosya bulunamadı. Tekrar dene."),
                                   std::move(details)),
                              failure);
        case zr_mc::ErrorKind::Java:
            return make("JAVA",
                        pick("Couldn't get the right Java ready for this version. Set Java to Automatic in the "
                             "instance settings.",
                             "Bu sürüm için uygun Java hazırlanamadı. Kurulum ayarlarından Java'yı Otomatik'e al."),
                        std::move(details));
        case zr_mc::ErrorKind::Process:
            return make("SUREC", pick("The game couldn't start. Try again.", "Oyun başlatılamadı. Tekrar dene."),
                        std::move(details));
        case zr_mc::ErrorKind::InvalidData:
        case zr_mc::ErrorKind::AlreadyExists:
        case zr_mc::ErrorKind::InvalidJson:
        case zr_mc::ErrorKind::Archive:
        case zr_mc::ErrorKind::NotSupported:
        case zr_mc::ErrorKind::Cancelled:
        case zr_mc::ErrorKind::Offline:
        case zr_mc::ErrorKind::NotEnoughRoom:
        case zr_mc::ErrorKind::Trash:
        case zr_mc::ErrorKind::ServerPing:
            break;
    }
    return make("OYUN",
                pick("Something went wrong while getting the game ready. Try again.",
                     "Oyun hazırlanırken bir sorun oluştu. Tekrar dene."),
                std::move(details));
}

std::expected<std::string, CmdError> safe_file_name(std::string_view name) {
    auto checked = zr_mc::check_component(name);
    if (!checked)
        return std::unexpected(CmdError::make("AD", pick("This file wasn't found.", "Bu dosya bulunamadı."),
                                              zr_mc::to_string(checked.error())));
    return std::move(*checked);
}

}  // namespace zorvanta_launcher_lib::error

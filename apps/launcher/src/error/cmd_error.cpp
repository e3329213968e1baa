#include "error/cmd_error.hpp"

#include <atomic>
#include <cmath>
#include <cstdio>

#include "zr_json/strict.hpp"

// The process-wide UI language lives in zr_lang; a build without it (a test of this layer alone)
// falls back to the probe, and to Turkish.
#if __has_include("zr_lang/lang.hpp")
#include "zr_lang/lang.hpp"
#define ZR_CMD_ERROR_HAS_LANG 1
#endif

namespace zorvanta_launcher_lib::error {

namespace {

std::atomic<EnglishProbe> language_probe{nullptr};

constexpr std::string_view general_english =
    "Something unexpected went wrong. Try again. If it keeps happening, send the details to support.";
constexpr std::string_view general_turkish =
    "Beklenmeyen bir sorun oluştu. Tekrar dene. Sürerse ayrıntıları destek ekibine gönder.";
constexpr std::string_view no_break_space = "\u00a0";

std::string replace_all(std::string text, std::string_view from, std::string_view to) {
    for (auto at = text.find(from); at != std::string::npos; at = text.find(from, at + to.size()))
        text.replace(at, from.size(), to);
    return text;
}

}  // namespace

void set_language_probe(EnglishProbe probe) { language_probe.store(probe, std::memory_order_relaxed); }

bool ui_is_english() {
    if (auto probe = language_probe.load(std::memory_order_relaxed)) return probe();
#ifdef ZR_CMD_ERROR_HAS_LANG
    return zr_lang::current() == zr_lang::Lang::En;
#else
    return false;
#endif
}

std::string pick(std::string_view english, std::string_view turkish) {
    return std::string(ui_is_english() ? english : turkish);
}

std::string human_size(std::uint64_t bytes, bool english) {
    static constexpr const char* units[] = {"B", "KB", "MB", "GB", "TB"};
    double value = static_cast<double>(bytes);
    std::size_t unit = 0;
    while (value >= 1024.0 && unit + 1 < std::size(units)) {
        value /= 1024.0;
        ++unit;
    }
    double rounded = std::round(value * 10.0) / 10.0;
    if (rounded >= 1024.0 && unit + 1 < std::size(units)) {
        rounded = std::round(rounded / 1024.0 * 10.0) / 10.0;
        ++unit;
    }
    char number[64];
    if (unit == 0 || rounded == std::floor(rounded))
        std::snprintf(number, sizeof number, "%.0f", rounded);
    else
        std::snprintf(number, sizeof number, "%.1f", rounded);
    std::string text = number;
    if (!english) text = replace_all(std::move(text), ".", ",");
    return text + std::string(no_break_space) + units[unit];
}

CmdError CmdError::make(std::string code, std::string message, std::string details) {
    return CmdError{std::move(code), std::move(message), std::move(details), std::nullopt};
}

CmdError CmdError::unexpected_with(std::string details) {
    return make("GENEL", pick(general_english, general_turkish), std::move(details));
}

CmdError CmdError::disk_space(std::uint64_t needed, std::uint64_t free, std::string details) {
    bool english = ui_is_english();
    auto need = human_size(needed, english);
    auto have = human_size(free, english);
    std::string message =
        english ? "There isn't enough space on the disk. This needs " + need + ", but only " + have + " is free."
                : "Diskte yeterli yer" + std::string(no_break_space) + "yok. Bunun için " + need + " gerekiyor, " +
                      have + " boş.";
    return make("DISK-DOLU", std::move(message), std::move(details));
}

CmdError CmdError::disk_full(std::string details) {
    return make("DISK-DOLU",
                pick("The disk is full. Free up some space and try again.",
                     "Diskte yer kalmadı. Biraz yer açıp tekrar dene."),
                std::move(details));
}

CmdError CmdError::cancelled(std::string details) {
    return make("IPTAL", pick("Cancelled.", "İşlem iptal edildi."), std::move(details));
}

CmdError diz_bad_name(std::string details) {
    return CmdError::make("DIZ-AD",
                          pick("The player name must be 3 to 16 characters: letters, numbers or underscores only.",
                               "Oyuncu adı 3-16 karakter olmalı ve yalnızca harf, rakam ya da alt çizgi içermeli."),
                          std::move(details));
}

CmdError diz_name_taken(std::string details) {
    return CmdError::make("DIZ-AD",
                          pick("There's already an DIZ account with this name.", "Bu adla bir DIZ hesabı zaten var."),
                          std::move(details));
}

CmdError diz_not_connected(std::string details) {
    return CmdError::make("DIZ-BAGLI-DEGIL",
                          pick("This account isn't connected right now.", "Bu hesap şu an bağlı değil."),
                          std::move(details));
}

std::string CmdError::to_invoke_error() && {
    zr_json::Writer writer;
    writer.begin_object();
    writer.key("code");
    writer.string(code);
    writer.key("message");
    writer.string(message);
    writer.key("details");
    writer.string(details);
    writer.end_object();
    return std::move(writer).text();
}

}  // namespace zorvanta_launcher_lib::error

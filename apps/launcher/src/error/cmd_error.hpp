// The one error every fallible command answers the page with.
#pragma once

#include <concepts>
#include <cstdint>
#include <exception>
#include <expected>
#include <optional>
#include <string>
#include <system_error>
#include <string_view>

namespace zr_auth {
struct AuthError;
}
namespace zr_mc {
struct Error;
}

namespace zorvanta_launcher_lib::error {

// Whether the UI language is English at this moment: the process-wide language of zr_lang, or
// the probe when one is installed (tests).
using EnglishProbe = bool (*)();
void set_language_probe(EnglishProbe probe);
bool ui_is_english();

// A text pair picked by the current UI language.
std::string pick(std::string_view english, std::string_view turkish);

// A byte count as a short human size in the UI language ("1.5 MB", "1,5 MB"), with a no-break
// space between number and unit.
std::string human_size(std::uint64_t bytes, bool english);

struct CmdError {
    std::string code;     // stable machine code, never translated ("GENEL", "DISK-DOLU")
    std::string message;  // one or two sentences for the player, in the UI language when made
    std::string details;  // the technical text behind the failure, for "copy details"
    // A finer category than `code` for usage data only ("AG.http5xx.libraries"); never sent
    // to the page.
    std::optional<std::string> usage;

    // An error from a fixed code, a message already chosen for the language and a details text.
    static CmdError make(std::string code, std::string message, std::string details);
    // The general error ("GENEL") with the given text as details, unchanged.
    static CmdError unexpected_with(std::string details);
    // The general error for a failure no mapper knows; details are the error's display text.
    static CmdError unexpected(const std::exception& error) { return unexpected_with(error.what()); }
    template <class E>
        requires requires(const E& e) {
            { to_string(e) } -> std::convertible_to<std::string>;
        }
    static CmdError unexpected(const E& error) {
        return unexpected_with(to_string(error));
    }
    // The general error for a failed file operation; details are the system's text.
    static CmdError unexpected_io(const std::error_code& error) { return unexpected_with(error.message()); }
    // "DISK-DOLU" with the sizes needed and free.
    static CmdError disk_space(std::uint64_t needed, std::uint64_t free, std::string details);
    // "DISK-DOLU" when the sizes are not known.
    static CmdError disk_full(std::string details);
    // "IPTAL": the operation was cancelled.
    static CmdError cancelled(std::string details);
    // A sign-in or account failure: its support code, its player text in the UI language and
    // its support report (error/auth_error.cpp).
    static CmdError from_auth_error(zr_auth::AuthError error);
    // An error of the game library (preparing, installing or starting a game, or working on
    // an instance's files); details are its display text (mc_error.cpp).
    static CmdError from_mc_error(const zr_mc::Error& error);

    // The page's error answer: a compact JSON object with "code", "message" and "details" in
    // this order. `usage` is dropped.
    std::string to_invoke_error() &&;
};

// A file or folder name from the page as one safe path component of an instance's folder;
// "AD" otherwise (mc_error.cpp).
std::expected<std::string, CmdError> safe_file_name(std::string_view name);

// The local DIZ commands' refusals ("DIZ-AD", "DIZ-BAGLI-DEGIL").
CmdError diz_bad_name(std::string details);
CmdError diz_name_taken(std::string details);
CmdError diz_not_connected(std::string details);

}  // namespace zorvanta_launcher_lib::error

#include "zr_data/restart.hpp"

#include <fcntl.h>
#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>
#include <fstream>
#include <iterator>
#include <limits>

#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zr_data::restart {
namespace fs = std::filesystem;
namespace {

constexpr const char* target = "zr_data::restart";

std::error_code last_error() { return {errno, std::system_category()}; }

// Decodes one UTF-8 code point; invalid bytes count as one character each.
char32_t next_code_point(std::string_view text, std::size_t& i) {
    auto c = static_cast<unsigned char>(text[i]);
    std::size_t extra = c < 0x80 ? 0 : (c >> 5) == 0x6 ? 1 : (c >> 4) == 0xE ? 2 : (c >> 3) == 0x1E ? 3 : 0;
    if (i + extra >= text.size() && extra > 0) extra = 0;
    char32_t value = extra == 0 ? c : c & (0x3F >> extra);
    for (std::size_t k = 1; k <= extra; ++k) value = (value << 6) | (static_cast<unsigned char>(text[i + k]) & 0x3F);
    i += extra + 1;
    return value;
}

std::optional<std::string> optional_text(const nlohmann::json& value, const char* key) {
    if (value.is_null()) return std::nullopt;
    if (!value.is_string()) throw std::runtime_error(std::string(key) + ": expected text or null");
    return value.get<std::string>();
}

}  // namespace

std::optional<std::string> clean_route(std::string_view route) {
    auto is_space = [](char c) { return c == ' ' || c == '\t' || c == '\n' || c == '\r' || c == '\v' || c == '\f'; };
    while (!route.empty() && is_space(route.front())) route.remove_prefix(1);
    while (!route.empty() && is_space(route.back())) route.remove_suffix(1);
    if (route.empty() || route.front() != '/' || route.starts_with("//") || route.starts_with("/\\")) return std::nullopt;
    std::size_t characters = 0;
    for (std::size_t i = 0; i < route.size();) {
        auto point = next_code_point(route, i);
        if (point < 32 || (point >= 127 && point <= 159)) return std::nullopt;
        if (++characters > 512) return std::nullopt;
    }
    return std::string(route);
}

std::optional<RestartNote> parse_note(std::string_view text, std::string* error) {
    try {
        auto document = nlohmann::json::parse(text);
        static constexpr const char* keys[] = {"savedAt", "version", "notes", "dizAccounts", "windowVisible", "route"};
        nlohmann::json values[6];
        if (document.is_array()) {
            if (document.size() < 2 || document.size() > 6) throw std::runtime_error("expected two to six values");
            for (std::size_t i = 0; i < document.size(); ++i) values[i] = document[i];
        } else if (document.is_object()) {
            for (std::size_t i = 0; i < 6; ++i)
                if (auto found = document.find(keys[i]); found != document.end()) values[i] = *found;
        } else {
            throw std::runtime_error("expected an object");
        }
        RestartNote note;
        if (!values[0].is_number_integer()) throw std::runtime_error("savedAt: expected an integer");
        if (values[0].is_number_unsigned() && values[0].get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            throw std::runtime_error("savedAt: out of range");
        note.saved_at = values[0].get<std::int64_t>();
        if (!values[1].is_string()) throw std::runtime_error("version: expected text");
        note.version = values[1].get<std::string>();
        note.notes = optional_text(values[2], "notes");
        if (!values[3].is_null()) {
            if (!values[3].is_array()) throw std::runtime_error("dizAccounts: expected a list of texts");
            for (const auto& item : values[3]) {
                if (!item.is_string()) throw std::runtime_error("dizAccounts: expected a list of texts");
                note.diz_accounts.push_back(item.get<std::string>());
            }
        }
        if (!values[4].is_null()) {
            if (!values[4].is_boolean()) throw std::runtime_error("windowVisible: expected a boolean");
            note.window_visible = values[4].get<bool>();
        }
        note.route = optional_text(values[5], "route");
        return note;
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
}

std::string write_note_text(const RestartNote& note) {
    nlohmann::ordered_json document;
    document["savedAt"] = note.saved_at;
    document["version"] = note.version;
    document["notes"] = note.notes ? nlohmann::ordered_json(*note.notes) : nlohmann::ordered_json(nullptr);
    document["dizAccounts"] = nlohmann::ordered_json::array();
    for (const auto& account : note.diz_accounts) document["dizAccounts"].push_back(account);
    document["windowVisible"] = note.window_visible;
    document["route"] = note.route ? nlohmann::ordered_json(*note.route) : nlohmann::ordered_json(nullptr);
    return document.dump(2);
}

std::expected<void, Error> write_note(const fs::path& path, const RestartNote& note) {
    if (auto parent = path.parent_path(); !parent.empty()) {
        std::error_code error;
        fs::create_directories(parent, error);
        if (error) return std::unexpected(Error::io(parent, error));
    }
    std::string text;
    try {
        text = write_note_text(note);
    } catch (const std::exception& failure) {
        return std::unexpected(Error::json(failure.what()));
    }
    auto temporary = path;
    temporary += ".tmp";
    int fd = ::open(temporary.c_str(), O_WRONLY | O_CREAT | O_TRUNC | O_CLOEXEC, 0666);
    if (fd < 0) return std::unexpected(Error::io(temporary, last_error()));
    auto fail = [&](const fs::path& at, std::error_code code) -> std::expected<void, Error> {
        if (fd >= 0) ::close(fd);
        ::unlink(temporary.c_str());
        return std::unexpected(Error::io(at, code));
    };
    std::string_view rest = text;
    while (!rest.empty()) {
        auto written = ::write(fd, rest.data(), rest.size());
        if (written < 0 && errno == EINTR) continue;
        if (written < 0) return fail(temporary, last_error());
        if (written == 0) return fail(temporary, std::make_error_code(std::errc::io_error));
        rest.remove_prefix(static_cast<std::size_t>(written));
    }
    int synced;
    do synced = ::fsync(fd); while (synced != 0 && errno == EINTR);
    if (synced != 0) return fail(temporary, last_error());
    int closing = fd;
    fd = -1;
    if (::close(closing) != 0 && errno != EINTR) return fail(temporary, last_error());
    if (::rename(temporary.c_str(), path.c_str()) != 0) return fail(path, last_error());
    auto parent = path.parent_path();
    zr_mc::paths::fsync_path(parent.empty() ? fs::path(".") : parent);
    return {};
}

std::optional<RestartNote> read_note(const fs::path& path) {
    std::string text;
    {
        std::error_code error;
        auto status = fs::status(path, error);
        if (status.type() == fs::file_type::not_found) return std::nullopt;
        bool read = false;
        if (status.type() == fs::file_type::regular) {
            try {
                std::ifstream in(path, std::ios::binary);
                if (in) {
                    text.assign(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
                    read = !in.bad();
                }
            } catch (const std::exception&) {
                read = false;
            }
        }
        if (!read) {
            auto cause = error ? error : (status.type() == fs::file_type::regular ? std::make_error_code(std::errc::io_error)
                                                                                  : std::make_error_code(std::errc::is_a_directory));
            ZR_WARN(target, "cannot read the update restart note", {"error", cause.message()});
            delete_note(path);
            return std::nullopt;
        }
    }
    delete_note(path);
    std::string error;
    auto note = parse_note(text, &error);
    if (!note) ZR_WARN(target, "ignoring an unreadable update restart note", {"error", error});
    return note;
}

void delete_note(const fs::path& path) {
    std::error_code error;
    fs::remove(path, error);
    if (error && error != std::errc::no_such_file_or_directory)
        ZR_WARN(target, "cannot delete the update restart note", {"error", error.message()});
}

Judgement judge(const RestartNote& note, std::int64_t now_ms, std::string_view running_version) {
    std::int64_t age;
    if (__builtin_sub_overflow(now_ms, note.saved_at, &age))
        age = now_ms > note.saved_at ? std::numeric_limits<std::int64_t>::max() : std::numeric_limits<std::int64_t>::min();
    return {age >= -60'000 && age <= 600'000, note.version == running_version};
}

}  // namespace zr_data::restart

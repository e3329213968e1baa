#include "zr_data/reset.hpp"

#include <unistd.h>

#include <nlohmann/json.hpp>

#include <cerrno>

#include "zr_data/files.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"

namespace zr_data::reset {
namespace fs = std::filesystem;
namespace {

constexpr const char* target = "zr_data::reset";
constexpr const char* applied_mark_name = "reset-request.json.done";

// The paths a reset removes, in order.
constexpr std::string_view removed_paths[] = {
    "accounts.json", "skins", "cache/heads", "diz/accounts.json", "diz/settings.json", "diz/accounts", "cloud-diz",
    "social", "beta-access.json", "host", "language", "overlay.json", "fast-packs.json", "prepare.json", "logs",
};

class Counter {
public:
    ResetReport report;

    void count(const std::expected<void, std::error_code>& result, std::uint64_t size) {
        if (result) {
            report.files += 1;
            report.bytes += size;
        } else if (result.error() != std::errc::no_such_file_or_directory) {
            report.kept += 1;
            ZR_DEBUG(target, "kept a file in use", {"error", result.error().message()});
        }
    }

    void remove_file(const fs::path& path, std::uint64_t size) {
        if (::unlink(path.c_str()) == 0) count({}, size);
        else count(std::unexpected(std::error_code(errno, std::system_category())), size);
    }

    void remove_counted(const fs::path& path) {
        std::error_code error;
        auto status = fs::symlink_status(path, error);
        if (error || status.type() == fs::file_type::not_found) return;
        switch (status.type()) {
            case fs::file_type::symlink: count(remove_link(path), 0); return;
            case fs::file_type::directory: remove_folder(path); return;
            default: {
                std::uint64_t size = 0;
                if (status.type() == fs::file_type::regular) {
                    auto reported = fs::file_size(path, error);
                    size = error ? 0 : reported;
                }
                remove_file(path, size);
                return;
            }
        }
    }

    void remove_folder(const fs::path& folder) {
        walk_readable(folder, WalkOrder::ContentsFirst, [&](const WalkEntry& entry) {
            switch (entry.type) {
                case fs::file_type::directory: ::rmdir(entry.path.c_str()); break;  // a kept file may still be in it
                case fs::file_type::symlink: count(remove_link(entry.path), 0); break;
                default: remove_file(entry.path, entry.size); break;
            }
        });
        ::rmdir(folder.c_str());
    }
};

}  // namespace

std::optional<Request> parse_request(std::string_view text, std::string* error) {
    try {
        auto document = nlohmann::json::parse(text);
        nlohmann::json at, asked;
        if (document.is_array()) {
            if (document.empty() || document.size() > 2) throw std::runtime_error("expected an array of one or two values");
            at = document.at(0);
            if (document.size() == 2) asked = document.at(1);
        } else if (document.is_object()) {
            at = document.at("atMs");
            if (auto found = document.find("askedBy"); found != document.end()) asked = *found;
        } else {
            throw std::runtime_error("expected an object");
        }
        if (!at.is_number_integer()) throw std::runtime_error("atMs: expected an integer");
        Request request;
        request.at_ms = at.get<std::int64_t>();
        if (at.is_number_unsigned() && at.get<std::uint64_t>() > static_cast<std::uint64_t>(INT64_MAX))
            throw std::runtime_error("atMs: out of range");
        if (!asked.is_null()) {
            if (!asked.is_array() || asked.size() != 2 || !asked[0].is_number_unsigned() || !asked[1].is_number_unsigned())
                throw std::runtime_error("askedBy: expected a process id and a start time");
            auto pid = asked[0].get<std::uint64_t>();
            if (pid > UINT32_MAX) throw std::runtime_error("askedBy: process id out of range");
            request.asked_by = AskedBy{static_cast<std::uint32_t>(pid), asked[1].get<std::uint64_t>()};
        }
        return request;
    } catch (const std::exception& failure) {
        if (error) *error = failure.what();
        return std::nullopt;
    }
}

std::string write_request_text(const Request& request) {
    std::string text = "{\"atMs\":" + std::to_string(request.at_ms) + ",\"askedBy\":";
    if (request.asked_by)
        text += "[" + std::to_string(request.asked_by->pid) + "," + std::to_string(request.asked_by->start_time) + "]";
    else
        text += "null";
    return text + "}";
}

std::expected<void, zr_mc::Error> write_request(const fs::path& root, const Request& request) {
    return zr_mc::paths::write_file_synced(root / request_file_name, write_request_text(request));
}

std::optional<Request> read_request(const fs::path& root) {
    auto text = read_text(root / request_file_name);
    if (!text) return std::nullopt;
    std::string error;
    auto request = parse_request(*text, &error);
    if (!request) {
        ZR_WARN(target, "ignoring an unreadable reset request", {"error", error});
        drop_request(root);
        return std::nullopt;
    }
    return request;
}

bool drop_request(const fs::path& root) {
    auto path = root / request_file_name;
    if (::unlink(path.c_str()) == 0 || errno == ENOENT) return true;
    ZR_WARN(target, "could not drop the reset request", {"error", std::error_code(errno, std::system_category()).message()});
    return false;
}

ResetReport apply_reset(const fs::path& root) {
    Counter counter;
    for (auto relative : removed_paths) counter.remove_counted(root / relative);
    for (const auto& folder : {root, root / "diz"}) {
        std::error_code error;
        fs::directory_iterator it(folder, error), end;
        for (; !error && it != end; it.increment(error)) {
            auto name = it->path().filename().string();
            if (!name.starts_with("accounts.json.")) continue;
            std::error_code type_error;
            if (!it->is_regular_file(type_error) || it->is_symlink(type_error)) continue;
            counter.remove_counted(it->path());
        }
    }
    const auto& report = counter.report;
    ZR_INFO(target, "removed the launcher's accounts, settings and logs", {"files", report.files}, {"bytes", report.bytes},
            {"kept", report.kept});
    return report;
}

bool was_applied(const fs::path& root, const Request& request) {
    auto text = read_text(root / applied_mark_name);
    if (!text) return false;
    auto mark = parse_request(*text);
    return mark && mark->at_ms == request.at_ms;
}

std::expected<void, zr_mc::Error> mark_applied(const fs::path& root, const Request& request) {
    return zr_mc::paths::write_file_synced(root / applied_mark_name, write_request_text(request));
}

void clear_applied_mark(const fs::path& root) {
    std::error_code ignored;
    fs::remove(root / applied_mark_name, ignored);
}

}  // namespace zr_data::reset

#include "zr_mc/instance/official.hpp"

#include <fstream>
#include <iterator>

#include "zr_json/json.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"
#include "../text.hpp"

namespace zr_mc::instance::official {
namespace fs = std::filesystem;
namespace {

constexpr std::uintmax_t largest_file = 65536;

bool ascii_equal_ignoring_case(std::string_view a, std::string_view b) {
    if (a.size() != b.size()) return false;
    for (std::size_t i = 0; i < a.size(); ++i) {
        auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? static_cast<char>(c - 'A' + 'a') : c; };
        if (lower(a[i]) != lower(b[i])) return false;
    }
    return true;
}

}  // namespace

std::expected<OfficialChoice, std::string> parse_official_choice(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    auto source = zr_json::RecordSource::open(*document, "struct OfficialChoice", 1);
    if (!source) return std::unexpected(source.error());
    OfficialChoice choice;
    if (auto member = source->find("removedAt", 0); member && !member->is_null()) {
        auto stamp = zr_json::read_string(*member);
        if (!stamp) return std::unexpected(stamp.error());
        auto instant = parse_timestamp(*stamp);
        if (!instant) return std::unexpected(zr_json::invalid_value("string \"" + *stamp + "\"", "an RFC 3339 timestamp"));
        choice.removed_at = *instant;
    }
    return choice;
}

OfficialChoice read_official_choice(const fs::path& data_dir) {
    auto path = data_dir / "official.json";
    std::error_code error;
    auto size = fs::file_size(path, error);
    if (error || size > largest_file) return {};
    auto bytes = text::read_file(path);
    if (!bytes) return {};
    auto choice = parse_official_choice(*bytes);
    if (!choice) {
        ZR_WARN("zr_mc::instance::official", "official choice unreadable; read as never deleted", {"error", choice.error()},
                {"path", path});
        return {};
    }
    return *choice;
}

std::expected<void, Error> write_official_choice(const fs::path& data_dir, const OfficialChoice& choice) {
    std::string text = choice.removed_at ? "{\n  \"removedAt\": \"" + format_timestamp(*choice.removed_at) + "\"\n}" : "{}";
    return paths::write_file_synced(data_dir / "official.json", text);
}

const Instance* find_official_instance(std::span<const Instance> instances, const std::function<bool(const Instance&)>& test) {
    if (test) {
        for (const auto& instance : instances)
            if (test(instance)) return &instance;
        return nullptr;
    }
    for (const auto& instance : instances)
        if (ascii_equal_ignoring_case(text::trim(instance.name), "Zorvanta")) return &instance;
    for (const auto& instance : instances)
        if (instance.managed_pack) return &instance;
    return nullptr;
}

}  // namespace zr_mc::instance::official

#include "zr_cloud_diz/copies.hpp"

#include <mutex>

#include <nlohmann/json.hpp>

#include "zr_diz/secrets.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"
#include "zr_mc/paths.hpp"
#include "zr_mc/text.hpp"

namespace zr_cloud_diz::copies {
namespace {

constexpr const char* target = "zr_cloud_diz::copies";

// The list file and the keychain entries change together: one operation at a time.
std::mutex& copies_lock() {
    static std::mutex lock;
    return lock;
}

}  // namespace

std::string rows_entry(std::string_view account_id) { return "cloud-diz-rows/" + std::string(account_id); }

std::expected<Index, std::string> parse_index(std::string_view text) {
    auto document = zr_json::parse_strict(text);
    if (!document) return std::unexpected(document.error().message);
    auto source = zr_json::RecordSource::open(*document, "Index", 2);
    if (!source) return std::unexpected(source.error());
    Index index;
    const auto* owner = source->find("owner", 0);
    if (!owner) return std::unexpected(zr_json::missing_field("owner"));
    auto owner_text = zr_json::read_string(*owner);
    if (!owner_text) return std::unexpected(owner_text.error());
    index.owner = std::move(*owner_text);
    const auto* accounts = source->find("accounts", 1);
    if (!accounts) return std::unexpected(zr_json::missing_field("accounts"));
    if (!accounts->is_array()) return std::unexpected(zr_json::invalid_type(*accounts, "a sequence"));
    for (const auto& id : *accounts) {
        auto id_text = zr_json::read_string(id);
        if (!id_text) return std::unexpected(id_text.error());
        index.accounts.push_back(std::move(*id_text));
    }
    return index;
}

std::string write_index_text(const Index& index) {
    zr_json::Writer writer(zr_json::Layout::Compact);
    writer.begin_object();
    writer.key("owner");
    writer.string(index.owner);
    writer.key("accounts");
    writer.begin_array();
    for (const auto& id : index.accounts) writer.string(id);
    writer.end_array();
    writer.end_object();
    return std::move(writer).text();
}

Index read_index(const std::filesystem::path& path) {
    auto text = zr_mc::text::read_file(path);
    if (!text) return {};
    return parse_index(*text).value_or(Index{});
}

void write_index(const std::filesystem::path& path, const Index& index) {
    auto text = write_index_text(index);
    auto temporary = path;
    temporary.replace_extension("json.tmp");
    std::span<const std::uint8_t> bytes(reinterpret_cast<const std::uint8_t*>(text.data()), text.size());
    if (auto written = zr_mc::paths::replace_through_temporary(path, temporary, bytes, false); !written)
        ZR_WARN(target, "could not write the cloud DIZ copies list",
                {"error", written.error().at.string() + ": " + written.error().code.message()});
}

bool forget_copy(zr_keyring::Backend& keychain, std::string_view account_id) {
    return zr_diz::secrets::delete_entry(keychain, rows_entry(account_id)).has_value();
}

void forget_all(const std::filesystem::path& path, zr_keyring::Backend& keychain) {
    std::lock_guard lock(copies_lock());
    auto index = read_index(path);
    if (index.accounts.empty() && index.owner.empty()) return;
    std::vector<std::string> kept;
    for (auto& id : index.accounts)
        if (!forget_copy(keychain, id)) kept.push_back(std::move(id));
    index.accounts = std::move(kept);
    index.owner.clear();
    write_index(path, index);
}

}  // namespace zr_cloud_diz::copies

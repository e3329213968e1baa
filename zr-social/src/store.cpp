#include "zr_social/minecraft/store.hpp"

#include <nlohmann/json.hpp>

#include <algorithm>

#include "zr_auth/history.hpp"
#include "zr_json/strict.hpp"
#include "zr_log/log.hpp"

namespace zr_social::minecraft::store {

namespace fs = std::filesystem;
using Json = nlohmann::json;

namespace {

constexpr const char* target = "zr_social::minecraft::store";

fs::path file_of(const fs::path& folder, std::string_view account_id, std::string_view file) {
    return folder / std::string(account_id) / std::string(file);
}

std::string_view picture_file(KeptPicture picture) {
    switch (picture) {
        case KeptPicture::Current: return "current.png";
        case KeptPicture::Previous: return "previous.png";
        case KeptPicture::Pending: return "pending.png";
    }
    return "current.png";
}

void write_source(zr_json::Writer& w, const KeptSource& source) {
    w.begin_object();
    w.key("kind");
    if (const auto* png = std::get_if<KeptPng>(&source)) {
        w.string("png");
        w.key("variant");
        w.string(wire::variant_word(png->variant));
        w.key("sha256");
        w.string(png->sha256);
        if (png->texture) {
            w.key("texture");
            w.string(*png->texture);
        }
    } else if (const auto* premium = std::get_if<wire::PremiumSource>(&source)) {
        w.string("premium");
        for (auto [key, text] : {std::pair<const char*, std::string_view>{"name", premium->name}, {"id", premium->id},
                                 {"texture", premium->texture}, {"variant", wire::variant_word(premium->variant)},
                                 {"value", premium->value}, {"signature", premium->signature}}) {
            w.key(key);
            w.string(text);
        }
    } else {
        w.string("default");
    }
    w.end_object();
}

std::expected<std::string, std::string> required_string(const Json& object, const char* key) {
    auto found = object.find(key);
    if (found == object.end()) return std::unexpected(zr_json::missing_field(key));
    if (!found->is_string()) return std::unexpected(zr_json::invalid_type(*found, "a string"));
    return found->get<std::string>();
}

std::expected<SkinVariant, std::string> required_variant(const Json& object) {
    auto word = required_string(object, "variant");
    if (!word) return std::unexpected(word.error());
    if (*word == "classic") return SkinVariant::Classic;
    if (*word == "slim") return SkinVariant::Slim;
    return std::unexpected(zr_json::invalid_value(*word, "classic or slim"));
}

std::expected<KeptSource, std::string> read_source(const Json& value) {
    if (!value.is_object()) return std::unexpected(zr_json::invalid_type(value, "internally tagged enum KeptSource"));
    auto kind = required_string(value, "kind");
    if (!kind) return std::unexpected(kind.error());
    if (*kind == "default") return wire::DefaultSource{};
    auto variant = required_variant(value);
    if (!variant) return std::unexpected(variant.error());
    if (*kind == "png") {
        KeptPng png;
        png.variant = *variant;
        auto sha = required_string(value, "sha256");
        if (!sha) return std::unexpected(sha.error());
        png.sha256 = std::move(*sha);
        if (auto texture = value.find("texture"); texture != value.end() && !texture->is_null()) {
            if (!texture->is_string()) return std::unexpected(zr_json::invalid_type(*texture, "a string"));
            png.texture = texture->get<std::string>();
        }
        return png;
    }
    if (*kind == "premium") {
        wire::PremiumSource premium;
        premium.variant = *variant;
        for (auto [key, member] : {std::pair{"name", &premium.name}, std::pair{"id", &premium.id}, std::pair{"texture", &premium.texture},
                                   std::pair{"value", &premium.value}, std::pair{"signature", &premium.signature}}) {
            auto text = required_string(value, key);
            if (!text) return std::unexpected(text.error());
            *member = std::move(*text);
        }
        return premium;
    }
    return std::unexpected("unknown variant `" + *kind + "`, expected one of `png`, `premium`, `default`");
}

std::optional<Bytes> read_png_file(const fs::path& path) {
    auto read = zr_auth::history::read_file_limited(path, std::uint64_t{1} << 26);
    if (!read || !*read) return std::nullopt;
    static constexpr std::uint8_t signature[] = {0x89, 'P', 'N', 'G', '\r', '\n', 0x1a, '\n'};
    if ((*read)->size() < 8 || !std::equal(std::begin(signature), std::end(signature), (*read)->begin())) return std::nullopt;
    return std::move(**read);
}

std::expected<void, std::error_code> write_bytes(const fs::path& path, std::string_view bytes) {
    return zr_auth::history::write_file_atomic(path, bytes, zr_auth::history::Flush::Yes);
}

}  // namespace

bool is_account_id(std::string_view id) {
    return !id.empty() && id.size() <= 64 && std::ranges::all_of(id, [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '_';
    });
}

bool equal_ignoring_ascii_case(std::string_view left, std::string_view right) {
    auto lower = [](char c) { return c >= 'A' && c <= 'Z' ? char(c - 'A' + 'a') : c; };
    return left.size() == right.size() && std::ranges::equal(left, right, {}, lower, lower);
}

std::string write_kept(const Kept& kept) {
    zr_json::Writer w(zr_json::Layout::Pretty);
    w.begin_object();
    w.key("v");
    w.number(kept.v);
    w.key("name");
    w.string(kept.name);
    for (auto [key, source] : {std::pair{"current", &kept.current}, std::pair{"previous", &kept.previous}}) {
        w.key(key);
        if (*source) write_source(w, **source);
        else w.null();
    }
    w.key("pending");
    if (kept.pending) {
        w.begin_object();
        w.key("job");
        w.string(kept.pending->job);
        w.key("source");
        write_source(w, kept.pending->source);
        w.end_object();
    } else {
        w.null();
    }
    w.end_object();
    return std::move(w).text();
}

std::expected<Kept, std::string> read_kept(std::string_view text) {
    auto parsed = zr_json::parse_strict(text);
    if (!parsed) return std::unexpected(parsed.error().message);
    if (!parsed->is_object()) return std::unexpected(zr_json::invalid_type(*parsed, "struct Kept"));
    Kept kept;
    if (auto v = parsed->find("v"); v != parsed->end()) {
        auto number = zr_json::read_u32(*v);
        if (!number) return std::unexpected(number.error());
        kept.v = *number;
    }
    if (auto name = parsed->find("name"); name != parsed->end()) {
        if (!name->is_string()) return std::unexpected(zr_json::invalid_type(*name, "a string"));
        kept.name = name->get<std::string>();
    }
    for (auto [key, member] : {std::pair{"current", &kept.current}, std::pair{"previous", &kept.previous}}) {
        auto found = parsed->find(key);
        if (found == parsed->end() || found->is_null()) continue;
        auto source = read_source(*found);
        if (!source) return std::unexpected(source.error());
        *member = std::move(*source);
    }
    if (auto pending = parsed->find("pending"); pending != parsed->end() && !pending->is_null()) {
        if (!pending->is_object()) return std::unexpected(zr_json::invalid_type(*pending, "struct KeptPending"));
        auto job = required_string(*pending, "job");
        if (!job) return std::unexpected(job.error());
        auto source = pending->find("source");
        if (source == pending->end()) return std::unexpected(zr_json::missing_field("source"));
        auto read = read_source(*source);
        if (!read) return std::unexpected(read.error());
        kept.pending = KeptPending{std::move(*job), std::move(*read)};
    }
    return kept;
}

std::optional<Kept> read_record(const fs::path& folder, std::string_view account_id) {
    if (!is_account_id(account_id)) return std::nullopt;
    auto bytes = zr_auth::history::read_file_limited(file_of(folder, account_id, "state.json"), 1'048'576);
    if (!bytes || !*bytes) return std::nullopt;
    auto kept = read_kept(std::string_view(reinterpret_cast<const char*>((*bytes)->data()), (*bytes)->size()));
    if (!kept) return std::nullopt;
    return std::move(*kept);
}

std::optional<Kept> load_record(const fs::path& folder, std::string_view account_id, std::string_view name) {
    if (!is_account_id(account_id)) return std::nullopt;
    auto kept = read_record(folder, account_id);
    if (!kept) return std::nullopt;
    std::error_code error;
    if (!equal_ignoring_ascii_case(kept->name, name)) {
        fs::remove_all(folder / std::string(account_id), error);
        return std::nullopt;
    }
    fs::last_write_time(file_of(folder, account_id, "state.json"), fs::file_time_type::clock::now(), error);
    return kept;
}

std::expected<void, std::error_code> write_record(const fs::path& folder, std::string_view account_id, const Kept& kept) {
    if (!is_account_id(account_id)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    return write_bytes(file_of(folder, account_id, "state.json"), write_kept(kept));
}

std::optional<Bytes> read_picture(const fs::path& folder, std::string_view account_id, KeptPicture picture) {
    if (!is_account_id(account_id)) return std::nullopt;
    return read_png_file(file_of(folder, account_id, picture_file(picture)));
}

std::expected<void, std::error_code> save_pending_skin(const fs::path& folder, std::string_view account_id, std::string_view name,
                                                       std::string_view job_id, const KeptSource& source,
                                                       const std::optional<Bytes>& picture) {
    if (!is_account_id(account_id)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    Kept kept = read_record(folder, account_id).value_or(Kept{});
    if (!equal_ignoring_ascii_case(kept.name, name)) kept = Kept{};
    kept.v = 1;
    kept.name = std::string(name);
    kept.pending = KeptPending{std::string(job_id), source};
    if (picture)
        if (auto written = write_bytes(file_of(folder, account_id, "pending.png"),
                                       std::string_view(reinterpret_cast<const char*>(picture->data()), picture->size()));
            !written)
            return written;
    return write_record(folder, account_id, kept);
}

void forget_pending_skin(const fs::path& folder, std::string_view account_id, std::string_view job_id) {
    if (!is_account_id(account_id)) return;
    auto kept = read_record(folder, account_id);
    if (!kept || !kept->pending || kept->pending->job != job_id) return;
    kept->pending.reset();
    std::error_code ignored;
    fs::remove(file_of(folder, account_id, "pending.png"), ignored);
    if (auto saved = write_record(folder, account_id, *kept); !saved)
        ZR_DEBUG(target, "could not forget a Zorvanta skin change", {"error", saved.error().message()});
}

std::expected<bool, std::error_code> apply_pending(const fs::path& folder, std::string_view account_id, std::string_view name,
                                                   std::string_view job_id, std::optional<std::string> texture) {
    if (!is_account_id(account_id)) return std::unexpected(std::make_error_code(std::errc::invalid_argument));
    auto kept = read_record(folder, account_id);
    if (!kept || !kept->pending || kept->pending->job != job_id || !equal_ignoring_ascii_case(kept->name, name)) return false;
    auto source = std::move(kept->pending->source);
    if (auto* png = std::get_if<KeptPng>(&source); png && texture) png->texture = std::move(*texture);
    std::error_code error;
    const auto current = file_of(folder, account_id, "current.png"), previous = file_of(folder, account_id, "previous.png"),
               pending = file_of(folder, account_id, "pending.png");
    fs::remove(previous, error);
    if (fs::exists(current, error)) fs::rename(current, previous, error);
    if (error) return std::unexpected(error);
    if (!std::holds_alternative<wire::DefaultSource>(source) && fs::exists(pending, error)) fs::rename(pending, current, error);
    else fs::remove(pending, error);
    if (error) return std::unexpected(error);
    kept->previous = std::move(kept->current);
    kept->current = std::move(source);
    kept->pending.reset();
    if (auto saved = write_record(folder, account_id, *kept); !saved) return std::unexpected(saved.error());
    return true;
}

bool can_undo(const fs::path& folder, std::string_view account_id, const Kept& kept) {
    if (!kept.previous) return false;
    if (std::holds_alternative<wire::DefaultSource>(*kept.previous)) return true;
    return read_picture(folder, account_id, KeptPicture::Previous).has_value();
}

void tidy_store(const fs::path& folder, const std::vector<StoredAccount>& accounts, std::chrono::seconds max_age) {
    std::error_code error;
    const auto now = fs::file_time_type::clock::now();
    for (fs::directory_iterator entry(folder, error), end; !error && entry != end; entry.increment(error)) {
        const auto id = entry->path().filename().string();
        auto account = std::ranges::find(accounts, id, &StoredAccount::id);
        bool keep = false;
        if (account != accounts.end() && is_account_id(id)) {
            auto kept = read_record(folder, id);
            std::error_code time_error;
            const auto modified = fs::last_write_time(file_of(folder, id, "state.json"), time_error);
            keep = kept && equal_ignoring_ascii_case(kept->name, account->name) && !time_error && now - modified <= max_age;
        }
        std::error_code ignored;
        if (!keep) fs::remove_all(entry->path(), ignored);
    }
}

}  // namespace zr_social::minecraft::store

#include "zr_content/index.hpp"

#include <algorithm>
#include <charconv>
#include <limits>
#include <map>
#include <set>
#include <utility>

#include "read_support.hpp"
#include "text.hpp"
#include "zr_content/sync/paths.hpp"
#include "zr_json/strict.hpp"
#include "zr_mc/instance/record.hpp"

namespace zr_content {
namespace {

using zr_json::Json;
using zr_json::Read;
using zr_json::RecordSource;

Read<DocRef> read_doc_ref(const Json& value) {
    auto source = RecordSource::open(value, "DocRef", 3);
    if (!source) return std::unexpected(source.error());
    DocRef reference;
    bool has_path = false, has_sha256 = false, has_size = false;
    if (auto failure = read_support::member(*source, "path", 0, zr_json::read_string, reference.path, &has_path))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "sha256", 1, zr_json::read_string, reference.sha256, &has_sha256))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "size", 2, zr_json::read_u64, reference.size, &has_size))
        return std::unexpected(*failure);
    if (!has_path) return std::unexpected(zr_json::missing_field("path"));
    if (!has_sha256) return std::unexpected(zr_json::missing_field("sha256"));
    if (!has_size) return std::unexpected(zr_json::missing_field("size"));
    return reference;
}

Read<std::string> read_nullable_string_value(const Json& value) { return zr_json::read_string(value); }

Read<PackRef> read_pack_ref(const Json& value) {
    auto source = RecordSource::open(value, "PackRef", 7);
    if (!source) return std::unexpected(source.error());
    PackRef pack;
    bool has_id = false, has_name = false, has_latest = false, has_manifest = false;
    if (auto failure = read_support::member(*source, "id", 0, zr_json::read_string, pack.id, &has_id))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "name", 1, zr_json::read_string, pack.name, &has_name))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "latest", 2, zr_json::read_string, pack.latest, &has_latest))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "manifest", 3, read_doc_ref, pack.manifest, &has_manifest))
        return std::unexpected(*failure);
    if (auto failure = read_support::optional_member(*source, "minecraft", 4, read_nullable_string_value, pack.minecraft))
        return std::unexpected(*failure);
    if (auto failure = read_support::member(*source, "default", 5, zr_json::read_bool, pack.is_default))
        return std::unexpected(*failure);
    if (auto failure = read_support::optional_member(*source, "family", 6, read_nullable_string_value, pack.family))
        return std::unexpected(*failure);
    if (!has_id) return std::unexpected(zr_json::missing_field("id"));
    if (!has_name) return std::unexpected(zr_json::missing_field("name"));
    if (!has_latest) return std::unexpected(zr_json::missing_field("latest"));
    if (!has_manifest) return std::unexpected(zr_json::missing_field("manifest"));
    return pack;
}

Read<std::vector<PackRef>> read_packs(const Json& value) {
    if (!value.is_array()) return std::unexpected(zr_json::invalid_type(value, "a sequence"));
    std::vector<PackRef> packs;
    for (const auto& entry : value) {
        auto pack = read_pack_ref(entry);
        if (!pack) return std::unexpected(pack.error());
        packs.push_back(std::move(*pack));
    }
    return packs;
}

Read<Timestamp> read_timestamp(const Json& value) {
    auto text = zr_json::read_string(value);
    if (!text) return std::unexpected(text.error());
    auto instant = parse_timestamp(*text);
    if (!instant) return std::unexpected(zr_json::invalid_value("string \"" + *text + "\"", "an RFC 3339 timestamp"));
    return *instant;
}

// A member whose record another library reads, kept as its compact text.
Read<std::string> read_raw(const Json& value) { return zr_json::raw_json(value).text; }

// 1 to 64 ASCII letters, digits, `-`, `.` and `_`, neither "." nor "..".
bool is_family_id(std::string_view family) {
    if (family.empty() || family.size() > 64 || family == "." || family == "..") return false;
    return std::all_of(family.begin(), family.end(), [](char c) {
        return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
               c == '_';
    });
}

// The problems of the pack list, in the order found.
std::vector<std::string> pack_list_problems(const std::vector<PackRef>& packs) {
    std::vector<std::string> problems;
    std::map<std::string, std::string> default_of;
    std::map<std::pair<std::string, std::string>, std::string> version_of;
    for (const auto& pack : packs) {
        if (pack.family && !is_family_id(*pack.family))
            problems.push_back("pack " + pack.id + " has a bad family id " + zr_content::quoted_form(*pack.family));
        const auto& key = pack.group_key();
        if (pack.is_default) {
            auto [earlier, fresh] = default_of.emplace(key, pack.id);
            if (!fresh) problems.push_back("family " + key + " has two default packs (" + earlier->second + ", " + pack.id + ")");
        }
        if (pack.minecraft) {
            auto [earlier, fresh] = version_of.emplace(std::make_pair(key, *pack.minecraft), pack.id);
            if (!fresh)
                problems.push_back("family " + key + " lists Minecraft " + *pack.minecraft + " twice (" + earlier->second +
                                   ", " + pack.id + ")");
        }
    }
    return problems;
}

// A version text split into its leading run of digits and dots, read as numbers (a piece
// that is not a u64 counts as the largest), and the rest.
struct SplitVersion {
    std::vector<std::uint64_t> numbers;
    bool has_numbers = false;
    std::string_view suffix;
};

SplitVersion split_version(std::string_view version) {
    version = text::trim_unicode(version);
    std::size_t end = 0;
    while (end < version.size() && ((version[end] >= '0' && version[end] <= '9') || version[end] == '.')) ++end;
    SplitVersion split;
    split.suffix = version.substr(end);
    auto numeric = version.substr(0, end);
    split.has_numbers = !numeric.empty();
    if (!split.has_numbers) return split;
    std::size_t start = 0;
    for (;;) {
        auto dot = numeric.find('.', start);
        auto piece = numeric.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
        std::uint64_t number = 0;
        auto [at, failure] = std::from_chars(piece.data(), piece.data() + piece.size(), number);
        if (piece.empty() || failure != std::errc() || at != piece.data() + piece.size())
            number = std::numeric_limits<std::uint64_t>::max();
        split.numbers.push_back(number);
        if (dot == std::string_view::npos) break;
        start = dot + 1;
    }
    return split;
}

int sign_of(int value) { return (value > 0) - (value < 0); }

// A semantic version (major.minor.patch, optional pre-release and build) for the order of a
// family's `latest` versions.
struct SemanticVersion {
    std::uint64_t major = 0, minor = 0, patch = 0;
    std::vector<std::string_view> pre;
};

bool is_number_text(std::string_view text) {
    return !text.empty() && std::all_of(text.begin(), text.end(), [](char c) { return c >= '0' && c <= '9'; });
}

std::optional<std::uint64_t> version_number(std::string_view text) {
    if (!is_number_text(text) || (text.size() > 1 && text[0] == '0')) return std::nullopt;
    std::uint64_t value = 0;
    auto [at, failure] = std::from_chars(text.data(), text.data() + text.size(), value);
    if (failure != std::errc()) return std::nullopt;
    return value;
}

std::optional<SemanticVersion> parse_semantic(std::string_view text) {
    if (auto plus = text.find('+'); plus != std::string_view::npos) text = text.substr(0, plus);
    std::string_view pre_text;
    bool has_pre = false;
    if (auto dash = text.find('-'); dash != std::string_view::npos) {
        pre_text = text.substr(dash + 1);
        text = text.substr(0, dash);
        has_pre = true;
    }
    SemanticVersion version;
    std::uint64_t* parts[] = {&version.major, &version.minor, &version.patch};
    for (int i = 0; i < 3; ++i) {
        auto dot = i < 2 ? text.find('.') : std::string_view::npos;
        if (i < 2 && dot == std::string_view::npos) return std::nullopt;
        auto number = version_number(text.substr(0, dot));
        if (!number) return std::nullopt;
        *parts[i] = *number;
        text = i < 2 ? text.substr(dot + 1) : std::string_view{};
    }
    if (has_pre) {
        std::size_t start = 0;
        for (;;) {
            auto dot = pre_text.find('.', start);
            auto piece = pre_text.substr(start, dot == std::string_view::npos ? std::string_view::npos : dot - start);
            if (piece.empty()) return std::nullopt;
            version.pre.push_back(piece);
            if (dot == std::string_view::npos) break;
            start = dot + 1;
        }
    }
    return version;
}

int compare_semantic(const SemanticVersion& left, const SemanticVersion& right) {
    if (left.major != right.major) return left.major < right.major ? -1 : 1;
    if (left.minor != right.minor) return left.minor < right.minor ? -1 : 1;
    if (left.patch != right.patch) return left.patch < right.patch ? -1 : 1;
    if (left.pre.empty() || right.pre.empty()) return left.pre.empty() == right.pre.empty() ? 0 : left.pre.empty() ? 1 : -1;
    for (std::size_t i = 0; i < std::min(left.pre.size(), right.pre.size()); ++i) {
        const bool left_number = is_number_text(left.pre[i]), right_number = is_number_text(right.pre[i]);
        if (left_number && right_number) {
            if (left.pre[i].size() != right.pre[i].size()) return left.pre[i].size() < right.pre[i].size() ? -1 : 1;
        } else if (left_number != right_number) {
            return left_number ? -1 : 1;
        }
        if (int order = left.pre[i].compare(right.pre[i]); order != 0) return sign_of(order);
    }
    if (left.pre.size() != right.pre.size()) return left.pre.size() < right.pre.size() ? -1 : 1;
    return 0;
}

}  // namespace

std::optional<Timestamp> parse_timestamp(std::string_view text) {
    auto instant = zr_mc::instance::parse_timestamp(text);
    if (!instant) return std::nullopt;
    return Timestamp{instant->seconds, instant->nanos};
}

std::string format_timestamp(Timestamp instant) {
    return zr_mc::instance::format_timestamp(zr_mc::instance::Instant{instant.seconds, instant.nanos});
}

const std::string& PackRef::group_key() const { return family && !family->empty() ? *family : id; }

std::expected<RootIndex, Error> RootIndex::read(std::string_view text) {
    auto fail = [](std::string message) { return std::unexpected(Error::json("index.json", std::move(message))); };
    auto document = zr_json::parse_strict(text);
    if (!document) return fail(document.error().message);
    if (!document->is_object()) return fail(zr_json::invalid_type(*document, "struct RootIndex"));
    auto source = RecordSource::open(*document, "RootIndex", 11);
    if (!source) return fail(source.error());
    RootIndex index;
    bool has_sequence = false, has_generated = false, has_config = false, has_news = false;
    using read_support::member;
    using read_support::optional_member;
    std::optional<std::string> failure;
    if ((failure = member(*source, "schema", 0, zr_json::read_u32, index.schema)) ||
        (failure = member(*source, "sequence", 1, zr_json::read_u64, index.sequence, &has_sequence)) ||
        (failure = member(*source, "generatedAt", 2, read_timestamp, index.generated_at, &has_generated)) ||
        (failure = member(*source, "config", 3, read_doc_ref, index.config, &has_config)) ||
        (failure = member(*source, "news", 4, read_doc_ref, index.news, &has_news)) ||
        (failure = member(*source, "packs", 5, read_packs, index.packs)) ||
        (failure = optional_member(*source, "diz", 6, read_raw, index.diz)) ||
        (failure = optional_member(*source, "modSets", 7, read_doc_ref, index.mod_sets)) ||
        (failure = optional_member(*source, "itemArt", 8, read_doc_ref, index.item_art)) ||
        (failure = optional_member(*source, "chatEmojis", 9, read_doc_ref, index.chat_emojis)) ||
        (failure = optional_member(*source, "overlay", 10, read_raw, index.overlay)))
        return fail(*failure);
    if (!has_sequence) return fail(zr_json::missing_field("sequence"));
    if (!has_generated) return fail(zr_json::missing_field("generatedAt"));
    if (!has_config) return fail(zr_json::missing_field("config"));
    if (!has_news) return fail(zr_json::missing_field("news"));
    return index;
}

std::expected<void, Error> RootIndex::validate() const {
    if (schema != 1) return std::unexpected(Error::unsupported_schema("root index", schema, 1));
    std::vector<const DocRef*> references = {&config, &news};
    for (const auto& pack : packs) references.push_back(&pack.manifest);
    for (const auto* optional : {&mod_sets, &item_art, &chat_emojis})
        if (*optional) references.push_back(&**optional);
    for (const auto* reference : references)
        if (auto checked = client::check_doc_ref(*reference); !checked) return checked;
    if (auto problems = pack_list_problems(packs); !problems.empty())
        return std::unexpected(Error::invalid(std::move(problems.front())));
    return {};
}

std::vector<PackRef> RootIndex::family_packs(std::string_view group_key) const {
    std::vector<PackRef> family;
    for (const auto& pack : packs)
        if (pack.group_key() == group_key) family.push_back(pack);
    std::stable_sort(family.begin(), family.end(), [](const PackRef& left, const PackRef& right) {
        if (left.minecraft.has_value() != right.minecraft.has_value()) return left.minecraft.has_value();
        if (left.minecraft) {
            if (int order = compare_versions(*left.minecraft, *right.minecraft); order != 0) return order > 0;
        }
        auto left_latest = parse_semantic(left.latest), right_latest = parse_semantic(right.latest);
        if (!left_latest || !right_latest) return false;
        return compare_semantic(*left_latest, *right_latest) > 0;
    });
    return family;
}

std::optional<PackRef> RootIndex::family_first_pack(std::string_view group_key) const {
    auto family = family_packs(group_key);
    if (family.empty()) return std::nullopt;
    for (const auto& pack : family)
        if (pack.is_default) return pack;
    return family.front();
}

std::optional<PackRef> RootIndex::find_family_pack(std::string_view group_key, std::string_view minecraft) const {
    if (minecraft.empty()) return std::nullopt;
    for (const auto& pack : packs)
        if (pack.group_key() == group_key && pack.minecraft && *pack.minecraft == minecraft) return pack;
    return std::nullopt;
}

std::optional<PackRef> RootIndex::family_pack_for(std::optional<std::string_view> id_or_family) const {
    if (!id_or_family) {
        if (packs.empty()) return std::nullopt;
        return family_first_pack(packs.front().group_key());
    }
    if (auto pack = pack_by_id(*id_or_family)) return family_first_pack(pack->group_key());
    return family_first_pack(*id_or_family);
}

std::optional<PackRef> RootIndex::pack_by_id(std::string_view id) const {
    for (const auto& pack : packs)
        if (pack.id == id) return pack;
    return std::nullopt;
}

std::optional<PackRef> RootIndex::pack_for_instance(std::string_view family_key, std::string_view pack_id,
                                                    std::string_view minecraft) const {
    if (auto member = find_family_pack(family_key, minecraft)) return member;
    return pack_by_id(pack_id);
}

std::optional<std::string> RootIndex::suggested_minecraft(std::string_view family_key) const {
    auto member = family_first_pack(family_key);
    if (!member || !member->minecraft || member->minecraft->empty()) return std::nullopt;
    return member->minecraft;
}

int compare_versions(std::string_view left, std::string_view right) {
    auto a = split_version(left), b = split_version(right);
    if (a.has_numbers && b.has_numbers) {
        for (std::size_t i = 0; i < std::max(a.numbers.size(), b.numbers.size()); ++i) {
            auto x = i < a.numbers.size() ? a.numbers[i] : 0, y = i < b.numbers.size() ? b.numbers[i] : 0;
            if (x != y) return x < y ? -1 : 1;
        }
        if (a.suffix.empty() || b.suffix.empty()) return a.suffix.empty() == b.suffix.empty() ? 0 : a.suffix.empty() ? 1 : -1;
        return sign_of(a.suffix.compare(b.suffix));
    }
    if (a.has_numbers != b.has_numbers) return a.has_numbers ? 1 : -1;
    return sign_of(text::trim_unicode(left).compare(text::trim_unicode(right)));
}

}  // namespace zr_content

namespace zr_content::client {

std::expected<void, Error> check_doc_ref(const DocRef& reference) {
    if (auto checked = sync::check_mirror_path(reference.path); !checked) return checked;
    if (!text::folded_hex(reference.sha256, 64))
        return std::unexpected(Error::invalid("bad sha256 for " + reference.path));
    return {};
}

}  // namespace zr_content::client

// The content index (`index.json`): the root of the maker's signed content, naming every
// document by mirror path, SHA-256 and size, listing the packs with their manifests, and the
// questions the commands ask of it. It is read only after its signature has been checked, and
// used only after `validate` has passed.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "zr_content/error.hpp"

namespace zr_content {

// An instant: seconds since the Unix epoch and nanoseconds within that second.
struct Timestamp {
    std::int64_t seconds = 0;
    std::uint32_t nanos = 0;
    auto operator<=>(const Timestamp&) const = default;
};

// RFC 3339 with "Z" or a numeric offset, optional fractional seconds.
std::optional<Timestamp> parse_timestamp(std::string_view text);
// UTC with "Z"; fractional seconds only when not zero.
std::string format_timestamp(Timestamp instant);

// One signed file of the content tree: its path below a mirror's base address, its SHA-256 in
// hexadecimal and its length in bytes.
struct DocRef {
    std::string path;
    std::string sha256;
    std::uint64_t size = 0;
    bool operator==(const DocRef&) const = default;
};

// One pack of the index.
struct PackRef {
    std::string id;
    std::string name;
    std::string latest;  // the pack's current version, a semantic version text
    DocRef manifest;
    std::optional<std::string> minecraft;  // the game version the pack is made for
    bool is_default = false;               // `default`: the family's pack for new installs
    std::optional<std::string> family;
    bool operator==(const PackRef&) const = default;

    // Its `family` when present and not empty, else its `id`.
    const std::string& group_key() const;
};

struct RootIndex {
    std::uint32_t schema = 1;
    std::uint64_t sequence = 0;
    Timestamp generated_at;
    DocRef config;
    DocRef news;
    std::vector<PackRef> packs;
    // The DIZ client release and the overlay builds, as compact JSON text; their records
    // belong to the DIZ and overlay libraries.
    std::optional<std::string> diz;
    std::optional<DocRef> mod_sets;
    std::optional<DocRef> item_art;
    std::optional<DocRef> chat_emojis;
    std::optional<std::string> overlay;

    // The index's exact text read as a RootIndex; failures are the JSON error naming
    // "index.json".
    static std::expected<RootIndex, Error> read(std::string_view text);

    // Schema 1, every document reference (check_doc_ref, in index order), then the pack list
    // (a family id of 1 to 64 safe characters, one default pack and one pack per Minecraft
    // version per family). The first problem.
    std::expected<void, Error> validate() const;

    // The family's packs: those naming a Minecraft version first, greater version first, then
    // the greater `latest` (semantic versions; two packs of which either is not one keep their
    // order).
    std::vector<PackRef> family_packs(std::string_view group_key) const;
    // The first pack of the family order marked default, else the first of the family order.
    std::optional<PackRef> family_first_pack(std::string_view group_key) const;
    // The first pack in index order of the family whose `minecraft` is exactly `minecraft`.
    std::optional<PackRef> find_family_pack(std::string_view group_key, std::string_view minecraft) const;
    // The default pack of the family of the pack with this id, or of the family of this
    // name, or (none given) of the first pack's family.
    std::optional<PackRef> family_pack_for(std::optional<std::string_view> id_or_family) const;
    std::optional<PackRef> pack_by_id(std::string_view id) const;

    // The pack an instance of the family that follows `pack_id` should have: the family's
    // member made for its Minecraft version (a non-empty exact match), else the pack `pack_id`
    // whatever its version; none when the index publishes neither.
    std::optional<PackRef> pack_for_instance(std::string_view family_key, std::string_view pack_id,
                                             std::string_view minecraft) const;
    // The Minecraft version to suggest when the family has no pack for an instance: that of
    // the family's default member (family_first_pack), when it names one.
    std::optional<std::string> suggested_minecraft(std::string_view family_key) const;
};

// Game version order: numeric parts position by position (a missing one counts 0), then the
// suffix (none is greater: a release is newer than its pre-releases; else byte order). Gives
// -1, 0 or 1.
int compare_versions(std::string_view left, std::string_view right);

}  // namespace zr_content

namespace zr_content::client {

// A document reference that may be fetched: a safe relative path of ASCII letters, digits,
// `-`, `.`, `_` and `/`, and a SHA-256 of 64 hexadecimal digits (either case, white space
// around allowed).
std::expected<void, Error> check_doc_ref(const DocRef& reference);

}  // namespace zr_content::client

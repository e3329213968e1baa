// The checks a pack manifest passes before the launcher trusts it, and the small pack rules
// other parts use (the game folder of a pack file, files hosted by the maker, the id form).
// Checks never fail: they list every problem found, in a fixed order.
#pragma once

#include <cstdint>
#include <expected>
#include <optional>
#include <span>
#include <string>
#include <string_view>
#include <vector>

#include "zr_content/error.hpp"
#include "zr_content/model/manifest.hpp"

namespace zr_content::model::pack_check {

enum class PackProblemKind : std::uint8_t {
    BadItemId,
    DuplicateItemId,
    ItemNotAFile,
    ItemPathTaken,
    ServerOnlyItem,
    UntitledItem,
    InsecureIcon,
    InsecurePage,
    UnknownRequirement,
    RequiresCycle,
    UnsupportedFormat,
    UnsupportedGame,
    UnsafeFilePath,
    DuplicatePath,
    BadSha1,
    BadSha512,
    BadDownloads,
    FileAndFolder,
    BadOptionalGroupId,
    BadFamilyId,
};

struct PackProblem {
    PackProblemKind kind;
    // The id the problem is about (item, group, family), the game, or the file path.
    std::string subject;
    // The second value: an item's path, a required id or an unsafe path's reason.
    std::string detail;
    std::uint32_t format = 0;  // UnsupportedFormat
    bool operator==(const PackProblem&) const = default;
};

// The English one-line text of a problem.
std::string to_string(const PackProblem& problem);

// Every problem of a manifest, in the fixed order: format (alone when unsupported), game,
// files, files that are also folders, optional groups, family, then the items.
std::vector<PackProblem> check_manifest(const manifest::PackManifest& manifest);

// The item part of check_manifest: ids, files, titles, addresses, requirements, cycles.
std::vector<PackProblem> check_items(const manifest::PackManifest& manifest);

// The first problem as the content error: an unsupported format is UnsupportedSchema for
// "pack manifest", an unsafe path is UnsafePath, any other problem Invalid with its text.
std::expected<void, Error> check_pack_manifest(const manifest::PackManifest& manifest);

enum class PackFolder : std::uint8_t { Mods, ResourcePacks, ShaderPacks };

// The folder of a direct child of mods/, resourcepacks/ or shaderpacks/; none otherwise.
std::optional<PackFolder> pack_folder(std::string_view path);

// Whether every download of the file is `<base>files/<sha1 as written>` on one of the maker's
// content hosts (each base a slash-terminated https prefix).
bool is_hosted_file(const pack::PackFile& file, std::span<const std::string> content_bases);

// 1 to 64 bytes of ASCII letters, digits, "-", "." and "_", and neither "." nor "..".
bool is_content_id(std::string_view text);

}  // namespace zr_content::model::pack_check

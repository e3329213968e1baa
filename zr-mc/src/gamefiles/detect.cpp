#include "zr_mc/gamefiles/detect.hpp"

#include <sys/stat.h>

#include <algorithm>
#include <array>
#include <nlohmann/json.hpp>

#include "../install/zip.hpp"
#include "../text.hpp"
#include "zr_mc/gamefiles.hpp"

namespace zr_mc::gamefiles::detect {

namespace fs = std::filesystem;

namespace {

constexpr std::size_t most_dropped_paths = 64;
constexpr std::uint64_t largest_pack_manifest = 16 * 1024 * 1024;

bool drop_starts(std::string_view text, std::string_view start) {
    return text.substr(0, start.size()) == start;
}

bool drop_ends(std::string_view text, std::string_view end) {
    return text.size() >= end.size() && text.substr(text.size() - end.size()) == end;
}

// The last component of a path, "." components not counting; empty for "..", a root or ".".
std::string dropped_name_of(std::string_view path) {
    std::string_view last;
    std::size_t at = 0;
    while (at <= path.size()) {
        const auto slash = std::min(path.find('/', at), path.size());
        const auto part = path.substr(at, slash - at);
        if (!part.empty() && part != ".") last = part;
        at = slash + 1;
    }
    if (last == "..") return {};
    return text::replace_invalid_utf8(last);
}

std::vector<std::string> normalized_entry_names(const install::zip::Archive& archive) {
    std::vector<std::string> names;
    names.reserve(archive.entries().size());
    for (const auto& entry : archive.entries()) {
        std::string name = install::zip::is_valid_utf8(entry.raw_name) ? entry.raw_name
                                                                          : install::zip::cp437_to_utf8(entry.raw_name);
        std::replace(name.begin(), name.end(), '\\', '/');
        for (;;) {
            if (drop_starts(name, "./")) name.erase(0, 2);
            else if (drop_starts(name, "/")) name.erase(0, 1);
            else break;
        }
        if (name.empty() || drop_starts(name, "__MACOSX/")) continue;
        names.push_back(std::move(name));
    }
    return names;
}

// The folder prefix ("" or "folder/") under which `file` lies at a pack's root, the shortest
// found; nothing when no entry qualifies.
std::optional<std::string> pack_root_prefix(const std::vector<std::string>& raw_names, std::string_view file) {
    std::optional<std::string> best;
    for (const auto& name : raw_names) {
        if (!drop_ends(name, file)) continue;
        const auto prefix = std::string_view(name).substr(0, name.size() - file.size());
        const bool qualifies = prefix.empty() || (prefix.back() == '/' && std::count(prefix.begin(), prefix.end(), '/') == 1);
        if (qualifies && (!best || prefix.size() < best->size())) best = std::string(prefix);
    }
    return best;
}

// Whether a manifest.json is a CurseForge pack's: a Minecraft version, a known loader when one
// is listed, and no other kind of manifest.
bool is_curseforge_manifest(const std::vector<std::uint8_t>& bytes) {
    const auto json = nlohmann::json::parse(bytes.begin(), bytes.end(), nullptr, false);
    if (!json.is_object()) return false;
    if (auto type = json.find("manifestType"); type != json.end() && !type->is_null() && *type != "minecraftModpack")
        return false;
    const auto minecraft = json.find("minecraft");
    if (minecraft == json.end() || !minecraft->is_object()) return false;
    const auto version = minecraft->find("version");
    if (version == minecraft->end() || !version->is_string() || text::is_blank(version->get_ref<const std::string&>()))
        return false;
    if (auto files = json.find("files"); files != json.end() && !files->is_array()) return false;
    const auto loaders = minecraft->find("modLoaders");
    if (loaders == minecraft->end() || loaders->is_null()) return true;
    if (!loaders->is_array()) return false;
    if (loaders->empty()) return true;
    const nlohmann::json* chosen = &loaders->front();
    for (const auto& loader : *loaders)
        if (loader.is_object() && loader.value("primary", false) == true) {
            chosen = &loader;
            break;
        }
    if (!chosen->is_object() || !chosen->contains("id") || !(*chosen)["id"].is_string()) return false;
    const auto id = text::trim((*chosen)["id"].get_ref<const std::string&>());
    const auto dash = id.find('-');
    if (dash == std::string_view::npos || dash == 0 || dash + 1 == id.size()) return false;
    const auto loader = text::ascii_lower(id.substr(0, dash));
    return loader == "fabric" || loader == "quilt" || loader == "forge" || loader == "neoforge";
}

// Whether the archive is a pack the import flow reads: Modrinth, Prism/MultiMC or CurseForge.
bool is_modpack_archive(const install::zip::Archive& archive) {
    std::vector<std::string> raw;
    raw.reserve(archive.entries().size());
    for (const auto& entry : archive.entries()) raw.push_back(entry.raw_name);
    if (std::find(raw.begin(), raw.end(), "modrinth.index.json") != raw.end()) return true;
    if (pack_root_prefix(raw, "instance.cfg")) return true;
    const auto prefix = pack_root_prefix(raw, "manifest.json");
    if (!prefix) return false;
    const auto wanted = *prefix + "manifest.json";
    for (const auto& entry : archive.entries()) {
        if (entry.raw_name != wanted) continue;
        auto bytes = archive.read(entry, largest_pack_manifest);
        return bytes && is_curseforge_manifest(*bytes);
    }
    return false;
}

DroppedKind kind_of_archive(const install::zip::Archive& archive, std::string_view file_name) {
    if (is_modpack_archive(archive)) return DroppedKind::Modpack;
    const auto names = normalized_entry_names(archive);
    const auto has = [&](std::string_view wanted) { return std::find(names.begin(), names.end(), wanted) != names.end(); };
    const auto any_starts = [&](std::string_view start) {
        return std::any_of(names.begin(), names.end(), [&](const std::string& name) { return drop_starts(name, start); });
    };
    for (std::string_view marker : {"fabric.mod.json", "quilt.mod.json", "META-INF/mods.toml", "META-INF/neoforge.mods.toml",
                                    "mcmod.info", "litemod.json"})
        if (has(marker)) return DroppedKind::Mod;
    if (has("pack.mcmeta")) {
        if (any_starts("assets/")) return DroppedKind::ResourcePack;
        return any_starts("data/") ? DroppedKind::Unknown : DroppedKind::ResourcePack;
    }
    if (any_starts("shaders/")) return DroppedKind::ShaderPack;
    if (!names.empty()) {
        const auto first_part = [](std::string_view name) { return name.substr(0, name.find('/')); };
        const auto top = first_part(names.front());
        const bool one_folder = std::all_of(names.begin(), names.end(), [&](const std::string& name) { return first_part(name) == top; });
        if (one_folder && any_starts(std::string(top) + "/shaders/")) return DroppedKind::ShaderPack;
    }
    const auto dot = file_name.rfind('.');
    if (dot == std::string_view::npos) return DroppedKind::Unknown;
    const auto extension = text::ascii_lower(file_name.substr(dot + 1));
    if (extension != "jar" && extension != "litemod") return DroppedKind::Unknown;
    const bool has_classes = std::any_of(names.begin(), names.end(), [](const std::string& name) { return drop_ends(name, ".class"); });
    if (!has_classes || is_installer_or_game_jar(names)) return DroppedKind::Unknown;
    return DroppedKind::Mod;
}

}  // namespace

std::string_view dropped_kind_folder(DroppedKind kind) {
    switch (kind) {
        case DroppedKind::Mod: return "mods";
        case DroppedKind::ResourcePack: return "resourcepacks";
        case DroppedKind::ShaderPack: return "shaderpacks";
        default: return {};
    }
}

std::vector<std::string> kept_drop_paths(const std::vector<std::string>& paths) {
    std::vector<std::string> kept;
    for (const auto& path : paths) {
        if (kept.size() == most_dropped_paths) break;
        if (!text::is_blank(path)) kept.push_back(path);
    }
    return kept;
}

bool is_installer_or_game_jar(const std::vector<std::string>& names) {
    static constexpr std::array<std::string_view, 6> markers{
        "install_profile.json", "net/fabricmc/installer/", "org/quiltmc/installer/",
        "net/minecraft/client/main/Main.class", "net/minecraft/server/Main.class", "net/minecraft/bundler/Main.class"};
    return std::any_of(names.begin(), names.end(), [](const std::string& name) {
        return std::any_of(markers.begin(), markers.end(), [&](std::string_view marker) {
            return marker.back() == '/' ? drop_starts(name, marker) : name == marker;
        });
    });
}

DroppedFile classify_dropped_file(const std::string& path) {
    DroppedFile file{path, dropped_name_of(path), DroppedKind::Unknown};
    struct stat status {};
    if (::stat(path.c_str(), &status) != 0 || !S_ISREG(status.st_mode)) return file;
    auto archive = install::zip::Archive::open(path);
    if (!archive) return file;
    file.kind = kind_of_archive(*archive, file.name);
    return file;
}

std::vector<DroppedFile> classify_dropped_files(const std::vector<std::string>& paths) {
    std::vector<DroppedFile> files;
    for (const auto& path : kept_drop_paths(paths)) files.push_back(classify_dropped_file(path));
    return files;
}

std::string dropped_file_name(std::string_view name, DroppedKind kind) {
    const auto lower = text::ascii_lower(name);
    if (kind == DroppedKind::Mod) {
        for (std::string_view ending : {".jar", ".zip", ".litemod"})
            if (drop_ends(lower, ending)) return std::string(name);
        return std::string(name) + ".jar";
    }
    return drop_ends(lower, ".zip") ? std::string(name) : std::string(name) + ".zip";
}

DroppedCopy copy_dropped_file(const fs::path& game_dir, const DroppedFile& file) {
    const auto folder = dropped_kind_folder(file.kind);
    if (folder.empty()) return {CopyOutcome::Failed, {}, "not a mod, resource pack or shader pack"};
    const auto target_folder = game_dir / folder;
    const auto name = dropped_file_name(file.name, file.kind);
    // one plain file name: nothing dropped may name a place outside its folder
    auto checked = child_path(target_folder, name);
    if (!checked) return {CopyOutcome::Failed, {}, zr_mc::to_string(checked.error())};
    auto copied = fsops::copy_in_file(file.path, target_folder, name);
    if (copied) return {CopyOutcome::Added, *copied, {}};
    if (copied.error().kind == ErrorKind::AlreadyExists) return {CopyOutcome::Existing, {}, {}};
    return {CopyOutcome::Failed, {}, zr_mc::to_string(copied.error())};
}

}  // namespace zr_mc::gamefiles::detect

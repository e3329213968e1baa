#include "zr_content/model/pack_check.hpp"

#include <map>
#include <set>
#include <utility>

#include "text.hpp"
#include "zr_content/sync/paths.hpp"

namespace zr_content::model::pack_check {

namespace {

using Kind = PackProblemKind;

PackProblem problem(Kind kind, std::string subject, std::string detail = {}) {
    return PackProblem{kind, std::move(subject), std::move(detail), 0};
}

}  // namespace

std::string to_string(const PackProblem& p) {
    switch (p.kind) {
        case Kind::BadItemId:
        case Kind::DuplicateItemId: return "bad or duplicate item id " + quoted_form(p.subject);
        case Kind::ItemNotAFile: return "item " + p.subject + " points at " + p.detail + ", which is not a pack file";
        case Kind::ItemPathTaken: return "two items install " + p.detail;
        case Kind::ServerOnlyItem: return "item " + p.subject + " installs a server-only file";
        case Kind::UntitledItem: return "item " + p.subject + " has no title";
        case Kind::InsecureIcon: return "item " + p.subject + " has a non-HTTPS icon";
        case Kind::InsecurePage: return "item " + p.subject + " has a non-HTTPS page";
        case Kind::UnknownRequirement: return "item " + p.subject + " requires the unknown item " + p.detail;
        case Kind::RequiresCycle: return "item " + p.subject + " is part of a requires cycle";
        case Kind::UnsupportedFormat: return "unsupported pack manifest format " + std::to_string(p.format);
        case Kind::UnsupportedGame: return "unsupported game " + quoted_form(p.subject);
        case Kind::UnsafeFilePath: return "unsafe path " + quoted_form(p.subject) + ": " + p.detail;
        case Kind::DuplicatePath: return "duplicate pack path " + p.subject;
        case Kind::BadSha1: return "bad sha1 for " + p.subject;
        case Kind::BadSha512: return "bad sha512 for " + p.subject;
        case Kind::BadDownloads: return "bad download URLs for " + p.subject;
        case Kind::FileAndFolder: return p.subject + " is both a file and a folder";
        case Kind::BadOptionalGroupId: return "bad optional group id " + quoted_form(p.subject);
        case Kind::BadFamilyId: return "bad pack family id " + quoted_form(p.subject);
    }
    return "pack manifest problem";
}

bool is_content_id(std::string_view text) {
    if (text.empty() || text.size() > 64 || text == "." || text == "..") return false;
    for (char c : text)
        if (!((c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z') || (c >= '0' && c <= '9') || c == '-' || c == '.' ||
              c == '_'))
            return false;
    return true;
}

std::vector<PackProblem> check_manifest(const manifest::PackManifest& manifest) {
    std::vector<PackProblem> problems;
    if (manifest.format_version != 1) {
        PackProblem unsupported = problem(Kind::UnsupportedFormat, {});
        unsupported.format = manifest.format_version;
        problems.push_back(std::move(unsupported));
        return problems;
    }
    if (manifest.game != pack::default_game()) problems.push_back(problem(Kind::UnsupportedGame, manifest.game));

    std::vector<std::string> lowered;
    lowered.reserve(manifest.files.size());
    std::set<std::string> seen;
    for (const auto& file : manifest.files) {
        if (auto checked = sync::check_relative_path(file.path); !checked)
            problems.push_back(problem(Kind::UnsafeFilePath, file.path, checked.error().text));
        lowered.push_back(text::unicode_lower(file.path));
        if (!seen.insert(lowered.back()).second) problems.push_back(problem(Kind::DuplicatePath, file.path));
        if (!text::folded_hex(file.hashes.sha1, 40)) problems.push_back(problem(Kind::BadSha1, file.path));
        if (file.hashes.sha512 && !text::folded_hex(*file.hashes.sha512, 128))
            problems.push_back(problem(Kind::BadSha512, file.path));
        bool downloads_ok = !file.downloads.empty();
        for (const auto& address : file.downloads) downloads_ok = downloads_ok && text::is_web_url(address, true);
        if (!downloads_ok) problems.push_back(problem(Kind::BadDownloads, file.path));
    }

    std::set<std::string> reported;
    for (const auto& path : lowered) {
        for (auto slash = path.find('/'); slash != std::string::npos; slash = path.find('/', slash + 1)) {
            auto folder = path.substr(0, slash);
            if (!seen.contains(folder)) continue;
            for (std::size_t i = 0; i < lowered.size(); ++i) {
                if (lowered[i] != folder) continue;
                if (reported.insert(manifest.files[i].path).second)
                    problems.push_back(problem(Kind::FileAndFolder, manifest.files[i].path));
                break;
            }
            break;
        }
    }

    const auto& extension = manifest.zorvanta;
    std::set<std::string> group_ids;
    for (const auto& group : extension.optional_groups)
        if (group.id.empty() || !group_ids.insert(group.id).second)
            problems.push_back(problem(Kind::BadOptionalGroupId, group.id));
    if (extension.family && !is_content_id(*extension.family))
        problems.push_back(problem(Kind::BadFamilyId, *extension.family));

    auto items = check_items(manifest);
    problems.insert(problems.end(), std::make_move_iterator(items.begin()), std::make_move_iterator(items.end()));
    return problems;
}

std::vector<PackProblem> check_items(const manifest::PackManifest& manifest) {
    std::vector<PackProblem> problems;
    const auto& items = manifest.zorvanta.items;
    std::set<std::string_view> ids;
    std::set<std::string_view> claimed;
    for (const auto& item : items) {
        if (!is_content_id(item.id))
            problems.push_back(problem(Kind::BadItemId, item.id));
        else if (!ids.insert(item.id).second)
            problems.push_back(problem(Kind::DuplicateItemId, item.id));
        const pack::PackFile* file = nullptr;
        for (const auto& candidate : manifest.files)
            if (candidate.path == item.path) {
                file = &candidate;
                break;
            }
        if (file) {
            if (!claimed.insert(item.path).second) problems.push_back(problem(Kind::ItemPathTaken, item.id, item.path));
            if (file->env && file->env->client == pack::EnvSupport::Unsupported)
                problems.push_back(problem(Kind::ServerOnlyItem, item.id, item.path));
        } else {
            problems.push_back(problem(Kind::ItemNotAFile, item.id, item.path));
        }
        if (text::trim_unicode(item.title).empty()) problems.push_back(problem(Kind::UntitledItem, item.id));
        if (item.icon_url && !text::is_web_url(*item.icon_url, false))
            problems.push_back(problem(Kind::InsecureIcon, item.id));
        if (item.page_url && !text::is_web_url(*item.page_url, false))
            problems.push_back(problem(Kind::InsecurePage, item.id));
    }

    std::set<std::string_view> known;
    for (const auto& item : items) known.insert(item.id);
    for (const auto& item : items)
        for (const auto& required : item.requirements)
            if (!known.contains(required)) problems.push_back(problem(Kind::UnknownRequirement, item.id, required));

    // Depth-first over `requires`; only the first cycle found is reported.
    std::map<std::string_view, const pack::PackItem*> by_id;
    for (const auto& item : items) by_id[item.id] = &item;
    std::set<std::string_view> finished;
    for (const auto& start : items) {
        if (finished.contains(start.id)) continue;
        std::vector<std::pair<std::string_view, std::size_t>> stack{{start.id, 0}};
        std::set<std::string_view> on_stack{start.id};
        while (!stack.empty()) {
            auto& [id, next] = stack.back();
            auto found = by_id.find(id);
            if (found != by_id.end() && next < found->second->requirements.size()) {
                std::string_view required = found->second->requirements[next++];
                if (on_stack.contains(required)) {
                    problems.push_back(problem(Kind::RequiresCycle, std::string(required)));
                    return problems;
                }
                if (finished.contains(required) || !by_id.contains(required)) continue;
                stack.emplace_back(required, 0);
                on_stack.insert(required);
            } else {
                on_stack.erase(id);
                finished.insert(id);
                stack.pop_back();
            }
        }
    }
    return problems;
}

std::expected<void, Error> check_pack_manifest(const manifest::PackManifest& manifest) {
    auto problems = check_manifest(manifest);
    if (problems.empty()) return {};
    const auto& first = problems.front();
    if (first.kind == Kind::UnsupportedFormat)
        return std::unexpected(Error::unsupported_schema("pack manifest", first.format, 1));
    if (first.kind == Kind::UnsafeFilePath) return std::unexpected(Error::unsafe_path(first.subject, first.detail));
    return std::unexpected(Error::invalid(to_string(first)));
}

std::optional<PackFolder> pack_folder(std::string_view path) {
    auto slash = path.find('/');
    if (slash == std::string_view::npos) return std::nullopt;
    auto rest = path.substr(slash + 1);
    if (rest.empty() || rest.find('/') != std::string_view::npos) return std::nullopt;
    auto folder = path.substr(0, slash);
    if (folder == "mods") return PackFolder::Mods;
    if (folder == "resourcepacks") return PackFolder::ResourcePacks;
    if (folder == "shaderpacks") return PackFolder::ShaderPacks;
    return std::nullopt;
}

bool is_hosted_file(const pack::PackFile& file, std::span<const std::string> content_bases) {
    if (file.downloads.empty()) return false;
    const std::string tail = "files/" + file.hashes.sha1;
    for (const auto& address : file.downloads) {
        bool hosted = false;
        for (const auto& base : content_bases) hosted = hosted || address == base + tail;
        if (!hosted) return false;
    }
    return true;
}

}  // namespace zr_content::model::pack_check

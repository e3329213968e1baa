#include "zr_mc/mods/check.hpp"

#include <algorithm>
#include <map>
#include <set>

namespace zr_mc::mods::check {

namespace {

using zr_mc::loaders::LoaderKind;

bool fabric_like(LoaderKind loader) { return loader == LoaderKind::Fabric || loader == LoaderKind::Quilt; }

// One copy of a mod id found in a file.
struct Copy {
    const scan::ScannedModFile* file = nullptr;
    const scan::ModDescription* mod = nullptr;
    bool alias = false;  // filed under an id it provides
};

IssueMod issue_mod(const scan::ScannedModFile& file, const scan::ModDescription* mod) {
    IssueMod out;
    out.file_name = file.file_name;
    if (mod) {
        out.id = mod->id;
        out.version = mod->version;
        out.name = mod->name.value_or(mod->id);
    } else {
        out.name = file.file_name;
    }
    return out;
}

// Whether a later copy replaces the copy kept so far.
bool beats(const Copy& later, const Copy& kept) {
    if (later.mod->version && kept.mod->version) {
        if (auto order = compare_loader_versions(*later.mod->version, *kept.mod->version); order && *order != 0)
            return *order > 0;
    }
    const auto& a = *later.file;
    const auto& b = *kept.file;
    if (a.modified_ms.has_value() != b.modified_ms.has_value()) return a.modified_ms.has_value();
    if (a.modified_ms && *a.modified_ms != *b.modified_ms) return *a.modified_ms > *b.modified_ms;
    if (a.file_name.size() != b.file_name.size()) return a.file_name.size() < b.file_name.size();
    return a.file_name < b.file_name;
}

// Copies differ when neighbours differ in version text (or only one has one) or in size.
bool copies_alike(const std::vector<Copy>& copies) {
    for (std::size_t i = 1; i < copies.size(); ++i) {
        const auto& a = copies[i - 1];
        const auto& b = copies[i];
        if (a.mod->version != b.mod->version || a.file->size != b.file->size) return false;
    }
    return true;
}

std::string_view kind_name(IssueKind kind) {
    switch (kind) {
        case IssueKind::Corrupt: return "Corrupt";
        case IssueKind::Unreadable: return "Unreadable";
        case IssueKind::ProvidedByLoader: return "ProvidedByLoader";
        case IssueKind::Duplicate: return "Duplicate";
        case IssueKind::MissingDependency: return "MissingDependency";
        case IssueKind::DependencyVersion: return "DependencyVersion";
        case IssueKind::IncompatibleMinecraft: return "IncompatibleMinecraft";
        case IssueKind::IncompatibleLoader: return "IncompatibleLoader";
        case IssueKind::JavaVersion: return "JavaVersion";
        case IssueKind::WrongLoader: return "WrongLoader";
        case IssueKind::Breaks: return "Breaks";
        case IssueKind::Conflicts: return "Conflicts";
        case IssueKind::BrokenMetadata: return "BrokenMetadata";
        case IssueKind::NoMetadata: return "NoMetadata";
        case IssueKind::KeyClash: return "KeyClash";
    }
    return "Unknown";
}

std::vector<std::uint64_t> numbers_of(std::string_view text) {
    std::vector<std::uint64_t> out;
    std::size_t at = 0;
    while (at < text.size()) {
        if (text[at] < '0' || text[at] > '9') {
            ++at;
            continue;
        }
        std::uint64_t value = 0;
        while (at < text.size() && text[at] >= '0' && text[at] <= '9') {
            value = value > (UINT64_MAX - 9) / 10 ? UINT64_MAX : value * 10 + static_cast<std::uint64_t>(text[at] - '0');
            ++at;
        }
        out.push_back(value);
    }
    return out;
}

}  // namespace

std::optional<int> compare_loader_versions(std::string_view a, std::string_view b) {
    auto left = numbers_of(a);
    auto right = numbers_of(b);
    if (left.empty() || right.empty()) return std::nullopt;
    const auto size = std::max(left.size(), right.size());
    left.resize(size, 0);
    right.resize(size, 0);
    if (left == right) return 0;
    return left < right ? -1 : 1;
}

ModCheck check_mods(const scan::ModFolderScan& scan, LoaderKind loader) {
    ModCheck out;
    if (loader == LoaderKind::Vanilla) return out;
    std::vector<Issue> found;
    // Ids in byte order; each id's copies in scan order, at most one per file.
    std::map<std::string, std::vector<Copy>> by_id;
    for (const auto& file : scan.mods) {
        if (!file.enabled) continue;
        ++out.files;
        if (!file.jar || file.jar->problem) {
            Issue issue;
            issue.kind = IssueKind::Corrupt;
            // The loaders of the Fabric family stop at a jar they cannot open; the others skip it.
            issue.severity = fabric_like(loader) ? Severity::Blocking : Severity::Warning;
            issue.mods.push_back(issue_mod(file, nullptr));
            found.push_back(std::move(issue));
            continue;
        }
        for (const auto& mod : file.jar->mods) {
            auto file_under = [&](const std::string& id, bool alias) {
                if (id.empty()) return;
                auto& copies = by_id[id];
                if (std::ranges::none_of(copies, [&](const Copy& c) { return c.file == &file; }))
                    copies.push_back(Copy{&file, &mod, alias});
            };
            file_under(mod.id, false);
            for (const auto& provided : mod.provides) file_under(provided, true);
        }
    }
    std::set<std::vector<std::string>> reported;
    for (auto& [id, copies] : by_id) {
        if (copies.size() < 2) continue;
        std::ranges::sort(copies, {}, [](const Copy& c) { return c.file->file_name; });
        std::vector<std::string> names;
        for (const auto& copy : copies) names.push_back(copy.file->file_name);
        if (!reported.insert(names).second) continue;
        Issue issue;
        issue.kind = IssueKind::Duplicate;
        issue.target_id = id;
        const bool any_alias = std::ranges::any_of(copies, &Copy::alias);
        issue.severity = fabric_like(loader) && !copies_alike(copies) && !any_alias ? Severity::Blocking : Severity::Warning;
        const Copy* keeper = &copies.front();
        for (const auto& copy : copies) {
            issue.mods.push_back(issue_mod(*copy.file, copy.mod));
            if (&copy != keeper && beats(copy, *keeper)) keeper = &copy;
        }
        issue.keep_file = keeper->file->file_name;
        for (const auto& copy : copies)
            if (&copy != keeper) issue.disable_files.push_back(copy.file->file_name);
        found.push_back(std::move(issue));
    }
    std::ranges::stable_sort(found, {}, [](const Issue& i) { return static_cast<int>(i.severity); });
    out.issues = std::move(found);
    return out;
}

std::string issue_key(const Issue& issue) {
    std::string key(kind_name(issue.kind));
    key.push_back('|');
    for (std::size_t i = 0; i < issue.mods.size(); ++i) {
        if (i) key.push_back(',');
        key += issue.mods[i].file_name;
    }
    key.push_back('|');
    key += issue.target_id.value_or("");
    return key;
}

std::vector<TurnOff> pick_duplicate_copies(const ModCheck& check) {
    std::vector<TurnOff> out;
    std::set<std::string> listed;
    for (const auto& issue : check.issues) {
        if (issue.kind != IssueKind::Duplicate || issue.fixed || issue.mods.size() < 2 || !issue.keep_file) continue;
        for (const auto& file : issue.disable_files)
            if (listed.insert(file).second) out.push_back(TurnOff{file, *issue.keep_file});
    }
    return out;
}

std::uint64_t warning_list_hash(std::span<const std::string> keys) {
    // FNV-1a: stable within the process, which is all the warned list needs.
    std::uint64_t hash = 0xcbf29ce484222325ULL;
    auto feed = [&](unsigned char byte) {
        hash ^= byte;
        hash *= 0x100000001b3ULL;
    };
    const std::uint64_t count = keys.size();
    for (int shift = 0; shift < 64; shift += 8) feed(static_cast<unsigned char>(count >> shift));
    for (const auto& key : keys) {
        for (unsigned char c : key) feed(c);
        feed(0xFF);
    }
    return hash;
}

}  // namespace zr_mc::mods::check

#include "zr_mc/loaders/forge/installer.hpp"

#include "install/zip.hpp"
#include "text.hpp"
#include "zr_mc/paths.hpp"
#include "zr_net/hash.hpp"
#include "zr_rt/runtime.hpp"

#include <algorithm>
#include <exception>

namespace zr_mc::loaders::forge {

namespace fs = std::filesystem;

namespace {

bool same_digest(std::string_view computed, std::string_view expected) {
    return computed.size() == expected.size() && text::ascii_lower(expected) == computed;
}

// Whether the target already holds exactly these bytes; any doubt means it is written.
bool holds(const fs::path& target, const std::vector<std::uint8_t>& bytes) {
    std::error_code error;
    if (!fs::is_regular_file(target, error) || fs::file_size(target, error) != bytes.size() || error)
        return false;
    auto existing = text::read_file(target);
    return existing && existing->size() == bytes.size() &&
           std::equal(existing->begin(), existing->end(), bytes.begin(),
                      [](char a, std::uint8_t b) { return static_cast<std::uint8_t>(a) == b; });
}

}  // namespace

std::expected<std::vector<ExtractedFile>, Error> extract_installer_files(const fs::path& jar,
                                                                         const std::vector<InstallerFile>& entries) {
    auto archive = install::zip::Archive::open(jar);
    if (!archive) {
        if (archive.error().io)
            return std::unexpected(Error::io(jar, archive.error().code));
        return std::unexpected(Error::archive(jar, archive.error().message));
    }
    std::vector<ExtractedFile> extracted;
    extracted.reserve(entries.size());
    for (const auto& entry : entries) {
        const auto& members = archive->entries();
        auto member = std::find_if(members.begin(), members.end(),
                                   [&](const install::zip::Entry& m) { return m.raw_name == entry.name; });
        if (member == members.end())
            return std::unexpected(
                Error::invalid_data("the installer " + jar.string() + " has no `" + entry.name + "`"));
        auto bytes = archive->read(*member, installer_member_limit);
        if (!bytes)
            return std::unexpected(Error::archive(jar, entry.name + ": " + bytes.error()));
        zr_net::hash::Hasher hasher(zr_net::hash::HashKind::Sha1);
        hasher.update(std::span<const std::uint8_t>(*bytes));
        auto digest = zr_net::hash::hex_digest(std::move(hasher));
        if (entry.sha1 && !same_digest(digest, *entry.sha1))
            return std::unexpected(Error::invalid_data("`" + entry.name + "` in the installer has checksum " + digest +
                                                       ", expected " + *entry.sha1));
        if (!holds(entry.target, *bytes))
            if (auto written = paths::write_file_atomic(entry.target, std::span<const std::uint8_t>(*bytes)); !written)
                return std::unexpected(written.error());
        extracted.push_back({entry.target, std::move(digest), bytes->size()});
    }
    return extracted;
}

boost::asio::awaitable<std::expected<std::vector<ExtractedFile>, Error>> extract_installer_files_async(
    fs::path jar, std::vector<InstallerFile> entries) {
    if (entries.empty())
        co_return std::vector<ExtractedFile>{};
    std::string failure;
    try {
        auto job = [&jar, &entries] { return extract_installer_files(jar, entries); };
        auto extracted = co_await zr_rt::spawn_blocking(job);
        co_return extracted;
    } catch (const std::exception& error) {
        failure = error.what();
    } catch (...) {
        failure = "unknown failure";
    }
    co_return std::unexpected(Error::archive(jar, "extraction task failed: " + failure));
}

}  // namespace zr_mc::loaders::forge

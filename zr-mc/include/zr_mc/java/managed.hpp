// Blocking folder work on managed runtimes: the listing and removal, staging a newer build
// beside the installed one, the three-move swap and the recovery of an interrupted one.
#pragma once

#include <boost/asio/awaitable.hpp>

#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include "zr_mc/java/runtime.hpp"

namespace zr_mc::java::managed {

using runtime::RuntimeFile;
using runtime::RuntimeMarker;
using runtime::StagedBuild;
using runtime::SwapOutcome;

struct ManagedRuntimeInfo {
    std::string component;
    std::string platform;
    std::filesystem::path folder;
    std::filesystem::path java;
    std::string version;
    std::string manifest_sha1;
    std::optional<StagedBuild> staged;
    std::uint32_t major = 0;
    std::optional<Arch> arch;
};

std::optional<RuntimeMarker> read_marker_blocking(const std::filesystem::path& folder);
std::vector<std::filesystem::path> sorted_subfolders(const std::filesystem::path& folder);
std::vector<ManagedRuntimeInfo> list_managed_runtimes(const std::filesystem::path& root, paths::OsKind os);
std::expected<std::uint64_t, Error> remove_runtime(const std::filesystem::path& folder);

std::expected<void, Error> recover_interrupted_swap(const std::filesystem::path& folder);
std::expected<SwapOutcome, Error> swap_staged_runtime(const std::filesystem::path& folder);

// Hard-links (or copies) the installed build's unchanged files into the staged folder.
std::size_t seed_staged_runtime(const std::filesystem::path& installed, const std::filesystem::path& staged,
                                const std::map<std::string, RuntimeFile>& files);

boost::asio::awaitable<std::expected<StagedBuild, Error>> stage_runtime_update(
    runtime::GamePaths game, std::string component, std::string platform_key, runtime::RuntimeEntry entry,
    runtime::EnsureOptions options);

}  // namespace zr_mc::java::managed

// The processor phase of a modern install, shared by the install driver and its tests.
#pragma once

#include <chrono>
#include <cstdint>
#include <expected>
#include <filesystem>
#include <optional>
#include <string>
#include <vector>

#include <boost/asio/awaitable.hpp>

#include "zr_mc/loaders/forge/install.hpp"

namespace zr_mc::version::manifest {
struct VersionManifest;
}

namespace zr_mc::loaders::forge {

struct ProcessorRun {
    std::filesystem::path root;  // absolute
    std::string minecraft;
    std::string id;
    const version::manifest::VersionManifest* manifest = nullptr;
    std::optional<std::string> profile_minecraft;
    std::filesystem::path installer;
    DataEntries data;
    std::vector<const Processor*> processors;  // the client's, in profile order
    std::uint64_t base = 0;
    std::uint64_t total = 0;
    std::chrono::steady_clock::duration time_limit = processor_time_limit;
};

// Runs the processors one after another in the instance's Java, each in its own process group
// in a work folder of its own; a step whose outputs already carry their digests is skipped.
// Answers every output path, in run order.
boost::asio::awaitable<std::expected<std::vector<std::filesystem::path>, Error>> run_processors(
    const paths::GamePaths& game, const install::InstallContext& options, ProcessorRun run);

}  // namespace zr_mc::loaders::forge

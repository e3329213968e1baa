// A stand-in for the server of the launcher's own Java runtimes: a runtime made with jlink
// from the machine's JDK, served as a build with its file list and named by a runtime index.
#pragma once

#include "zr_mc/java/runtime.hpp"

#include <zr_testkit/stand_in_server.hpp>

#include <filesystem>
#include <string>
#include <utility>
#include <vector>

namespace zr_mc_test {

// The runtime image, made once per test run.
const std::filesystem::path& jlink_image();

struct Build {
    std::string manifest_text;
    zr_mc::java::runtime::RemoteFile manifest;
};

// Serves a folder as a runtime build: its files under /files/<tag>/, its manifest under
// /manifest/<tag>.json; gives the manifest's file record.
Build serve_folder(zr_testkit::StandInServer& server, const std::filesystem::path& folder, const std::string& tag,
                   const std::vector<std::pair<std::string, std::string>>& extra_links = {});

// A runtime index offering one build of `component` for Linux.
std::string index_for(const std::string& component, const zr_mc::java::runtime::RemoteFile& manifest,
                      const std::string& version);

}  // namespace zr_mc_test

// A generated game version served by a loopback stand-in: a manifest, the version file, an
// asset index with many small objects, libraries (one of them a natives jar, one an old-style
// natives map) and a client jar. Shared by the end-to-end tests and the install benchmark.
#pragma once

#include <zr_testkit/stand_in_server.hpp>

#include <atomic>
#include <cstdint>
#include <map>
#include <memory>
#include <string>
#include <vector>

namespace zr_mc_e2e {

struct FakeFile {
    std::string path;  // under the server, e.g. "/libraries/g/a/1/a-1.jar"
    std::string bytes;
};

struct FakeVersion {
    std::string id = "fake-1";
    std::vector<FakeFile> files;  // every file the version needs, objects included
    std::map<std::string, std::string> objects;  // hash -> bytes
    std::string manifest_json;
    std::uint64_t total_bytes = 0;
    std::size_t object_count = 0;
};

// `objects` asset objects of 100 to 1,999 bytes; `big_library` bytes for one library (for the
// resume and disk-full cases).
FakeVersion make_fake_version(const std::string& origin, std::size_t objects, std::size_t big_library);

// Routes every file of the version; a file listed in `cut_once` is cut after half its bytes
// on its first request, and one listed in `corrupt` is served with a changed byte.
struct Serving {
    std::vector<std::string> cut_once;
    std::vector<std::string> corrupt;
};
void serve(zr_testkit::StandInServer& server, const FakeVersion& version, Serving serving = {});

}  // namespace zr_mc_e2e

// Shared helpers of the Java tests: a runtime to run coroutines on and fake `java` scripts.
#pragma once

#include <zr_rt/runtime.hpp>
#include <zr_testkit/runtime.hpp>
#include <zr_testkit/files.hpp>

#include <filesystem>
#include <fstream>
#include <string>
#include <string_view>
#include <sys/stat.h>

namespace zr_mc_test {

using Runtime = zr_testkit::TestRuntime;

// A shell script at `path` with the given body, made executable.
inline std::filesystem::path write_script(const std::filesystem::path& path, std::string_view body) {
    zr_testkit::write_file(path, "#!/bin/sh\n" + std::string(body) + "\n");
    ::chmod(path.c_str(), 0755);
    return path;
}

// A fake `java` that prints the given properties block the way a real one does: on
// standard error, indented, after "Property settings:".
inline std::filesystem::path fake_java(const std::filesystem::path& path, std::string_view properties) {
    std::string body = "cat >&2 <<'EOF'\nProperty settings:\n";
    body += properties;
    body += "\nEOF";
    return write_script(path, body);
}

// The JDK installed on this machine (default-jdk-headless).
inline std::filesystem::path system_jdk() { return std::filesystem::canonical("/usr/lib/jvm/default-java"); }

}  // namespace zr_mc_test

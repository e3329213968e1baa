// Shared helpers of the content library's tests.
#pragma once

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <sstream>
#include <string>

#include <nlohmann/json.hpp>

#include "zr_json/strict.hpp"

namespace content_test {

// A file of this library's test data (zr-content/tests/data).
inline std::string test_data(const std::string& name) {
    std::filesystem::path root = std::getenv("ZR_SOURCE_DIR") ? std::getenv("ZR_SOURCE_DIR") : ZR_CONTENT_SOURCE_DIR;
    std::ifstream in(root / "zr-content/tests/data" / name, std::ios::binary);
    std::stringstream buffer;
    buffer << in.rdbuf();
    return buffer.str();
}

inline nlohmann::json parse(const std::string& text) { return nlohmann::json::parse(text); }

}  // namespace content_test

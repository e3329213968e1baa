#include "zr_data/relocate.hpp"

#include <nlohmann/json.hpp>

#include "zr_data/files.hpp"
#include "zr_log/log.hpp"

namespace zr_data::relocate {
namespace fs = std::filesystem;

std::optional<Pointer> read_pointer(const fs::path& pointer_path) {
    auto text = read_text(pointer_path);
    if (!text) return std::nullopt;
    Pointer pointer;
    try {
        auto document = nlohmann::json::parse(*text);
        if (document.is_array()) {
            if (document.size() != 2) throw std::runtime_error("expected an array of two elements");
            pointer.root = document.at(0).get<std::string>();
            for (const auto& item : document.at(1)) pointer.previous.emplace_back(item.get<std::string>());
        } else {
            pointer.root = document.at("root").get<std::string>();
            if (auto previous = document.find("previous"); previous != document.end())
                for (const auto& item : *previous) pointer.previous.emplace_back(item.get<std::string>());
        }
    } catch (const std::exception& failure) {
        ZR_WARN("zr_data::relocate", "ignoring an unreadable data folder pointer", {"path", pointer_path}, {"error", failure.what()});
        return std::nullopt;
    }
    if (pointer.root.empty() || !pointer.root.string().starts_with('/')) return std::nullopt;
    return pointer;
}

std::optional<fs::path> resolve_moved_root(const fs::path& pointer_path) {
    auto pointer = read_pointer(pointer_path);
    if (!pointer) return std::nullopt;
    std::error_code error;
    if (fs::is_directory(pointer->root, error)) return pointer->root;
    ZR_WARN("zr_data::relocate", "the moved data folder is missing; using the default one", {"root", pointer->root});
    return std::nullopt;
}

}  // namespace zr_data::relocate

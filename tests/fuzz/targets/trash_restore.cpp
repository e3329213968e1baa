// Putting a trash item back by a record from outside: whatever the record says, nothing lands
// outside the data folder.
#include <fstream>

#include "fuzz_support.hpp"
#include "zr_mc/gamefiles/trash.hpp"

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    namespace fs = std::filesystem;
    namespace trash = zr_mc::gamefiles::trash;
    const auto root = zr_fuzz::scratch_folder() / "restore";
    const auto data_dir = root / "data";
    const auto outside = root / "outside";
    std::error_code error;
    fs::remove_all(root, error);
    fs::create_directories(outside);
    auto entry = trash::parse_trash_entry(zr_fuzz::text_of(data, size));
    // The slot is named after the record's id when that is a plain name, so that it reads whole.
    std::string id = entry && !entry->id.empty() && entry->id.find('/') == std::string::npos && entry->id != "." &&
                             entry->id != ".." && entry->id.find('\0') == std::string::npos
                         ? entry->id
                         : "slot";
    const auto slot = data_dir / "trash" / id;
    fs::create_directories(slot / "item");
    { std::ofstream(slot / "trash.json", std::ios::binary).write(reinterpret_cast<const char*>(data), static_cast<std::streamsize>(size)); }
    if (entry && !entry->file_name.empty() && entry->file_name.find('/') == std::string::npos &&
        entry->file_name != "." && entry->file_name != ".." && entry->file_name.find('\0') == std::string::npos)
        std::ofstream(slot / "item" / entry->file_name) << "x";
    auto restored = trash::restore_trashed_item(slot, data_dir);
    if (restored) {
        auto place = restored->lexically_normal().string();
        ZR_FUZZ_CHECK(place.starts_with(data_dir.string() + "/"));
    }
    ZR_FUZZ_CHECK(fs::is_empty(outside));
    fs::remove_all(root, error);
    return 0;
}

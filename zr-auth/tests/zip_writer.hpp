// A ZIP with one stored entry, written by hand, for tests that need a client jar.
#pragma once

#include <zlib.h>

#include <cstdint>
#include <string>

namespace zr_auth_test {

inline std::string stored_zip(const std::string& name, const std::string& data) {
    auto u16 = [](std::string& out, std::uint16_t v) { out += char(v & 0xff), out += char(v >> 8); };
    auto u32 = [&](std::string& out, std::uint32_t v) { u16(out, v & 0xffff), u16(out, v >> 16); };
    const auto crc = static_cast<std::uint32_t>(::crc32(0, reinterpret_cast<const Bytef*>(data.data()), data.size()));
    std::string zip;
    u32(zip, 0x04034b50), u16(zip, 20), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0), u32(zip, crc);
    u32(zip, data.size()), u32(zip, data.size()), u16(zip, name.size()), u16(zip, 0);
    zip += name + data;
    const auto directory = zip.size();
    u32(zip, 0x02014b50), u16(zip, 20), u16(zip, 20), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0), u32(zip, crc);
    u32(zip, data.size()), u32(zip, data.size()), u16(zip, name.size()), u16(zip, 0), u16(zip, 0), u16(zip, 0), u16(zip, 0);
    u32(zip, 0), u32(zip, 0);
    zip += name;
    const auto directory_size = zip.size() - directory;
    u32(zip, 0x06054b50), u16(zip, 0), u16(zip, 0), u16(zip, 1), u16(zip, 1), u32(zip, directory_size), u32(zip, directory), u16(zip, 0);
    return zip;
}

}  // namespace zr_auth_test

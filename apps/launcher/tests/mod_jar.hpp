// A small mod jar for tests: one stored fabric.mod.json.
#pragma once

#include <zlib.h>

#include <string>
#include <string_view>

namespace zorvanta_launcher_lib::testing {

inline void put16(std::string& out, unsigned v) {
    out.push_back(static_cast<char>(v & 0xff));
    out.push_back(static_cast<char>((v >> 8) & 0xff));
}
inline void put32(std::string& out, unsigned long v) {
    put16(out, static_cast<unsigned>(v & 0xffff));
    put16(out, static_cast<unsigned>((v >> 16) & 0xffff));
}

// A jar holding one stored fabric.mod.json.
inline std::string jar_with(std::string_view description) {
    const std::string name = "fabric.mod.json";
    const auto crc = crc32(0, reinterpret_cast<const Bytef*>(description.data()), static_cast<uInt>(description.size()));
    std::string out;
    auto header = [&](bool central) {
        put32(out, central ? 0x02014b50 : 0x04034b50);
        if (central) put16(out, 20);
        put16(out, 20);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put16(out, 0);
        put32(out, crc);
        put32(out, description.size());
        put32(out, description.size());
        put16(out, static_cast<unsigned>(name.size()));
        put16(out, 0);
        if (central) {
            put16(out, 0);
            put16(out, 0);
            put16(out, 0);
            put32(out, 0);
            put32(out, 0);
        }
        out += name;
    };
    header(false);
    out += description;
    const auto central_at = out.size();
    header(true);
    const auto central_size = out.size() - central_at;
    put32(out, 0x06054b50);
    put16(out, 0);
    put16(out, 0);
    put16(out, 1);
    put16(out, 1);
    put32(out, central_size);
    put32(out, central_at);
    put16(out, 0);
    return out;
}

}  // namespace zorvanta_launcher_lib::testing

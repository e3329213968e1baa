#include "zr_mc/launch/crash/views.hpp"

#include "zr_json/json.hpp"

namespace zr_mc::launch::crash {

void write_suspects_member(zr_json::Writer& writer,
                           std::span<const zorvanta_launcher_lib::commands::modhealth::CrashSuspectView> suspects) {
    writer.key("suspects");
    writer.begin_array();
    for (const auto& suspect : suspects) {
        writer.begin_object();
        writer.key("name");
        writer.string(suspect.name);
        writer.key("reason");
        write_json(writer, suspect.reason);
        writer.key("related");
        if (suspect.related) writer.string(*suspect.related);
        else writer.null();
        writer.key("strong");
        writer.boolean(suspect.strong);
        writer.end_object();
    }
    writer.end_array();
}

}  // namespace zr_mc::launch::crash

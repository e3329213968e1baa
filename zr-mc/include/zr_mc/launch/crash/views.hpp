// The crash dialog's suspect list, written the same way by the launch event and the
// troubleshooter.
#pragma once

#include <span>

#include "zr_api/types/zorvanta_launcher_lib.commands.modhealth.hpp"

namespace zr_mc::launch::crash {

// Adds the member "suspects" to the object `writer` has open.
void write_suspects_member(zr_json::Writer& writer,
                           std::span<const zorvanta_launcher_lib::commands::modhealth::CrashSuspectView> suspects);

}  // namespace zr_mc::launch::crash

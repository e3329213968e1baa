// Which shell operation the page of which window may call.
#pragma once

#include <memory>
#include <string>
#include <vector>

#include "zr_shell/acl.hpp"

namespace zorvanta_launcher_lib::context {

// The shell's permission catalogue: the keys of its core groups and plug-ins.
std::vector<std::string> permission_catalogue();
zr_shell::PageCapabilityTable page_capability_table();
std::shared_ptr<const zr_shell::CallAuthority> call_authority();

}  // namespace zorvanta_launcher_lib::context

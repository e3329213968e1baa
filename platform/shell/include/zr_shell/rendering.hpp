// How the web views draw on this machine.
#pragma once

#include <filesystem>

namespace zr_shell {

// Whether the machine has a graphics device the web views' compositing can run on: a node
// in the kernel's DRM device folder. Without one, GL is rendered in software, and composited
// drawing costs the web process seconds of its start for nothing the page needs; the views
// then paint without it.
bool gpu_present(const std::filesystem::path& devices = "/dev/dri");

}  // namespace zr_shell

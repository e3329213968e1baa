#include <unistd.h>

#include <algorithm>
#include <limits>

#include "zr_mc/instance.hpp"

namespace zr_mc::instance {

std::uint64_t system_memory_mib() {
    long pages = ::sysconf(_SC_PHYS_PAGES);
    long page_size = ::sysconf(_SC_PAGE_SIZE);
    if (pages <= 0 || page_size <= 0) return 0;
    return (static_cast<std::uint64_t>(pages) * static_cast<std::uint64_t>(page_size)) >> 20;
}

std::pair<std::uint32_t, std::uint32_t> recommended_memory(std::uint64_t total_mib, bool has_loader) {
    std::uint64_t gib = total_mib / 1024 + (total_mib % 1024 != 0 ? 1 : 0);
    std::uint64_t target = gib >= 24 ? (has_loader ? 8192 : 4096)
                         : gib >= 16 ? (has_loader ? 6144 : 4096)
                         : gib >= 12 ? 4096
                         : gib >= 8  ? (has_loader ? 4096 : 3072)
                         : gib >= 6  ? (has_loader ? 3072 : 2048)
                                     : 2048;
    std::uint64_t cap = gib == 0 ? 0 : std::min<std::uint64_t>((gib - 1) * 1024, std::numeric_limits<std::uint32_t>::max());
    auto max = std::max<std::uint64_t>(std::min(target, cap), 1024);
    return {1024, static_cast<std::uint32_t>(max)};
}

}  // namespace zr_mc::instance

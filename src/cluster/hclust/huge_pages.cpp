#include "cluster/hclust/huge_pages.h"

#include <cstdint>

#if defined(__linux__)
#  include <sys/mman.h>
#endif

namespace quorvex::cluster {

// Only whole huge pages inside the array are marked; the system backs the
// rest as it would anyway.
void prefer_huge_pages(void *data, std::size_t bytes) noexcept {
#if defined(__linux__) && defined(MADV_HUGEPAGE)
    constexpr std::uintptr_t kHuge = kHugePage;  // as an address mask
    const auto begin = reinterpret_cast<std::uintptr_t>(data);
    const std::uintptr_t first = (begin + kHuge - 1) & ~(kHuge - 1);
    const std::uintptr_t last = (begin + bytes) & ~(kHuge - 1);
    if (last > first) madvise(reinterpret_cast<void *>(first), last - first, MADV_HUGEPAGE);
#else
    (void)data;
    (void)bytes;
#endif
}

}  // namespace quorvex::cluster

// The heap of a tz2 process in large pages (see HeapPages.h).
#include "apps/tz2/HeapPages.h"

#include <cstdint>
#include <cstdlib>

#if defined(__linux__) && defined(__GLIBC__)
#include <malloc.h>
#include <sys/mman.h>
#include <unistd.h>
#endif

namespace tz2cli {

void UseLargeHeapPages() {
#if defined(__linux__) && defined(__GLIBC__) && defined(MADV_HUGEPAGE)
  constexpr std::size_t kMiB = std::size_t{1} << 20;
  constexpr std::size_t kHugePage = 2 * kMiB;
  constexpr std::size_t kHeapStep = 64 * kMiB;
  // Blocks up to 32 MiB come from the heap rather than from mappings of their own, memory
  // freed is kept, and the heap grows by 64 MiB of address space at a time (a page is only
  // backed by memory once it is touched).
  mallopt(M_MMAP_THRESHOLD, static_cast<int>(32 * kMiB));
  mallopt(M_TRIM_THRESHOLD, static_cast<int>(1024 * kMiB));
  mallopt(M_TOP_PAD, static_cast<int>(kHeapStep));
  void* probe = std::malloc(kMiB);
  if (probe == nullptr) return;
  const auto from = reinterpret_cast<std::uintptr_t>(probe);
  std::free(probe);
  const auto end = reinterpret_cast<std::uintptr_t>(sbrk(0));
  // The probe lies in the heap that sbrk grows only when the C library's allocator is the one
  // in use; otherwise the range is not the heap and is left alone.
  if (end == static_cast<std::uintptr_t>(-1) || from >= end || end - from > 2 * kHeapStep) return;
  const std::uintptr_t first = (from + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = end & ~(kHugePage - 1);
  if (first < last) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
#endif
}

}  // namespace tz2cli

// The heap of a tz2 process in large pages.
#pragma once

namespace tz2cli {

// Lets the heap grow in large steps of address space, keeps freed memory for reuse, and asks
// the system to back that address space with transparent huge pages where it offers them on
// request. An export touches tens of megabytes once each; in 2 MiB pages that is a few dozen
// page faults instead of thousands. Does nothing where the system or the allocator cannot
// (another allocator in place, as under the sanitizers, or huge pages switched off).
// The export calls it once the scene is loaded: a model file is read in a child process that
// keeps the allocator's usual settings, under which the checks of the C library's allocator
// end a reading library's double free in that child as a crash.
void UseLargeHeapPages();

}  // namespace tz2cli

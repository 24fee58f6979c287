#pragma once
// Getting memory the server has freed back to the system. glibc's allocator keeps what is freed
// for reuse: after a burst (large bodies, a listener backlog) the process stays as large as it
// was at the peak, well past what the limits budget. Elsewhere these do nothing.
#include <cstddef>

namespace Whitmoor::Server::Core::FreedMemory {

// Blocks of 128 KiB and more are mapped on their own and unmapped when freed. glibc would
// otherwise raise that bound to the largest block freed so far (a 2 MiB body), after which such
// blocks stay in the heap. Process-wide; call once before serving.
void Configure();

// Hands free pages back when the allocator holds more than this many free bytes. Any thread; it
// takes every arena's lock in turn, so not an I/O thread. Returns whether it trimmed.
bool Return(std::size_t atLeast);

}  // namespace Whitmoor::Server::Core::FreedMemory

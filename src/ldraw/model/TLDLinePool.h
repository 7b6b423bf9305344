// The memory of line objects: one pool for the whole program, in classes of 8 bytes, carved
// from blocks mapped for the lines alone. A line takes exactly its size rounded to 8, without
// the allocator's own header, and the lines never share pages with the short-lived buffers of
// reading, so those go back to the system when freed. A freed line's place is taken by the next
// line of its size class; the blocks themselves stay. Any thread may take and give back.
//
// Sanitizer builds take every line from the plain allocator, so that its checks see them.
#pragma once

#include <cstddef>

namespace TLDLinePool {

void* take(std::size_t size);
void give(void* p, std::size_t size) noexcept;

// Bytes of the mapped blocks so far (what the pool holds from the system).
std::size_t mappedBytes();

}  // namespace TLDLinePool

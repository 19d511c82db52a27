// Memory of large buffers (a table's records), kept for reuse once let go.
//
// Pages fresh from the system are faulted in and zeroed one at a time as
// they are first written, which costs more than reading a table's bytes into
// them. A block let go keeps its pages and the next large buffer takes them:
// a run that reads its tables again, or reads one after another was let go,
// writes into pages already in place. Kept blocks are marked free to the
// system (MADV_FREE), which takes their pages back when it runs short; a
// block reused after that faults fresh pages as a new one does.
#pragma once

#include <cstddef>

namespace qv::engine::pagepool {

// Buffers of this size and more come from the pool.
constexpr std::size_t kLeast = std::size_t(1) << 20;

struct Block {
    char* p = nullptr;
    std::size_t size = 0;
};

// A block of at least n bytes, its bytes undefined: the least kept block
// that holds n, else a kept one grown, else a fresh one. Throws
// std::bad_alloc when the system gives none.
Block take(std::size_t n);
// `b` grown to at least n bytes, its bytes kept; `b` is used up.
Block grow(Block b, std::size_t n);
// Keeps `b` for the next take, or gives it back to the system when the pool
// holds as much as it keeps (a quarter of the machine's memory).
void give(Block b);

// The bytes of the blocks kept now.
std::size_t kept();

}  // namespace qv::engine::pagepool

// Memory of large buffers (a table's records), kept for reuse once let go.
//
// Pages fresh from the system are faulted in and zeroed one at a time as
// they are first written, which costs more than reading a table's bytes into
// them. A block let go keeps its pages and the next large buffer takes them:
// a run that reads its tables again, or reads one after another was let go,
// writes into pages already in place. Up to an eighth of the machine's
// memory is kept as it is; blocks kept beyond that, up to a quarter, are
// marked free to the system (MADV_FREE), which takes their pages back when it
// runs short (a block reused after that faults fresh pages as a new one
// does). Marking costs a walk of the block's pages and, when the pages are
// written again, a mark on each: less than fresh pages, but not nothing.
#pragma once

#include <cstddef>
#include <new>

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
// holds as much as it keeps.
void give(Block b) noexcept;

// The bytes of the blocks kept now.
std::size_t kept();

// n bytes for a container: of kLeast and more a pool block (its size kept in
// front of the bytes), less from operator new. Aligned for any scalar.
void* allocate(std::size_t n);
void deallocate(void* p, std::size_t n) noexcept;

// A standard allocator over the pool, for the containers of a run that hold
// as much as a table: used again from table to table and run to run.
template <typename T>
struct Allocator {
    static_assert(alignof(T) <= alignof(std::max_align_t));
    using value_type = T;
    Allocator() = default;
    template <typename U>
    Allocator(const Allocator<U>&) noexcept
    {
    }
    T* allocate(std::size_t n)
    {
        if (n > std::size_t(-1) / sizeof(T))
            throw std::bad_array_new_length();
        return static_cast<T*>(pagepool::allocate(n * sizeof(T)));
    }
    void deallocate(T* p, std::size_t n) noexcept { pagepool::deallocate(p, n * sizeof(T)); }
    friend bool operator==(const Allocator&, const Allocator&) { return true; }
};

// Bytes of the pool for a writer that makes large records of its own; given
// back when it goes.
class Bytes {
public:
    Bytes() = default;
    Bytes(const Bytes&) = delete;
    Bytes& operator=(const Bytes&) = delete;
    ~Bytes() { give(block_); }
    // Room for n bytes, uncleared, the former ones not kept.
    char* room(std::size_t n);
    char* data() const { return block_.p; }

private:
    Block block_;
};

}  // namespace qv::engine::pagepool

#include "engine/pagepool.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <exception>
#include <mutex>
#include <new>
#include <vector>

namespace qv::engine::pagepool {

namespace {

constexpr std::size_t kHugePage = std::size_t(2) << 20;
constexpr std::size_t kHuge = std::size_t(32) << 20;  // blocks asked to be in huge pages
constexpr std::size_t kFront = 64;                     // before a container's bytes: the block's size

std::size_t rounded(std::size_t n)
{
    return (std::max(n, kLeast) + kHugePage - 1) / kHugePage * kHugePage;
}

void adviseHuge(void* p, std::size_t size)
{
    if (size >= kHuge)
        ::madvise(p, size, MADV_HUGEPAGE);
}

std::size_t machineMemory()
{
    const long pages = ::sysconf(_SC_PHYS_PAGES), page = ::sysconf(_SC_PAGESIZE);
    return pages > 0 && page > 0 ? static_cast<std::size_t>(pages) * static_cast<std::size_t>(page)
                                 : std::size_t(1) << 30;
}

struct Pool {
    std::mutex lock;
    std::vector<Block> blocks;
    std::size_t bytes = 0;
    const std::size_t limit = machineMemory() / 4;  // kept at the most
    const std::size_t ready = machineMemory() / 8;  // kept as they are; beyond, marked free
};

Pool& pool()
{
    static Pool p;
    return p;
}

}  // namespace

Block take(std::size_t n)
{
    const std::size_t size = rounded(n);
    Block found;
    {
        Pool& pl = pool();
        const std::lock_guard<std::mutex> hold(pl.lock);
        auto best = pl.blocks.end();
        for (auto it = pl.blocks.begin(); it != pl.blocks.end(); ++it)
            if (it->size >= size && (best == pl.blocks.end() || it->size < best->size))
                best = it;
        if (best == pl.blocks.end())  // none holds n: the largest grows
            best = std::max_element(pl.blocks.begin(), pl.blocks.end(),
                                    [](const Block& a, const Block& b) { return a.size < b.size; });
        if (best != pl.blocks.end()) {
            found = *best;
            pl.blocks.erase(best);
            pl.bytes -= found.size;
        }
    }
    if (found.p) {
        try {
            return grow(found, n);
        } catch (const std::bad_alloc&) {
            give(found);
            throw;
        }
    }
    void* q = ::mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (q == MAP_FAILED)
        throw std::bad_alloc();
    adviseHuge(q, size);
    return {static_cast<char*>(q), size};
}

Block grow(Block b, std::size_t n)
{
    const std::size_t size = rounded(n);
    if (size <= b.size)
        return b;
    void* q = ::mremap(b.p, b.size, size, MREMAP_MAYMOVE);
    if (q == MAP_FAILED)
        throw std::bad_alloc();
    adviseHuge(q, size);
    return {static_cast<char*>(q), size};
}

void give(Block b) noexcept
{
    if (!b.p)
        return;
    try {
        Pool& pl = pool();
        const std::lock_guard<std::mutex> hold(pl.lock);
        if (pl.bytes + b.size <= pl.limit) {
            pl.blocks.push_back(b);
            pl.bytes += b.size;
            if (pl.bytes > pl.ready)
                ::madvise(b.p, b.size, MADV_FREE);
            return;
        }
    } catch (const std::exception&) {
        // no room to keep it: back to the system
    }
    ::munmap(b.p, b.size);
}

void* allocate(std::size_t n)
{
    if (n < kLeast)
        return ::operator new(n);
    if (n > std::size_t(-1) - kFront)
        throw std::bad_alloc();
    const Block b = take(n + kFront);
    *reinterpret_cast<std::size_t*>(b.p) = b.size;
    return b.p + kFront;
}

void deallocate(void* p, std::size_t n) noexcept
{
    if (!p)
        return;
    if (n < kLeast) {
        ::operator delete(p);
        return;
    }
    char* front = static_cast<char*>(p) - kFront;
    give({front, *reinterpret_cast<const std::size_t*>(front)});
}

char* Bytes::room(std::size_t n)
{
    if (n > block_.size) {
        give(block_);
        block_ = {};
        block_ = take(n);
    }
    return block_.p;
}

std::size_t kept()
{
    Pool& pl = pool();
    const std::lock_guard<std::mutex> hold(pl.lock);
    return pl.bytes;
}

}  // namespace qv::engine::pagepool

// The memory of large buffers, used again once let go: what a second table,
// container or writer of the same size costs in fresh pages.
#include "engine/decimal.h"
#include "engine/pagepool.h"
#include "engine/table.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <sys/resource.h>

#include <cstring>
#include <functional>
#include <vector>

namespace qv::engine {
namespace {

using test::TempDir;

long minorFaults()
{
    rusage u{};
    ::getrusage(RUSAGE_SELF, &u);
    return u.ru_minflt;
}

// Pages fresh from the system are faulted in and zeroed one at a time; a
// table read after another was let go reads into the pages that one held.
TEST(EnginePagePool, ATableReadAfterAnotherWasLetGoFaultsNoFreshPages)
{
    // some 40 MB each, more than the C library's heap keeps for reuse
    TempDir dir;
    const std::pair<const char*, std::size_t> tables[] = {{"gjj212", 400000}, {"gjj213", 410000}};
    for (const auto& [name, records] : tables) {
        Table t = Table::create(dir / name, {C("xxdm", 5), C("xxmc", 95)});
        std::memset(t.appendRecords(records, t.blankRecord()) + 1, '1', 5);
        t.save();
    }
    { Table first = Table::open(dir / "gjj212"); }
    const std::pair<const char*, const char*> reads[] = {{"the same table again", "gjj212"},
                                                         {"another table a little larger", "gjj213"}};
    for (const auto& [what, name] : reads) {
        SCOPED_TRACE(what);
        const long before = minorFaults();
        {
            Table t = Table::open(dir / name);
            EXPECT_EQ(t.record(0).text("xxdm"), "11111");
            EXPECT_EQ(t.record(t.size() - 1).text("xxdm"), "     ");
        }
        EXPECT_LT(minorFaults() - before, 8);
    }
}

// The scratch memory of a run: made again in the next run, it takes the
// pages of the last.
TEST(EnginePagePool, ScratchMemoryMadeAgainFaultsNoFreshPages)
{
    constexpr std::size_t kBytes = std::size_t(40) << 20;
    const std::pair<const char*, std::function<void()>> scratch[] = {
        {"a container's values",
         [] {
             std::vector<Decimal, pagepool::Allocator<Decimal>> v(kBytes / sizeof(Decimal));
             v.back() = Decimal(7);
             EXPECT_EQ(v.front(), Decimal());
         }},
        {"a writer's bytes",
         [] {
             pagepool::Bytes b;
             std::memset(b.room(kBytes), ' ', kBytes);
             EXPECT_EQ(b.data()[kBytes - 1], ' ');
         }},
    };
    for (const auto& [what, make] : scratch) {
        SCOPED_TRACE(what);
        make();
        const long before = minorFaults();
        make();
        EXPECT_LT(minorFaults() - before, 8);
    }
}

}  // namespace
}  // namespace qv::engine

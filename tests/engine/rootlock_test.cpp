// One program per install root: the lock a process holds on its root.
// (A forked child shares its parent's lock: the other process here is the
// child, holding a root the parent does not hold.)
#include "child.h"
#include "engine/paths.h"
#include "support/tempdir.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>

namespace qv::engine {
namespace {

using test::TempDir;

// Another process holding the root, until it is killed.
std::unique_ptr<test::Child> holder(const fs::path& root)
{
    auto c = std::make_unique<test::Child>([root](const test::Child::Pause& pause) {
        holdRoot(root);
        pause();
    });
    EXPECT_TRUE(c->paused()) << "the other process did not take " << root;
    return c;
}

void expectRefused(const fs::path& root)
{
    try {
        holdRoot(root);
        ADD_FAILURE() << "a root another process holds was taken: " << root;
    } catch (const RootBusy& e) {
        EXPECT_NE(std::string(e.what()).find("安装目录 " + root.string() + " 正由另一个"), std::string::npos) << e.what();
    }
}

TEST(RootLock, AnotherProcessIsRefusedUntilTheHolderIsGone)
{
    TempDir root;
    auto other = holder(root.path());
    expectRefused(root.path());
    expectRefused(root.path());
    other.reset();  // killed: its lock file stays, its lock is gone
    EXPECT_TRUE(fs::exists(root / ".quenvar.lock"));
    EXPECT_NO_THROW(holdRoot(root.path()));
    EXPECT_NO_THROW(holdRoot(root.path()));  // held already
}

TEST(RootLock, HoldingAnotherRootLetsTheFirstGo)
{
    TempDir first, second;
    holdRoot(first.path());
    holdRoot(second.path());
    auto other = holder(first.path());
}

TEST(RootLock, AMissingRootIsMadeAndHeld)
{
    TempDir parent;
    const fs::path root = parent / "Quenvar";
    auto other = holder(root);
    EXPECT_TRUE(fs::is_directory(root));
    expectRefused(root);
}

}  // namespace
}  // namespace qv::engine

// The benchmarks time the program's work, not the disk's: in every one of
// them saves leave their files and folders unsynced, runs and floors alike.
#include "engine/table.h"

namespace {

[[maybe_unused]] const bool kSyncsSkipped = [] {
    qv::engine::testing::skipSyncs(true);
    return true;
}();

}  // namespace

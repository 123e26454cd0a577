#include "MemoryRelease.h"

#include <gtest/gtest.h>

using namespace zentrope::platform;
using MemoryRelease::IdleWatch;
using MemoryRelease::Usage;

namespace {
constexpr std::size_t MiB = 1024 * 1024;
} // namespace

// Memory is given back once a quiet spell follows work that left much of it held: not while
// the work goes on, not again and again in the same quiet spell, and not for a little.
TEST(MemoryRelease, ReleasesOnceInEachQuietSpellAfterWork) {
    IdleWatch watch;
    const struct {
        Usage now;
        bool releases;
        const char* why;
    } looks[] = {
        {{50 * MiB, 2 * MiB}, false, "first look"},
        {{50 * MiB, 2 * MiB}, false, "quiet, little held"},
        {{400 * MiB, 30 * MiB}, false, "a burst of imports running"},
        {{60 * MiB, 300 * MiB}, false, "the burst just ended"},
        {{60 * MiB, 300 * MiB}, true, "quiet with much held"},
        {{60 * MiB, 300 * MiB}, false, "still quiet, given back already"},
        {{60 * MiB + 100 * 1024, 300 * MiB}, false, "a repaint is not work"},
        {{200 * MiB, 300 * MiB}, false, "a large image decoding"},
        {{61 * MiB, 420 * MiB}, false, "it ended"},
        {{61 * MiB, 420 * MiB}, true, "quiet again"},
    };
    for (const auto& look : looks) EXPECT_EQ(watch.look(look.now), look.releases) << look.why;
}

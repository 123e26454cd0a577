#include "ExposureWatch.h"

#include "ForeignTestWindow.h"
#include "XcbConnection.h"

#include <QColor>

#include <gtest/gtest.h>

using namespace zentrope::platform;
using namespace std::chrono_literals;

namespace {

struct Case {
    const char* what;
    bool draws;
    QMargins beyond; // how far the watched region reaches past the drawn window
    bool redrawn;
};

} // namespace

// Another client draws its window (or nothing); the watch says "redrawn" only when every pixel
// of the watched region was drawn after the watch began.
TEST(ExposureWatch, ARegionIsRedrawnOnlyOnceAllOfItWasDrawnSinceTheWatchBegan) {
    const auto connection = xcb::Connection::open();
    ASSERT_TRUE(connection);
    ForeignTestWindow window(QRect(120, 140, 300, 200), QColor(220, 30, 40), {}, QStringLiteral("Watched"),
                             QStringLiteral("Fixture"));
    ASSERT_TRUE(window.waitUntilShown());
    const QRect inside = window.clientFrame();
    const Case cases[] = {
        {"the whole region drawn", true, {}, true},
        {"a region wider than the drawing", true, QMargins(0, 0, 40, 0), false},
        {"nothing drawn since the watch began", false, {}, false},
    };
    int shade = 0;
    for (const Case& c : cases) {
        ExposureWatch watch(connection->get(), connection->root());
        ASSERT_TRUE(watch.isWatching());
        if (c.draws) window.fill(QColor(20, 200, (shade += 60) % 256));
        EXPECT_EQ(watch.waitUntilRedrawn(QRegion(inside.marginsAdded(c.beyond)), 8ms, c.redrawn ? 5000ms : 300ms),
                  c.redrawn)
            << c.what;
    }
}

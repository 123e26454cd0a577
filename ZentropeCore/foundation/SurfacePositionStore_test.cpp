/*
 * Checks the stored form of window origins, the rejection of malformed values and the way a
 * remembered origin is fitted to a set of screens. The calculations run on plain screen lists; the
 * last two tests move a real QWidget with a fake screen set and read its frame back in global
 * points. Each case has its own in-memory defaults, so nothing carries over from one to the next.
 */
#include "SurfacePositionStore.h"

#include "MemoryUserDefaults.h"
#include "QtScreens.h"
#include "ScreenCoordinates.h"

#include <QVariantList>
#include <QWidget>

#include <gtest/gtest.h>

using namespace zentrope;

namespace {

constexpr auto kPreview = PostCaptureSurface::tinyPreview;
// On the main display this size allows origins up to 1440 - 340 = 1100 across and 875 - 220 = 655
// up, the limits that recur below.
constexpr Size kWindow{340, 220};

// A 1440 × 900 display whose panels leave the visible frame (0, 0, 1440, 875).
const platform::ScreenInfo kMain{"main", Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 875), 1};
// A second display to the right of the main one.
const platform::ScreenInfo kRight{"right", Rect(1440, 0, 1920, 1080), Rect(1440, 0, 1920, 1050), 1};

Rect frameOf(const QWidget& window) { return platform::globalRectFromQt(QRectF(window.frameGeometry())); }

} // namespace

TEST(SurfacePositionStore, KeysAndStoredForm) {
    platform::MemoryUserDefaults defaults;
    // The negative y is stored as given: clamping belongs to restoring.
    SurfacePositionStore::save({12.5, -40}, PostCaptureSurface::editor, defaults);
    EXPECT_EQ(defaults.value("zentrope.surfacePosition.editor"), QVariant(QVariantList{12.5, -40.0}));
    EXPECT_FALSE(defaults.contains("zentrope.surfacePosition.tinyPreview"));
    EXPECT_EQ(SurfacePositionStore::origin(PostCaptureSurface::editor, defaults), (Point{12.5, -40}));
}

TEST(SurfacePositionStore, MalformedValuesReadAsAbsent) {
    // The values fail by count, by element kind or by not being a list. The pair with true matters
    // because QVariant would convert it to 1.
    const QVariant malformed[] = {
        QVariantList{1.0, 2.0, 3.0}, QVariantList{"a", "b"}, QVariantList{1.0}, QVariantList{1.0, true},
        QString("1,2"), QVariantMap{{"x", 1.0}, {"y", 2.0}}, 5.0,
    };
    for (const QVariant& value : malformed) {
        platform::MemoryUserDefaults defaults;
        defaults.setValue(SurfacePositionStore::key(kPreview), value);
        EXPECT_FALSE(SurfacePositionStore::origin(kPreview, defaults)) << value.toString().toStdString();
    }
    platform::MemoryUserDefaults integers;
    // Integer kinds are accepted as well as doubles.
    integers.setValue(SurfacePositionStore::key(kPreview), QVariantList{qlonglong(30), qlonglong(40)});
    EXPECT_EQ(SurfacePositionStore::origin(kPreview, integers), (Point{30, 40}));
}

TEST(SurfacePositionStore, RestoredFramesPullOntoAScreen) {
    struct Case {
        const char* name;
        Point stored;
        Size size;
        std::vector<platform::ScreenInfo> screens;
        Point expected;
    };
    // Clamping works per axis. A width of 1600 exceeds 1440, so x falls to 0 while y keeps 100; a
    // height of 1000 exceeds 875, so y falls to 0 while x keeps 300. The straddling window spans
    // 1300 to 1640 and touches both displays; the main one is listed first, so x becomes 1100.
    const Case cases[] = {
        {"far off every screen goes to the main one", {5000, 5000}, kWindow, {kMain}, {1100, 655}},
        {"partly off the left edge", {-100, 20}, kWindow, {kMain}, {0, 20}},
        {"wider than the visible frame", {300, 100}, {1600, 220}, {kMain}, {0, 100}},
        {"taller than the visible frame", {300, 100}, {340, 1000}, {kMain}, {300, 0}},
        {"on the second display stays", {2000, 300}, kWindow, {kMain, kRight}, {2000, 300}},
        {"second display detached", {2000, 300}, kWindow, {kMain}, {1100, 300}},
        {"straddling both displays stays on the first touched", {1300, 300}, kWindow, {kMain, kRight}, {1100, 300}},
    };
    for (const Case& c : cases) {
        platform::MemoryUserDefaults defaults;
        SurfacePositionStore::save(c.stored, kPreview, defaults);
        const auto frame = SurfacePositionStore::restoredFrame(kPreview, c.size, defaults, c.screens);
        ASSERT_TRUE(frame) << c.name;
        EXPECT_EQ(frame->origin, c.expected) << c.name;
        EXPECT_EQ(frame->size, c.size) << c.name;
    }

    platform::MemoryUserDefaults empty;
    EXPECT_FALSE(SurfacePositionStore::restoredFrame(kPreview, kWindow, empty, {kMain}));
    platform::MemoryUserDefaults stored;
    // A remembered origin alone is not enough: with no screens there is nothing to clamp it to.
    SurfacePositionStore::save({10, 10}, kPreview, stored);
    EXPECT_FALSE(SurfacePositionStore::restoredFrame(kPreview, kWindow, stored, {}));
}

TEST(SurfacePositionStore, RestoreMovesTheWindowAndWritesNothing) {
    platform::MemoryUserDefaults defaults;
    SurfacePositionStore::save({5000, 5000}, kPreview, defaults);
    QWidget window;
    window.resize(340, 220);
    SurfacePositionStore::restoreOrCentre(&window, kPreview, defaults, platform::FakeScreens({kMain}));
    EXPECT_EQ(frameOf(window), Rect(1100, 655, 340, 220));
    // The stored origin is still the off-screen one, so it applies again when a display that holds
    // it returns.
    EXPECT_EQ(SurfacePositionStore::origin(kPreview, defaults), (Point{5000, 5000}));
}

TEST(SurfacePositionStore, NothingUsableCentresAndRemembers) {
    // An absent value and a malformed one must both lead to centring.
    for (const QVariant& stored : {QVariant(), QVariant(QVariantList{"a", "b"})}) {
        platform::MemoryUserDefaults defaults;
        if (stored.isValid()) defaults.setValue(SurfacePositionStore::key(kPreview), stored);
        QWidget window;
        window.resize(340, 221); // an odd height centres on whole points in the 875-point frame
        SurfacePositionStore::restoreOrCentre(&window, kPreview, defaults, platform::FakeScreens({kMain}));
        // (1440 - 340) / 2 = 550 and (875 - 221) / 2 = 327.
        EXPECT_EQ(frameOf(window), Rect(550, 327, 340, 221)) << stored.toString().toStdString();
        EXPECT_EQ(SurfacePositionStore::origin(kPreview, defaults), (Point{550, 327}));
        // The editor's position is its own.
        EXPECT_FALSE(SurfacePositionStore::origin(PostCaptureSurface::editor, defaults));
    }
}

/*
 * Checks ruler snapping through the public makeRulerAnnotation: a synthetic striped bitmap is
 * opened as a session, one point is probed and the stored endpoints are compared exactly. The
 * stripe builder counts runs along y from the bottom, so the expected numbers are plain canvas
 * coordinates. The second test follows the same endpoints on to the pixel count and the label
 * position.
 */
#include "EditSession.h"

#include <QImage>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using A = EditorAnnotation;
const EditorColor rulerRed{1, 0, 0, 1};
const auto vertical = EditorRulerOrientation::vertical;
const auto horizontal = EditorRulerOrientation::horizontal;

// An image of columns (horizontal) or rows (vertical, listed from the bottom) of given colours.
QImage stripes(const std::vector<std::pair<int, QColor>>& runs, int across, bool alongX) {
    int length = 0;
    for (const auto& run : runs) length += run.first;
    QImage image(alongX ? length : across, alongX ? across : length, QImage::Format_RGBA8888_Premultiplied);
    int at = 0;
    for (const auto& [count, color] : runs) {
        for (int i = at; i < at + count; ++i) {
            for (int j = 0; j < across; ++j) {
                // Image rows count from the top, so position i from the bottom goes to row height
                // - 1 - i; in a 100-row image position 0 is row 99.
                if (alongX) image.setPixelColor(i, j, color);
                else image.setPixelColor(j, image.height() - 1 - i, color);
            }
        }
        at += count;
    }
    return image;
}

EditSession sessionOf(QImage image) {
    return EditSession(ActiveCapture(makeImageRef(std::move(image))), {}, {}, RedactionStyle::opaque);
}

TEST(EditSessionRulerTest, SnapsToTheRunUnderThePoint) {
    struct Case {
        const char* name;
        QImage image;
        EditorRulerOrientation orientation;
        Point point;
        Point start;
        Point end;
    };
    // A difference of 12 is 12 / 255 = 0.047, below the 0.05 threshold, while 13 gives 0.051 and
    // splits the run. Clamping affects sampling only: {-15, 120} reads column 0, row 99, in the
    // run from 70 to 100, yet the endpoints keep x = -15. A length of 1 returns the point as both
    // ends.
    const Case cases[] = {
        {"bar of 40", stripes({{30, Qt::white}, {40, Qt::black}, {30, Qt::white}}, 20, false), vertical, {7.6, 50},
         {7.6, 30}, {7.6, 70}},
        {"single colour", stripes({{100, Qt::gray}}, 10, true), horizontal, {42.5, 3.2}, {0, 3.2}, {100, 3.2}},
        {"difference 12 is one run", stripes({{50, QColor(100, 100, 100)}, {50, QColor(112, 100, 100)}}, 5, true),
         horizontal, {10, 2}, {0, 2}, {100, 2}},
        {"difference 13 starts a run", stripes({{50, QColor(100, 100, 100)}, {50, QColor(100, 113, 100)}}, 5, true),
         horizontal, {10, 2}, {0, 2}, {50, 2}},
        {"alpha alone counts", stripes({{50, QColor(0, 0, 0, 255)}, {50, QColor(0, 0, 0, 128)}}, 5, true),
         horizontal, {70, 2}, {50, 2}, {100, 2}},
        {"outside is clamped for sampling", stripes({{30, Qt::white}, {40, Qt::black}, {30, Qt::white}}, 20, false),
         vertical, {-15, 120}, {-15, 70}, {-15, 100}},
        {"one pixel wide", stripes({{5, Qt::white}}, 1, false), horizontal, {0.4, 2}, {0.4, 2}, {0.4, 2}},
    };
    for (const Case& c : cases) {
        const EditSession session = sessionOf(c.image);
        const A ruler = session.makeRulerAnnotation(c.orientation, c.point, rulerRed);
        const auto* stored = ruler.as<A::Ruler>();
        ASSERT_NE(stored, nullptr) << c.name;
        EXPECT_EQ(stored->start, c.start) << c.name;
        EXPECT_EQ(stored->end, c.end) << c.name;
        EXPECT_EQ(stored->orientation, c.orientation);
        EXPECT_EQ(stored->lineWidth, 3);
        // Making a ruler only computes it; adding it to the session is a separate step.
        EXPECT_EQ(session.revision(), 0);
    }
}

TEST(EditSessionRulerTest, LabelShowsTheRunLengthBesideTheLine) {
    const EditSession session = sessionOf(stripes({{30, Qt::white}, {40, Qt::black}, {30, Qt::white}}, 20, false));
    const A ruler = session.makeRulerAnnotation(vertical, {10, 50}, rulerRed, 2);
    // The point at y = 50 lies in the black run from 30 to 70, hence 40 pixels and a label centred
    // at 50.
    EXPECT_EQ(ruler.rulerPixels(), 40);
    const auto geometry = *ruler.rulerGeometry();
    EXPECT_EQ(geometry.labelRect.minX(), 26);
    EXPECT_DOUBLE_EQ(geometry.labelRect.midY(), 50);
    EXPECT_EQ(geometry.lineWidth, 2);
}

} // namespace
} // namespace zentrope

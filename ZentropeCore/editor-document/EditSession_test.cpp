/*
 * Exercises the editing session on small solid bitmaps whose individual pixels are painted as
 * markers, then checks annotations, canvas size, capture bounds and revision after each edit. The
 * revision is the main witness: an accepted edit raises it by one and a refused edit leaves it
 * alone, which also covers the methods that return nothing. Pixel probes and rectangles count from
 * the bottom left, except the rectangles given to crop. Several tests keep an image reference and
 * compare it later, to prove that history shares bitmaps and does not copy them.
 */
#include "EditSession.h"

#include <QBuffer>
#include <QImage>

#include <gtest/gtest.h>

#include <limits>

#include <array>

namespace zentrope {
namespace {

using A = EditorAnnotation;
using Bytes = std::array<int, 4>;

const EditorColor sessionRed{1, 0, 0, 1};

QImage solid(int width, int height, QColor color) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(color);
    return image;
}

// Bottom-left pixel probe, premultiplied R, G, B, A.
Bytes pixel(const QImage& image, int x, int y) {
    // Converting first fixes the byte order as R, G, B, A whatever format comes in, such as an
    // image read back from PNG. Row height - 1 - y turns a y counted from the bottom into a scan
    // line.
    const QImage bitmap = image.convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    const uchar* p = bitmap.constScanLine(bitmap.height() - 1 - y) + x * 4;
    return {p[0], p[1], p[2], p[3]};
}

// Paints a bottom-left rectangle of an image.
void paint(QImage& image, const Rect& r, QColor color) {
    // The upper edges are exclusive: {0, 70, 10, 10} in an 80-row image paints columns 0 to 9 and
    // y 70 to 79, which are image rows 9 down to 0.
    for (int y = int(r.minY()); y < int(r.maxY()); ++y)
        for (int x = int(r.minX()); x < int(r.maxX()); ++x) image.setPixelColor(x, image.height() - 1 - y, color);
}

ActiveCapture capture(QImage image) { return ActiveCapture(makeImageRef(std::move(image))); }

// The style is passed explicitly because without it the user's redaction setting would apply and
// the expected pixels could vary between machines.
EditSession blueSession(int width = 100, int height = 80) {
    return EditSession(capture(solid(width, height, Qt::blue)), {}, {}, RedactionStyle::opaque);
}

TEST(EditSessionTest, OpeningClipsRedactionsAndMarkers) {
    // The first redaction ends at -5, outside the image, and is dropped. The second has a negative
    // height, so it spans y 50 to 70; its x range of 90 to 110 is clipped at 100, which gives {90,
    // 50, 10, 20}.
    EditSession session(capture(solid(100, 80, Qt::blue)), {{-10, -10, 5, 5}, {90, 70, 20, -20}},
                        {{50, 50, 10, 10}}, RedactionStyle::pixelated);
    ASSERT_EQ(session.annotations().size(), 2u);
    EXPECT_EQ(session.annotations()[0], A(A::Redact{{90, 50, 10, 20}}));
    EXPECT_EQ(session.annotations()[1], A(A::Rectangle{{50, 50, 10, 10}, EditorColor::accent(), 5}));
    // Marks made on opening count as edits although there is no step to undo, so hasEdits and
    // canUndo disagree here on purpose.
    EXPECT_TRUE(session.hasEdits());
    EXPECT_FALSE(session.canUndo());
    EXPECT_EQ(session.revision(), 0);
    EXPECT_EQ(session.redactionStyle(), RedactionStyle::pixelated);
    EXPECT_EQ(session.captureBounds(), (Rect{0, 0, 100, 80}));
    EXPECT_EQ(session.nextStepNumber(), 1);
}

TEST(EditSessionTest, RedactionsWithoutAPlaceAreDroppedOnOpening) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    const double infinity = std::numeric_limits<double>::infinity();
    // A NaN coordinate or an infinite width leaves no usable rectangle, so those entries are
    // dropped for redactions and markers alike, and the valid one after them must still survive.
    EditSession session(capture(solid(100, 80, Qt::blue)), {{nan, 10, 20, 20}, {10, 10, infinity, 5}, {10, 10, 20, 20}},
                        {{0, nan, 5, 5}}, RedactionStyle::opaque);
    ASSERT_EQ(session.annotations().size(), 1u);
    EXPECT_EQ(session.annotations()[0], A(A::Redact{{10, 10, 20, 20}}));
    const ImageRef output = session.outputImage();
    ASSERT_TRUE(output);
    // Here the row is counted from the top: row 65 of 80 is y = 14 from the bottom, inside the
    // redaction that spans 10 to 30.
    EXPECT_EQ(output->pixelColor(15, 80 - 15), QColor(Qt::black));
}

TEST(EditSessionTest, AppendStacksBelowAndUndoRestores) {
    QImage top = solid(100, 80, Qt::green);
    EditSession session(capture(top), {}, {{10, 10, 20, 20}}, RedactionStyle::opaque);
    const ImageRef before = session.image();
    // The new canvas takes the larger width, 200, and the sum of the heights, 80 + 50 = 130.
    ASSERT_TRUE(session.append(capture(solid(200, 50, Qt::blue))).has_value());
    EXPECT_EQ(session.size(), (Size{200, 130}));
    EXPECT_EQ(pixel(*session.image(), 150, 10), (Bytes{0, 0, 255, 255}));  // new capture, bottom rows
    EXPECT_EQ(pixel(*session.image(), 10, 100), (Bytes{0, 255, 0, 255}));  // old canvas above, left
    EXPECT_EQ(pixel(*session.image(), 150, 100), (Bytes{0, 0, 0, 0}));     // right of the old canvas
    // The old canvas now sits 50 rows higher, so the marker has to move from y = 10 to y = 60 to
    // stay on the same pixels.
    EXPECT_EQ(session.annotations()[0].contentBounds(), (Rect{10, 60, 20, 20}));
    EXPECT_EQ(session.captureBounds(), (Rect{0, 0, 200, 130}));
    EXPECT_EQ(session.revision(), 1);

    ASSERT_TRUE(session.undo());
    // Comparing references, not pixels, shows that the snapshot held on to the old bitmap and that
    // undo did not rebuild it.
    EXPECT_EQ(session.image(), before); // the very same bitmap comes back
    EXPECT_EQ(session.annotations()[0].contentBounds(), (Rect{10, 10, 20, 20}));
    EXPECT_EQ(session.captureBounds(), (Rect{0, 0, 100, 80}));
}

TEST(EditSessionTest, AppendBeyondTheLimitsIsRefused) {
    struct Case {
        QSize canvas;
        QSize added;
        EditSessionError error;
    };
    // The first case breaks the side limit by one pixel. In the second both sides are allowed, but
    // 262,144 × 245 = 64,225,280 exceeds the limit of 64,000,000 pixels in total.
    const Case cases[] = {
        {{1, 262'144}, {1, 1}, EditSessionError::compositionTooLarge(1, 262'145)},
        {{262'144, 1}, {1, 244}, EditSessionError::compositionTooLarge(262'144, 245)},
    };
    for (const Case& c : cases) {
        EditSession session(capture(solid(c.canvas.width(), c.canvas.height(), Qt::blue)), {}, {},
                            RedactionStyle::opaque);
        const auto result = session.append(capture(solid(c.added.width(), c.added.height(), Qt::red)));
        ASSERT_FALSE(result.has_value());
        EXPECT_EQ(result.error(), c.error);
        // A refused append must leave no trace: no step and the old canvas size.
        EXPECT_EQ(session.revision(), 0);
        EXPECT_EQ(session.size(), (Size{double(c.canvas.width()), double(c.canvas.height())}));
    }
    EXPECT_EQ(EditSessionError::compositionTooLarge(3, 4).message(),
              QStringLiteral("That composition is too large to edit (3×4 pixels)."));
}

TEST(EditSessionTest, MovingOutsideGrowsAndMovingBackShrinksTheCanvas) {
    QImage image = solid(100, 80, Qt::blue);
    paint(image, {0, 0, 1, 1}, Qt::green); // marks the original bottom-left pixel
    EditSession session(capture(image), {}, {}, RedactionStyle::opaque);
    const EditorColor extension = session.extensionBackgroundColor();
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    ASSERT_EQ(session.revision(), 1);

    // The rectangle moves from x = 10 to x = -100, so the canvas has to span -100 to 100.
    // Everything then shifts right by 100 to put the origin back at the corner: the capture starts
    // at 100 and the rectangle at 0.
    session.moveAnnotation(0, {-110, 0});
    EXPECT_EQ(session.revision(), 2);
    EXPECT_EQ(session.size(), (Size{200, 80}));
    EXPECT_EQ(session.captureBounds(), (Rect{100, 0, 100, 80}));
    EXPECT_EQ(session.annotations()[0].contentBounds(), (Rect{0, 10, 20, 20}));
    const QColor fill = extension.toQColor();
    // The new area takes the extension colour, and the capture's marked corner pixel is found
    // again at x = 100.
    EXPECT_EQ(pixel(*session.image(), 50, 40), (Bytes{fill.red(), fill.green(), fill.blue(), 255}));
    EXPECT_EQ(pixel(*session.image(), 100, 0), (Bytes{0, 255, 0, 255}));

    // The offset applies to the grown canvas: 0 + 110 = 110 there is x = 10 of the capture, whose
    // left edge is at 100. With nothing left outside the capture, the canvas shrinks back.
    session.moveAnnotation(0, {110, 0});
    EXPECT_EQ(session.revision(), 3);
    EXPECT_EQ(session.size(), (Size{100, 80}));
    EXPECT_EQ(session.captureBounds(), (Rect{0, 0, 100, 80}));
    EXPECT_EQ(session.annotations()[0].contentBounds(), (Rect{10, 10, 20, 20}));
    // The marker pixel shows that shrinking cut the canvas at the capture's own corner and lost
    // none of its pixels.
    EXPECT_EQ(pixel(*session.image(), 0, 0), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(pixel(*session.image(), 99, 79), (Bytes{0, 0, 255, 255}));
}

TEST(EditSessionTest, GrowthAboveAndBelowKeepsBottomLeftPlacement) {
    QImage image = solid(40, 30, Qt::blue);
    paint(image, {0, 29, 1, 1}, Qt::green); // top-left pixel of the capture
    EditSession session(capture(image), {}, {}, RedactionStyle::opaque);
    // Growth at the top leaves the origin where it is, so only the height changes, from 30 to 50,
    // and the capture keeps its position.
    session.add(A::Line{{5, 5}, {10, 50}, sessionRed, 2}); // reaches 20 above the canvas
    EXPECT_EQ(session.size(), (Size{40, 50}));
    EXPECT_EQ(session.captureBounds(), (Rect{0, 0, 40, 30}));
    EXPECT_EQ(pixel(*session.image(), 0, 29), (Bytes{0, 255, 0, 255}));
    // Growth below moves the origin down by 10, so the capture and the earlier line must both rise
    // by 10: the line's ends go from y 5 and 50 to 15 and 60.
    session.add(A::Line{{5, -10}, {10, 10}, sessionRed, 2}); // and 10 below
    EXPECT_EQ(session.size(), (Size{40, 60}));
    EXPECT_EQ(session.captureBounds(), (Rect{0, 10, 40, 30}));
    EXPECT_EQ(pixel(*session.image(), 0, 39), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(session.annotations()[0], A(A::Line{{5, 15}, {10, 60}, sessionRed, 2}));
}

TEST(EditSessionTest, EditsThatChangeNothingRecordNothing) {
    EditSession session = blueSession();
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    session.add(A::Spotlight{{5, 5, 10, 10}});
    session.add(A::Text{QStringLiteral("Hello"), {0, 0}, {30, 30}, sessionRed, 28});
    session.add(A::Magnify{{20, 20}, {60, 40}, 40, 2, sessionRed, 2});
    session.add(A::Freehand{{}, sessionRed, 2}); // empty bounds: ignored
    session.add(A::Redact{{10, 10, 0, 5}}); // empty bounds: ignored
    const std::int64_t revision = session.revision();
    // Four of the six additions count; the two with empty bounds raised nothing.
    ASSERT_EQ(revision, 4);

    // A zero offset, an index past the end, a negative index and a frame equal to the current one
    // are each ignored. These methods return nothing, so the revision check at the end is what
    // proves it.
    session.moveAnnotation(0, {0, 0});
    session.moveAnnotation(9, {5, 5});
    session.moveAnnotation(-1, {5, 5});
    session.setFrameConfiguration(ShareReadyFrameConfiguration{});
    // Trimming comes before the comparison, so padded "Hello" equals the stored text, and a value
    // of white space alone is empty. Index 0 is a rectangle and has no text to update.
    EXPECT_FALSE(session.updateText(2, QStringLiteral("  Hello\n")));
    EXPECT_FALSE(session.updateText(2, QStringLiteral(" \n\t ")));
    EXPECT_FALSE(session.updateText(0, QStringLiteral("x")));
    EXPECT_FALSE(session.recolourAnnotation(1, sessionRed));
    EXPECT_FALSE(session.recolourAnnotation(0, sessionRed));
    // The magnifier already has this configuration; the next two calls are refused because index 0
    // is not a magnifier.
    EXPECT_FALSE(session.updateMagnify(3, EditorMagnifyConfiguration(40, 2)));
    EXPECT_FALSE(session.updateMagnify(0, EditorMagnifyConfiguration(80, 2)));
    EXPECT_FALSE(session.moveMagnifySource(0, {1, 1}));
    EXPECT_FALSE(session.moveMagnifyCenter(3, {0, 0}));
    EXPECT_FALSE(session.removeAnnotation(4));
    session.resizeAnnotation(2, EditorResizeHandle::label, {1, 1});
    // The list form follows the same rule as the single one: if it holds only marks with empty
    // bounds, it reports false and records no step.
    EXPECT_FALSE(session.add(std::vector<EditorAnnotation>{A::Freehand{{}, sessionRed, 2}}));
    EXPECT_EQ(session.revision(), revision);
    EXPECT_FALSE(session.canRedo());
}

TEST(EditSessionTest, EditsThatChangeSomethingRecordOneStep) {
    EditSession session = blueSession();
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    session.add(A::Text{QStringLiteral("Hello"), {20, 20}, {30, 30}, sessionRed, 28});
    session.add(A::Magnify{{20, 20}, {60, 40}, 40, 2, sessionRed, 2});
    const EditorColor blue{0, 0, 1, 1};

    struct Case {
        const char* name;
        std::function<bool(EditSession&)> edit;
        std::function<bool(const EditSession&)> applied;
    };
    // The cases share one session and build on each other, so their order matters: the magnifier
    // is addressed as index 2 before the removal of index 1 would shift it.
    const Case cases[] = {
        {"updateText", [](EditSession& s) { return s.updateText(1, QStringLiteral("  Bye \n")); },
         [](const EditSession& s) { return s.annotations()[1].as<A::Text>()->value == QStringLiteral("Bye"); }},
        {"recolour", [&](EditSession& s) { return s.recolourAnnotation(0, blue); },
         [&](const EditSession& s) { return s.annotations()[0].color() == blue; }},
        {"updateMagnify", [](EditSession& s) { return s.updateMagnify(2, EditorMagnifyConfiguration(40, 1.5)); },
         [](const EditSession& s) { return s.annotations()[2].magnifyConfiguration() == EditorMagnifyConfiguration(40, 1.5); }},
        {"moveMagnifySource", [](EditSession& s) { return s.moveMagnifySource(2, {2, 3}); },
         [](const EditSession& s) { return s.annotations()[2].as<A::Magnify>()->anchor == Point{22, 23}; }},
        {"resize",
         [](EditSession& s) {
             // Dragging the right handle to x = 40 keeps the left edge at 10, so the width becomes
             // 30. The method returns nothing; the lambda reports true and leaves the judgement to
             // the applied check.
             s.resizeAnnotation(0, EditorResizeHandle::right, {40, 0});
             return true;
         },
         [](const EditSession& s) { return s.annotations()[0].contentBounds() == Rect{10, 10, 30, 20}; }},
        {"remove", [](EditSession& s) { return s.removeAnnotation(1); },
         [](const EditSession& s) { return s.annotations().size() == 2; }},
        {"frame",
         [](EditSession& s) {
             s.setFrameConfiguration({ShareReadyFramePreset::paper});
             return true;
         },
         [](const EditSession& s) { return s.frameConfiguration().preset == ShareReadyFramePreset::paper; }},
    };
    for (const Case& c : cases) {
        // Read anew for each case, because the undo and redo of the previous case raised the
        // revision too.
        const std::int64_t revision = session.revision();
        const auto annotations = session.annotations();
        EXPECT_TRUE(c.edit(session)) << c.name;
        EXPECT_TRUE(c.applied(session)) << c.name;
        EXPECT_EQ(session.revision(), revision + 1) << c.name;
        ASSERT_TRUE(session.undo()) << c.name;
        EXPECT_EQ(session.annotations(), annotations) << c.name;
        // Redo leaves the edit applied, so the next case starts from the edited state.
        ASSERT_TRUE(session.redo()) << c.name;
        EXPECT_TRUE(c.applied(session)) << c.name;
    }
}

TEST(EditSessionTest, GrowthBeyondTheLimitsIsRefused) {
    EditSession session = blueSession();
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    const std::int64_t revision = session.revision();
    // A move to x = 300,010 would need a canvas wider than the 262,144 pixels allowed for a side.
    // Infinite and NaN offsets have no valid canvas at all and must be refused in the same way.
    session.moveAnnotation(0, {300'000, 0});
    session.moveAnnotation(0, {0, std::numeric_limits<double>::infinity()});
    session.moveAnnotation(0, {std::nan(""), 0});
    EXPECT_EQ(session.revision(), revision);
    EXPECT_EQ(session.size(), (Size{100, 80}));
    // Within each side but above 64,000,000 pixels.
    EditSession wide(capture(solid(262'000, 1, Qt::blue)), {}, {}, RedactionStyle::opaque);
    // The line would raise the canvas to 300 rows, and 262,000 × 300 = 78,600,000 pixels. The
    // refusal covers the annotation too, so the list stays empty.
    wide.add(A::Line{{0, 0}, {0, 300}, sessionRed, 1});
    EXPECT_EQ(wide.revision(), 0);
    EXPECT_TRUE(wide.annotations().empty());
}

TEST(EditSessionTest, CropUsesTopLeftRectanglesAndUndoBringsAnnotationsBack) {
    QImage image = solid(100, 80, Qt::blue);
    paint(image, {0, 70, 10, 10}, Qt::green); // the top-left corner
    EditSession session(capture(image), {{0, 0, 5, 5}}, {}, RedactionStyle::opaque);
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});

    // A rectangle outside the canvas, one without width and one with a NaN coordinate leave
    // nothing to cut out, so no step is recorded.
    EXPECT_FALSE(session.crop({200, 200, 10, 10}));
    EXPECT_FALSE(session.crop({10, 10, 0, 5}));
    EXPECT_FALSE(session.crop({std::nan(""), 0, 10, 10}));
    const std::int64_t revision = session.revision();
    // The clipped cut-out is the top left 20 × 20 pixels, which is y 60 to 80 counted from the
    // bottom. Both annotations end at y = 30 or lower, so neither is kept.
    ASSERT_TRUE(session.crop({-5, 20, 25, -25})); // standardised to (-5, -5, 25, 25), clipped
    EXPECT_EQ(session.size(), (Size{20, 20}));
    // Adding the cut-out's base of 60 maps the probes back: (0, 19) was (0, 79), in the green
    // corner, and (12, 8) was (12, 68), in the blue beside and below it.
    EXPECT_EQ(pixel(*session.image(), 0, 19), (Bytes{0, 255, 0, 255}));
    EXPECT_EQ(pixel(*session.image(), 12, 8), (Bytes{0, 0, 255, 255}));
    EXPECT_TRUE(session.annotations().empty());
    EXPECT_EQ(session.captureBounds(), (Rect{0, 0, 20, 20}));
    EXPECT_EQ(session.revision(), revision + 1);

    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.size(), (Size{100, 80}));
    // The two are the redaction from opening and the added rectangle.
    EXPECT_EQ(session.annotations().size(), 2u);
}

// What the user covered stays covered through a crop: marks move into the cut-out's frame,
// area marks are cut to it, marks wholly outside go, and the saved PNG shows the redaction.
TEST(EditSessionTest, CropKeepsAnnotationsInTheNewFrameAndTheRedactionReachesThePNG) {
    QImage image = solid(100, 80, Qt::blue);
    paint(image, {20, 40, 30, 10}, Qt::white); // the secret, covered below
    EditSession session(capture(image), {{20, 40, 30, 10}, {50, 10, 30, 20}}, {}, RedactionStyle::opaque);
    session.add(A::Arrow{{0, 0}, {30, 30}, sessionRed, 2});           // partly inside: kept whole
    session.add(A::Rectangle{{80, 70, 10, 5}, sessionRed, 2});        // wholly outside: dropped
    session.add(A::Blur{{5, 55, 20, 20}, 4});                  // partly inside: cut
    const std::int64_t revision = session.revision();

    // Top-left (10, 20, 50, 40) is the bottom-left frame (10, 20, 50, 40) of an 80-row image.
    ASSERT_TRUE(session.crop({10, 20, 50, 40}));
    EXPECT_EQ(session.revision(), revision + 1);
    EXPECT_EQ(session.size(), (Size{50, 40}));
    // The marks move by (-10, -20). The second redaction is cut to x 50 to 60 and y 20 to 30,
    // which becomes {40, 0, 10, 10}; the blur is cut to x 10 to 25 and y 55 to 60, which becomes
    // {0, 35, 15, 5}. The arrow keeps its tail at negative coordinates, and the canvas is not
    // grown again to hold it.
    const std::vector<A> expected{A::Redact{{10, 20, 30, 10}}, A::Redact{{40, 0, 10, 10}},
                                  A::Arrow{{-10, -20}, {20, 10}, sessionRed, 2}, A::Blur{{0, 35, 15, 5}, 4}};
    EXPECT_EQ(session.annotations(), expected);

    const ImageRef output = session.outputImage();
    ASSERT_TRUE(output);
    // Encoding and decoding a real PNG shows that the redaction is part of the saved pixels and
    // not only an entry in the annotation list.
    QByteArray png;
    QBuffer buffer(&png);
    ASSERT_TRUE(output->save(&buffer, "PNG"));
    const QImage saved = QImage::fromData(png, "PNG");
    ASSERT_EQ(saved.size(), QSize(50, 40));
    // The first three points are two opposite corners and a middle pixel of the first redaction,
    // which covers x 10 to 39 and y 20 to 29; the last lies in the cut second one.
    for (const auto& [x, y] : {std::pair{10, 20}, {25, 25}, {39, 29}, {45, 5}})
        EXPECT_EQ(pixel(saved, x, y), (Bytes{0, 0, 0, 255})) << x << "," << y;
    // A pixel outside the marks stays blue, so the black above comes from the redactions and not
    // from a wholly black fallback.
    EXPECT_EQ(pixel(saved, 45, 35), (Bytes{0, 0, 255, 255}));

    // One undo step brings back the image and every annotation as they were.
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.size(), (Size{100, 80}));
    // Two redactions from opening plus three added marks, including the rectangle that the crop
    // had dropped.
    EXPECT_EQ(session.annotations().size(), 5u);
    EXPECT_EQ(session.annotations()[1], A(A::Redact{{50, 10, 30, 20}}));
}

TEST(EditSessionTest, DuplicatesAndPastesStayOnTheCanvas) {
    EditSession session = blueSession();
    session.add(A::Rectangle{{80, 30, 20, 20}, sessionRed, 2}); // touches the right edge only
    // The copy should go 12 right and 12 down. The original already ends at x = 100, so the
    // horizontal part is limited to 0, while y goes from 30 to 18.
    ASSERT_TRUE(session.duplicateAnnotation(0));
    EXPECT_EQ(session.annotations()[1].contentBounds(), (Rect{80, 18, 20, 20}));
    EXPECT_FALSE(session.duplicateAnnotation(5));

    EditorAnnotationClipboard clipboard;
    // An empty clipboard has nothing to place, so the paste is refused.
    EXPECT_FALSE(session.paste(clipboard, {50, 50}));
    clipboard.store(A::Rectangle{{0, 0, 10, 10}, sessionRed, 2});
    ASSERT_TRUE(session.paste(clipboard, {50, 50}));
    EXPECT_EQ(session.annotations()[2].contentBounds(), (Rect{45, 45, 10, 10}));
    // Centring on this point would put the copy far outside; it is limited to x = 0 and y = 80 -
    // 10 = 70, so pasting does not grow the canvas.
    ASSERT_TRUE(session.paste(clipboard, {-100, 500}));
    EXPECT_EQ(session.annotations()[3].contentBounds(), (Rect{0, 70, 10, 10}));
    EXPECT_EQ(session.size(), (Size{100, 80}));

    // Larger than the canvas: aligned with the left and bottom edges.
    EXPECT_EQ(session.placedCopy(A::Spotlight{{30, 30, 300, 300}}, {5, 5}).contentBounds(), (Rect{0, 0, 300, 300}));
    // Offsets snap to a grid of 1/1024 pixel.
    EXPECT_EQ(session.placedCopy(A::Spotlight{{0, 0, 10, 10}}, {100, 0}).contentBounds().minX(), 90);
    // The largest offset that fits is 100 - 10.3 = 89.7. Rounding it down to the grid gives
    // 89.69921875, so the right edge ends at 99.99921875, just inside the canvas; rounding up
    // would cross the edge and make the canvas grow.
    EXPECT_EQ(session.placedCopy(A::Spotlight{{0.3, 0, 10, 10}}, {100, 0}).contentBounds().maxX(),
              0.3 + 10 + std::floor((100 - 10.3) * 1024) / 1024);
}

TEST(EditSessionTest, CopiedStepsTakeTheNextNumber) {
    EditSession session = blueSession();
    for (int n = 1; n <= 4; ++n) session.add(A::Step{n, {10.0 * n, 20}, 20, sessionRed});
    // The copied step has number 2, but its copy takes one more than the largest number in use, 4
    // + 1 = 5.
    ASSERT_TRUE(session.duplicateAnnotation(1));
    EXPECT_EQ(session.annotations().back().as<A::Step>()->number, 5);
    EditorAnnotationClipboard clipboard;
    // The clipboard holds step 2 with its old number; the new one is chosen when pasting, and by
    // then 5 is taken.
    clipboard.store(session.annotations()[1]);
    ASSERT_TRUE(session.paste(clipboard, {50, 50}));
    EXPECT_EQ(session.annotations().back().as<A::Step>()->number, 6);
}

TEST(EditSessionTest, HitTestPrefersMarksUnderASpotlight) {
    EditSession session = blueSession();
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    session.add(A::Spotlight{{0, 0, 60, 60}});
    session.add(A::Step{1, {80, 70}, 10, sessionRed});
    // The point is inside the rectangle and inside the spotlight above it; the rectangle wins
    // although it is lower in the order. At (50, 50) only the spotlight is left to hit.
    EXPECT_EQ(session.annotationIndex({20, 20}), 0);
    EXPECT_EQ(session.annotationIndex({50, 50}), 1);
    EXPECT_EQ(session.annotationIndex({80, 70}), 2);
    EXPECT_EQ(session.annotationIndex({99, 5}), std::nullopt);
}

TEST(EditSessionTest, UndoRedoAndRevisions) {
    EditSession session = blueSession();
    const ImageRef canvas = session.image();
    // With both stacks empty, the calls report false and must not raise the revision, which the
    // later count of 2 relies on.
    EXPECT_FALSE(session.undo());
    EXPECT_FALSE(session.redo());
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    session.add(A::Rectangle{{30, 30, 20, 20}, sessionRed, 2});
    ASSERT_EQ(session.revision(), 2);
    // Edits inside the canvas share the bitmap instead of copying it.
    EXPECT_EQ(session.image(), canvas);
    ASSERT_TRUE(session.undo());
    ASSERT_TRUE(session.redo());
    ASSERT_TRUE(session.undo());
    // Undo and redo raise the revision as well: two additions and three history steps make 5. It
    // counts changes, so it does not return to an earlier value when an earlier state comes back.
    EXPECT_EQ(session.revision(), 5);
    EXPECT_EQ(session.annotations().size(), 1u);
    EXPECT_TRUE(session.canRedo());
    // A new edit after an undo starts another branch, so the step that was waiting to be redone is
    // discarded.
    session.add(A::Rectangle{{40, 40, 5, 5}, sessionRed, 2});
    EXPECT_FALSE(session.canRedo());
    EXPECT_EQ(session.revision(), 6);
    // A frame change is undone with the rest of the state.
    session.setFrameConfiguration({ShareReadyFramePreset::slate});
    ASSERT_TRUE(session.undo());
    EXPECT_EQ(session.frameConfiguration(), ShareReadyFrameConfiguration{});
    // The canvas reference survives every undo and redo above, because none of these edits changed
    // the canvas size.
    EXPECT_EQ(session.image(), canvas);
}

TEST(EditSessionTest, PreviewsDoNotChangeTheSession) {
    EditSession session = blueSession();
    session.add(A::Rectangle{{10, 10, 20, 20}, sessionRed, 2});
    // The line starts at x = -20, so the preview spans -20 to 100. Its bounds stay in the
    // session's coordinates, which tells the caller where to place the wider image over the
    // unchanged canvas.
    const auto preview = session.previewImage(std::nullopt, A::Line{{-20, 10}, {10, 10}, sessionRed, 2});
    ASSERT_TRUE(preview.has_value());
    EXPECT_EQ(preview->bounds, (Rect{-20, 0, 120, 80}));
    EXPECT_EQ(preview->image->size(), QSize(120, 80));
    EXPECT_EQ(session.revision(), 1);
    EXPECT_EQ(session.size(), (Size{100, 80}));
    // An index without an annotation gives no preview; a valid one puts the given annotation in
    // place of that element.
    EXPECT_FALSE(session.previewImage(3, A::Redact{{0, 0, 5, 5}}).has_value());
    EXPECT_TRUE(session.previewImage(0, A::Redact{{0, 0, 5, 5}}).has_value());
}

TEST(EditSessionTest, FailedRenderingKeepsRedactionsCovered) {
    // A canvas beyond the size limits cannot be rendered; the fallback still covers redactions.
    QImage wide = solid(262'145, 1, Qt::white);
    // Opening does not apply the size limits, which lets the test reach the failure path with a
    // canvas one pixel too wide.
    EditSession session(capture(wide), {{0, 0, 10, 1}}, {}, RedactionStyle::pixelated);
    EXPECT_EQ(session.unframedOutputImage(), nullptr);
    EXPECT_EQ(session.outputImage(), nullptr);
    // Index 0 is the redaction itself, so this asks for an image without it. The fallback covers
    // it all the same, and in opaque black although the session's style is pixelated.
    const ImageRef rendered = session.renderedImage(0);
    ASSERT_NE(rendered, nullptr);
    EXPECT_EQ(pixel(*rendered, 5, 0), (Bytes{0, 0, 0, 255}));
    // The redaction covers columns 0 to 9, so column 10 is the first one that must still show the
    // canvas.
    EXPECT_EQ(pixel(*rendered, 10, 0), (Bytes{255, 255, 255, 255}));
}

TEST(EditSessionTest, RenderedOutputsUseTheCanvas) {
    EditSession session = blueSession(30, 20);
    session.add(A::Redact{{0, 0, 5, 5}});
    const ImageRef unframed = session.unframedOutputImage();
    ASSERT_NE(unframed, nullptr);
    EXPECT_EQ(unframed->size(), QSize(30, 20));
    // The session uses the opaque style, so a redacted pixel is plain black, whatever lies beneath
    // it.
    EXPECT_EQ(pixel(*unframed, 2, 2), (Bytes{0, 0, 0, 255}));
    EXPECT_EQ(session.renderedImage()->size(), QSize(30, 20));
}

} // namespace
} // namespace zentrope

/*
 * Tests that drive a real canvas view with synthetic mouse and key events, then check the edit
 * session, the view's state and the painted pixels. The fixture's open() builds a session and a
 * view on it, and at() turns image pixels, counted from the bottom left, into widget positions
 * counted from the top left. Press, move and release go through it, so a test states its gestures
 * in image pixels whatever the zoom. The view reports edits through callbacks, and the fixture
 * counts onChanged in `changes`. open() has to run before any gesture helper, because they use
 * both the session and the view.
 */
#include "EditorCanvasView.h"

#include "ActiveCapture.h"
#include "EditorCropSelection.h"
#include "EditorInlineTextField.h"
#include "EditorLinkBubble.h"
#include "MacKeys.h"
#include "SelectableTextView.h"
#include "ZentropeLocalisation.h"

#include <QKeyEvent>
#include <QMouseEvent>
#include <QScrollArea>
#include <QScrollBar>
#include <QTextEdit>
#include <QTest>

#include <gtest/gtest.h>

#include <memory>

namespace zentrope {
namespace {

namespace MacKeys = platform::MacKeys;

// The default colour is opaque white, so paint, erased areas and backdrop stand out against it.
QImage solid(int width, int height, QColor colour = Qt::white) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(colour);
    return image;
}

// A picture with detail everywhere, so blur, redaction and erase show their real effect.
QImage pattern(int width, int height) {
    // Starts from white and overwrites the blocks, 7 wide and 5 high, whose column plus row
    // divides by 3. Block (0, 0) is coloured, (1, 0) and (2, 0) stay white, and (3, 0) is coloured
    // again, which gives diagonal bands. The colour also varies with x and y inside a block.
    QImage image = solid(width, height);
    for (int y = 0; y < height; ++y)
        for (int x = 0; x < width; ++x)
            if (((x / 7) + (y / 5)) % 3 == 0) image.setPixelColor(x, y, QColor(20 + x % 200, 40, 90 + y % 150));
    return image;
}

// The two empty lists leave the session with no rectangles from outside, so a test's annotations
// are only those it makes or adds itself.
std::unique_ptr<EditSession> makeSession(QImage image) {
    return std::make_unique<EditSession>(ActiveCapture(makeImageRef(std::move(image))), std::vector<Rect>{},
                                         std::vector<Rect>{}, RedactionStyle::pixelated);
}

class EditorCanvasViewTest : public ::testing::Test {
protected:
    // Without a viewSize the widget is exactly the image times the zoom; a larger viewSize leaves
    // backdrop around the picture. A test may call this again for a fresh session and view, but
    // `changes` carries on counting across calls.
    void open(QImage image, double zoom = 1, QSize viewSize = {}) {
        session = makeSession(std::move(image));
        canvas = std::make_unique<EditorCanvasView>();
        const Size size = session->size();
        canvas->resize(viewSize.isValid() ? viewSize : QSize(int(size.width * zoom), int(size.height * zoom)));
        canvas->setZoom(zoom);
        canvas->setSession(session.get());
        // Installed after setSession, so that attaching the session can't count as a change.
        canvas->onChanged = [this] { ++changes; };
        canvas->show();
    }

    // The widget position of an image pixel.
    QPointF at(Point p) const {
        // imageRect is in view points with y going up, while Qt's y goes down, hence the
        // subtraction from the height. With the image filling a 600 by 400 view at zoom 2, pixel
        // (20, 40) lands at x 40 and y 400 - 80 = 320.
        const Rect r = canvas->imageRect(*session);
        return QPointF(r.minX() + p.x * canvas->zoom(), canvas->height() - (r.minY() + p.y * canvas->zoom()));
    }

    // `buttons` is the state after the event, as Qt defines it: the left button during press and
    // drag, none on release. Sent straight to the view, the event is handled before this returns,
    // so a test can check the result on its next line.
    void mouse(QEvent::Type type, QPointF position, Qt::MouseButtons buttons) {
        QMouseEvent event(type, position, canvas->mapToGlobal(position), Qt::LeftButton, buttons, Qt::NoModifier);
        QApplication::sendEvent(canvas.get(), &event);
    }
    void press(Point p) { mouse(QEvent::MouseButtonPress, at(p), Qt::LeftButton); }
    void moveTo(Point p) { mouse(QEvent::MouseMove, at(p), Qt::LeftButton); }
    void release(Point p) { mouse(QEvent::MouseButtonRelease, at(p), Qt::NoButton); }
    void drag(Point from, Point to) {
        press(from);
        moveTo(to);
        release(to);
    }
    void click(Point p) {
        press(p);
        release(p);
    }

    // A key by macOS key code, as X11 delivers it.
    bool key(QEvent::Type type, std::uint32_t macKey, Qt::KeyboardModifiers modifiers = {}, bool repeat = false) {
        // The Qt key is left unknown and only the native scan code is filled in, so the view has
        // to recognise the key by its physical position and not by the layout's letter.
        QKeyEvent event(type, Qt::Key_unknown, modifiers, *MacKeys::xKeycode(macKey), 0, 0, QString(), repeat);
        QApplication::sendEvent(canvas.get(), &event);
        return event.isAccepted();
    }

    // Declared before the canvas, which is given a raw pointer to it: members are destroyed in
    // reverse order, so the view goes first and never outlives its session.
    std::unique_ptr<EditSession> session;
    std::unique_ptr<EditorCanvasView> canvas;
    int changes = 0;
};

TEST_F(EditorCanvasViewTest, ShapeToolsCommitOnlyRealDragsAndHandOverToTheSelection) {
    open(solid(200, 100));
    canvas->setTool(EditorTool::rectangle);
    // Press and release at one point: no travel, so neither an annotation nor a change report.
    click({50, 50});
    EXPECT_TRUE(session->annotations().empty());
    EXPECT_EQ(changes, 0);

    // One pixel of travel is enough for a rectangle, even with no height. The commit also switches
    // to the select tool with the new mark selected, so the next drag would move it instead of
    // drawing another.
    drag({50, 50}, {51, 50});
    ASSERT_EQ(session->annotations().size(), 1u);
    EXPECT_EQ(changes, 1);
    EXPECT_EQ(canvas->tool(), EditorTool::select);
    EXPECT_EQ(canvas->selectedIndex(), 0);

    // Blur asks for more than the rectangle does: a drag of 1 by 1 pixel is dropped and the count
    // stays at 1.
    canvas->setTool(EditorTool::blur);
    drag({10, 10}, {11, 11});
    EXPECT_EQ(session->annotations().size(), 1u);
    // A vertical line has a width of 0 but a length of 30, so a zero side alone must not reject
    // it.
    canvas->setTool(EditorTool::line);
    drag({10, 10}, {10, 40});
    EXPECT_EQ(session->annotations().size(), 2u);
}

TEST_F(EditorCanvasViewTest, StepsTakeTheirDiameterFromTheImageAndKeepNumbering) {
    // The same click has to give a larger step on a larger picture. The zoom stays at 0.25
    // throughout, so the differences come from the image size alone.
    const struct {
        int width, height;
        double diameter;
    } cases[] = {{400, 300, 28}, {2200, 2200, 96}, {1000, 800, 36}};
    for (const auto& c : cases) {
        open(solid(c.width, c.height), 0.25);
        canvas->setTool(EditorTool::stepNumber);
        click({100, 100});
        ASSERT_EQ(session->annotations().size(), 1u);
        EXPECT_DOUBLE_EQ(session->annotations()[0].as<EditorAnnotation::Step>()->diameter, c.diameter) << c.width;
        // Unlike the shape tools, the step tool stays active after placing a mark, so a row of
        // steps needs one click each, yet the new step is selected all the same.
        EXPECT_EQ(canvas->tool(), EditorTool::stepNumber);
        EXPECT_EQ(canvas->selectedIndex(), 0);
    }
    open(solid(400, 300));
    canvas->setTool(EditorTool::stepNumber);
    // Three steps, then the middle one is removed. Two remain, and the next click must still give
    // 4: a number taken from the count would be 3 and repeat the one on the last step.
    for (double x : {60, 160, 260}) click({x, 150});
    ASSERT_TRUE(session->removeAnnotation(1));
    click({300, 50});
    EXPECT_EQ(session->annotations().back().as<EditorAnnotation::Step>()->number, 4);
}

TEST_F(EditorCanvasViewTest, SelectionMovesByTheWholeTravelAndHandlesWinOverMarksOnTop) {
    open(solid(300, 200), 2);
    session->add(EditorAnnotation::Rectangle{Rect(20, 20, 60, 40), EditorColor::accent(), 5});
    canvas->setTool(EditorTool::select);
    // 3 view points at zoom 2: 1.5 pixels, under the threshold: no preview, but the whole move.
    press({20, 40});
    // The offset is added after at(), so it is 3 view points and not 3 image pixels.
    mouse(QEvent::MouseMove, at({20, 40}) + QPointF(3, 0), Qt::LeftButton);
    EXPECT_FALSE(canvas->draft());
    mouse(QEvent::MouseButtonRelease, at({20, 40}) + QPointF(3, 0), Qt::NoButton);
    EXPECT_EQ(session->annotations()[0].as<EditorAnnotation::Rectangle>()->rect, Rect(21.5, 20, 60, 40));

    // Another mark on top of the selected rectangle's top-right handle.
    session->add(EditorAnnotation::Rectangle{Rect(70, 50, 30, 30), EditorColor::black(), 5});
    canvas->refreshSelection();
    ASSERT_EQ(canvas->selectedIndex(), 0);
    // After the move the first rectangle's top-right corner is at 21.5 + 60 = 81.5 and 20 + 40 =
    // 60, which lies inside the second rectangle. The selected mark's handle must take the press,
    // so a travel of 20 by 20 grows 60 by 40 to 80 by 60 and leaves the upper mark alone.
    drag({81.5, 60}, {101.5, 80});
    EXPECT_EQ(session->annotations()[0].as<EditorAnnotation::Rectangle>()->rect.standardized(),
              Rect(21.5, 20, 80, 60));
    EXPECT_EQ(session->annotations()[1].as<EditorAnnotation::Rectangle>()->rect, Rect(70, 50, 30, 30));
}

TEST_F(EditorCanvasViewTest, TextIsTypedInPlaceAndEscLeavesNoStep) {
    open(solid(400, 300), 2);
    canvas->setTool(EditorTool::text);
    // The first click only fixes the point the text refers to; the second opens the field where
    // the text goes and uses up the pending anchor.
    click({50, 50});
    EXPECT_EQ(canvas->pendingTextAnchor(), Point(50, 50));
    click({200, 150});
    EditorInlineTextField* field = canvas->textEditor();
    ASSERT_TRUE(field);
    // The field is drawn in view points: the text size of 28 image pixels times zoom 2. The
    // annotation itself keeps 28, as checked below.
    EXPECT_DOUBLE_EQ(field->font().pixelSize(), 56);
    EXPECT_FALSE(canvas->pendingTextAnchor());
    // The spaces at both ends must be trimmed on commit.
    QTest::keyClicks(field, "  Hello ");
    QTest::keyClick(field, Qt::Key_Return);
    ASSERT_EQ(session->annotations().size(), 1u);
    const auto* text = session->annotations()[0].as<EditorAnnotation::Text>();
    EXPECT_EQ(text->value, "Hello");
    EXPECT_EQ(text->anchor, Point(50, 50));
    EXPECT_EQ(text->fontSize, 28);
    EXPECT_EQ(canvas->tool(), EditorTool::select);
    EXPECT_EQ(canvas->selectedIndex(), 0);
    EXPECT_EQ(changes, 1);

    // The same two clicks again, this time ended with Esc. The typed text must vanish without an
    // annotation, an undo step or a change report.
    canvas->setTool(EditorTool::text);
    click({30, 30});
    click({300, 200});
    ASSERT_TRUE(canvas->textEditor());
    QTest::keyClicks(canvas->textEditor(), "gone");
    QTest::keyClick(canvas->textEditor(), Qt::Key_Escape);
    EXPECT_FALSE(canvas->textEditor());
    EXPECT_EQ(session->annotations().size(), 1u);
    // One undo takes back the first text and nothing is left after it, which proves that the
    // cancelled text added no step. This undo goes straight to the session, so `changes` stays at
    // 1.
    EXPECT_TRUE(session->undo());
    EXPECT_FALSE(session->canUndo());
    EXPECT_EQ(changes, 1);
}

TEST_F(EditorCanvasViewTest, RefusedTextAndMagnifierChangeNothingAndReportNothing) {
    open(solid(400, 300));
    canvas->setTool(EditorTool::text);
    int selections = 0;
    // Installed after setTool, so the counter covers only what the refused commit does.
    canvas->onSelectionChanged = [&](const EditorColor&, const EditorMagnifyConfiguration&, bool) { ++selections; };
    // So far out that the grown canvas would pass the size limits.
    canvas->beginTextEditing(std::nullopt, "far", {50, 50}, {1e7, 1e7}, EditorColor::accent(), 28);
    canvas->commitTextEditing();
    EXPECT_TRUE(session->annotations().empty());
    // The tool stays on text because a refused commit must not hand over to the selection as a
    // successful one does.
    EXPECT_EQ(canvas->tool(), EditorTool::text);
    EXPECT_EQ(changes, 0);
    EXPECT_EQ(selections, 0);

    QStringList counted;
    // Usage is counted for a placed magnifier, not for each click: the first click picks the spot,
    // the second places the view, and the list holds a single entry.
    canvas->countUsage = [&](const QString& feature) { counted << feature; };
    canvas->setTool(EditorTool::magnify);
    canvas->setMagnifyConfiguration(EditorMagnifyConfiguration(80, 2));
    click({100, 100});
    click({200, 100});
    ASSERT_EQ(session->annotations().size(), 1u);
    EXPECT_EQ(counted, QStringList{"magnify"});
    EXPECT_EQ(canvas->tool(), EditorTool::select);
}

TEST_F(EditorCanvasViewTest, CropRectanglesWidenToWholePixelsAndReachTheSessionFromTheTop) {
    // The low edges round down to 10 and 10, the high edges 20.2 and 30.1 round up to 21 and 31,
    // so the result is 11 by 21. The next two cases are clipped to the image: one covers it whole,
    // the other ends at x = -1 and misses it.
    EXPECT_EQ(EditorCropSelection::dragRect({10.4, 10.6}, {20.2, 30.1}, {100, 100}), Rect(10, 10, 11, 21));
    EXPECT_EQ(EditorCropSelection::dragRect({-5, -5}, {20, 30}, {10, 10}), Rect(0, 0, 10, 10));
    EXPECT_FALSE(EditorCropSelection::dragRect({-5, -5}, {-1, 30}, {10, 10}));
    // 3 pixels is below the minimum of 4 however tall the drag is; exactly 4 by 4 is accepted.
    EXPECT_FALSE(EditorCropSelection::pendingRect({0, 0}, {3, 50}, {100, 100}));
    EXPECT_TRUE(EditorCropSelection::pendingRect({0, 0}, {4, 4}, {100, 100}));
    EXPECT_EQ(EditorCropSelection::sizeText(Rect(0, 0, 640, 480)), QString::fromUtf8("640 × 480 px"));
    // A selection at the top of the visible area gets its label inside, 6 points in and down.
    EXPECT_EQ(EditorCropSelection::labelRect({50, 10}, Rect(20, 50, 100, 50), Rect(0, 0, 300, 100), false),
              Rect(26, 100 - 6 - 18, 66, 18));

    open(solid(1000, 800), 0.5);
    canvas->setTool(EditorTool::crop);
    drag({0, 799}, {3, 750});
    EXPECT_FALSE(canvas->pendingCrop());
    // y = 800 is the top edge of the picture, so this selects the top-left 200 by 100 pixels.
    // pendingCrop keeps the bottom-left origin, hence 700 for its y; measured from the top it
    // would be 0.
    drag({0, 800}, {200, 700});
    ASSERT_EQ(canvas->pendingCrop(), Rect(0, 700, 200, 100));
    canvas->setFocus();
    // Return with Shift is left unhandled and must not apply the crop. The Enter key of the keypad
    // carries KeypadModifier by nature, so that modifier alone has to be accepted.
    QKeyEvent shiftReturn(QEvent::KeyPress, Qt::Key_Return, Qt::ShiftModifier, *MacKeys::xKeycode(36), 0, 0);
    EXPECT_FALSE(canvas->handleCropKey(&shiftReturn));
    QKeyEvent enter(QEvent::KeyPress, Qt::Key_Enter, Qt::KeypadModifier, *MacKeys::xKeycode(76), 0, 0);
    EXPECT_TRUE(canvas->handleCropKey(&enter));
    EXPECT_EQ(session->size(), Size(200, 100));
    EXPECT_EQ(session->image()->pixelColor(0, 0), QColor(Qt::white));
    EXPECT_EQ(changes, 1);
    EXPECT_FALSE(canvas->pendingCrop());
}

// Touching edges count as inside. Both rectangles must use the same origin, so a Qt geometry has
// to be flipped before it is passed in.
bool inside(const Rect& inner, const Rect& outer) {
    return inner.minX() >= outer.minX() && inner.maxX() <= outer.maxX() && inner.minY() >= outer.minY() &&
           inner.maxY() <= outer.maxY();
}

TEST_F(EditorCanvasViewTest, CaptionsAndTheLinkBubbleStayInThePartInViewWhenZoomedAndScrolled) {
    session = makeSession(solid(400, 300));
    QScrollArea scroll;
    scroll.resize(420, 320);
    // A view of its own instead of the fixture's, because it has to sit in a scroll area, which
    // takes ownership in setWidget. Its size is the 400 by 300 picture at zoom 4.
    auto* view = new EditorCanvasView;
    view->resize(1600, 1200);
    view->setZoom(4);
    view->setSession(session.get());
    scroll.setWidget(view);
    scroll.show();
    scroll.horizontalScrollBar()->setValue(600);
    scroll.verticalScrollBar()->setValue(500);
    // Delivers pending layout and move events, so that the visible rectangle is read after the
    // scrolling has taken effect.
    QCoreApplication::sendPostedEvents();
    const Rect visible = view->visibleViewRect();
    // Guards the premise: the part in view must be a small piece well away from the left edge, or
    // the checks below would pass for captions placed anywhere.
    ASSERT_LT(visible.width(), 500);
    ASSERT_GT(visible.minX(), 500);

    // A crop of nearly the whole picture: beside it would be far outside the part in view.
    view->setTool(EditorTool::crop);
    // Hides the fixture's at(), which reads the other canvas. The picture fills this view, so no
    // offset is needed: (2, 298) becomes (8, 1200 - 1192 = 8).
    const auto at = [&](Point p) { return QPointF(p.x * 4, 1200 - p.y * 4); };
    QTest::mousePress(view, Qt::LeftButton, {}, at({2, 298}).toPoint());
    QTest::mouseMove(view, at({398, 2}).toPoint());
    QTest::mouseRelease(view, Qt::LeftButton, {}, at({398, 2}).toPoint());
    ASSERT_TRUE(view->pendingCrop());
    const std::vector<Rect> labels = view->cropLabelRects();
    ASSERT_EQ(labels.size(), 2u);
    for (const Rect& label : labels) EXPECT_TRUE(inside(label, visible));

    // The bubble of a link that runs off the top of the part in view.
    view->setTool(EditorTool::select);
    // The link's rectangle is in image pixels. At zoom 4 it reaches from 400 to 1000 points above
    // the bottom, while a scroll of 500 puts the top of the part in view at 1200 - 500 = 700. A
    // bubble placed above the link would be out of sight.
    const FoundLink link{FoundLink::Kind::web, QUrl("https://example.com/a/long/path"), {Rect(150, 100, 100, 150)}, {}};
    view->setFoundLinks({link});
    // Hovers 30 points inside the bottom-left corner of the part in view, a spot the link covers.
    view->updateLinkHover(Point{visible.minX() + 30, visible.minY() + 30});
    ASSERT_TRUE(view->linkBubble() && view->linkBubble()->isVisible());
    const QRect bubble = view->linkBubble()->geometry();
    // geometry() has its origin at the top left, so y is turned round before it is compared with
    // the visible rectangle.
    EXPECT_TRUE(inside(Rect(bubble.x(), 1200 - bubble.y() - bubble.height(), bubble.width(), bubble.height()), visible));
    // What is copied from the bubble is the address, with nothing slipped in to let it wrap.
    QTextEdit* address = view->linkBubble()->addressView();
    address->selectAll();
    EXPECT_EQ(address->textCursor().selectedText(), "https://example.com/a/long/path");
}

TEST_F(EditorCanvasViewTest, TextAndMagnifierSayWhatTheNextClickDoes) {
    open(solid(400, 300));
    // The tool a new view starts with needs no hint.
    EXPECT_TRUE(canvas->placementCaption().isEmpty());
    canvas->setTool(EditorTool::text);
    EXPECT_EQ(canvas->placementCaption(), L("Click the spot the text points to"));
    click({50, 50});
    EXPECT_EQ(canvas->placementCaption(), L("Click where the text goes"));
    const auto label = canvas->placementCaptionRect();
    ASSERT_TRUE(label);
    EXPECT_TRUE(inside(*label, canvas->visibleViewRect()));
    click({200, 150});
    EXPECT_TRUE(canvas->placementCaption().isEmpty()) << "the field is open: typing needs no hint";
    // Closes the open field without adding a text, so that the magnifier starts with nothing
    // pending.
    canvas->cancelTextEditing();

    canvas->setTool(EditorTool::magnify);
    EXPECT_EQ(canvas->placementCaption(), L("Click the spot to magnify"));
    click({100, 100});
    EXPECT_EQ(canvas->placementCaption(), L("Click where the magnified view goes"));
    // The second click places the magnifier and ends the tool's sequence, so the caption goes too.
    click({200, 100});
    EXPECT_TRUE(canvas->placementCaption().isEmpty());
}

TEST_F(EditorCanvasViewTest, SmallHighlightsSnapToWordsAndMissesAreReported) {
    open(solid(300, 200));
    canvas->setTool(EditorTool::highlight);
    int misses = 0;
    canvas->onHighlightMissed = [&] { ++misses; };
    // No snapper is set yet, and a click has no area of its own to highlight, so it is reported as
    // a miss.
    click({10, 10});
    EXPECT_EQ(misses, 1);
    std::optional<Rect> asked;
    // Records what it was asked and answers with a rectangle unlike the drag, so the two can't be
    // confused in the checks.
    canvas->highlightSnapper = [&](const Rect& r) -> std::optional<Rect> {
        asked = r;
        return Rect(40, 40, 60, 20);
    };
    drag({10, 100}, {110, 103});
    // The snapper gets the raw drag, 100 by 3 pixels, and its answer is what gets stored. The tool
    // stays active for the next highlight.
    EXPECT_EQ(asked, Rect(10, 100, 100, 3));
    ASSERT_EQ(session->annotations().size(), 1u);
    EXPECT_EQ(session->annotations()[0].as<EditorAnnotation::Highlight>()->rect, Rect(40, 40, 60, 20));
    EXPECT_EQ(canvas->tool(), EditorTool::highlight);
    asked.reset();
    // 6 by 6 pixels is large enough to be meant as drawn: the snapper isn't asked and the
    // rectangle is kept as it is.
    drag({150, 150}, {156, 156});
    EXPECT_FALSE(asked);
    EXPECT_EQ(session->annotations().back().as<EditorAnnotation::Highlight>()->rect, Rect(150, 150, 6, 6));
}

TEST_F(EditorCanvasViewTest, HeldRulerKeyMeasuresTheRunAndModifiedKeysAreSwallowed) {
    QImage image = solid(300, 100);
    // A black band over x = 100 to 119. A horizontal measurement from x = 50 therefore runs over
    // the white pixels 0 to 99, which makes 100.
    for (int y = 0; y < 100; ++y)
        for (int x = 100; x < 120; ++x) image.setPixelColor(x, y, Qt::black);
    open(image);
    canvas->setTool(EditorTool::ruler);
    // The real cursor and the move event are put on the same point, so the measurement starts
    // there whichever of them the view reads.
    QCursor::setPos(canvas->mapToGlobal(at({50, 50}).toPoint()));
    mouse(QEvent::MouseMove, at({50, 50}), Qt::NoButton);
    key(QEvent::KeyPress, 4);
    ASSERT_TRUE(canvas->heldRulerOrientation());
    mouse(QEvent::MouseMove, at({50, 50}), Qt::NoButton);
    ASSERT_TRUE(canvas->rulerLegendMeasurement());
    EXPECT_EQ(canvas->rulerLegendMeasurement()->pixels, 100);
    EXPECT_EQ(canvas->rulerLegendMeasurement()->orientation, EditorRulerOrientation::horizontal);
    // An auto-repeat release and press of the held key are not a key up.
    key(QEvent::KeyRelease, 4, {}, true);
    key(QEvent::KeyPress, 4, {}, true);
    EXPECT_TRUE(canvas->draft());
    // Only a release that isn't an auto-repeat ends the measurement, and both draft and legend go
    // with it.
    key(QEvent::KeyRelease, 4);
    EXPECT_FALSE(canvas->draft());
    EXPECT_FALSE(canvas->rulerLegendMeasurement());

    // With Control held the key belongs to a shortcut and must not start a measurement. The
    // release follows so that no key is left down.
    key(QEvent::KeyPress, 9, Qt::ControlModifier);
    EXPECT_FALSE(canvas->heldRulerOrientation());
    key(QEvent::KeyRelease, 9, Qt::ControlModifier);

    // Alt+Delete keeps the selection; Delete removes it.
    session->add(EditorAnnotation::Rectangle{Rect(10, 10, 30, 30), EditorColor::accent(), 5});
    canvas->setTool(EditorTool::select);
    // x = 10 is the rectangle's left edge, and y = 25 is halfway up it, away from the corner
    // handles.
    click({10, 25});
    ASSERT_EQ(canvas->selectedIndex(), 0);
    key(QEvent::KeyPress, 51, Qt::AltModifier);
    EXPECT_EQ(session->annotations().size(), 1u);
    key(QEvent::KeyPress, 51);
    EXPECT_TRUE(session->annotations().empty());
}

TEST_F(EditorCanvasViewTest, ClipboardCommandsRouteByTextAndSelection) {
    open(solid(300, 200));
    EditorAnnotationClipboard clipboard;
    // The view is given the address of a local clipboard, which stays empty until the cut below;
    // that is why paste isn't handled at first.
    canvas->annotationClipboard = &clipboard;
    EXPECT_EQ(canvas->copyTarget(false), EditorCopyTarget::image);
    EXPECT_FALSE(canvas->handles(EditorClipboardCommand::paste, false));
    session->add(EditorAnnotation::Rectangle{Rect(10, 10, 30, 30), EditorColor::accent(), 5});
    canvas->refreshSelection();
    // Selecting the mark changes what copy takes: the whole image without a selection, the
    // annotation with one. Passing true puts the text field ahead of both.
    click({10, 25});
    EXPECT_EQ(canvas->copyTarget(false), EditorCopyTarget::annotation);
    EXPECT_EQ(canvas->copyTarget(true), EditorCopyTarget::fieldEditor);
    // Cut must fill the clipboard before it removes the mark, or the paste that follows would have
    // nothing to bring back.
    canvas->perform(EditorClipboardCommand::cut, false);
    EXPECT_TRUE(session->annotations().empty());
    EXPECT_FALSE(clipboard.isEmpty());
    canvas->perform(EditorClipboardCommand::paste, false);
    EXPECT_EQ(session->annotations().size(), 1u);
    EXPECT_EQ(canvas->selectedIndex(), 0);
    canvas->perform(EditorClipboardCommand::duplicate, false);
    EXPECT_EQ(session->annotations().size(), 2u);
}

// The painted pixels with the kept rendering and partial repaints equal the plain drawing.
TEST_F(EditorCanvasViewTest, CachedPaintingMatchesTheUncachedDrawing) {
    // With `existing` set, that mark is added first and the drag works on it; without it, the tool
    // draws something new from `from` to `to`.
    struct Gesture {
        const char* name;
        EditorTool tool;
        std::optional<EditorAnnotation> existing;
        Point from, to;
    };
    const EditorColor red = EditorColor::accent();
    // Each start point lies on what it should grab: (40, 55) is on the rectangle's left edge, (90,
    // 70) is the top-right corner of the ellipse's frame. "past the edge" ends at x = 190 and y =
    // 110, outside the 160 by 100 picture.
    const Gesture gestures[] = {
        {"move", EditorTool::select, EditorAnnotation::Rectangle{Rect(40, 40, 50, 30), red, 5}, {40, 55}, {70, 75}},
        {"resize", EditorTool::select, EditorAnnotation::Ellipse{Rect(40, 40, 50, 30), red, 5}, {90, 70}, {120, 90}},
        {"freehand", EditorTool::freehand, std::nullopt, {30, 30}, {90, 60}},
        {"blur", EditorTool::blur, std::nullopt, {30, 30}, {90, 80}},
        {"redaction", EditorTool::redact, std::nullopt, {60, 20}, {120, 70}},
        {"spotlight", EditorTool::spotlight, std::nullopt, {30, 30}, {90, 80}},
        {"past the edge", EditorTool::rectangle, std::nullopt, {100, 50}, {190, 110}},
        {"text bubble", EditorTool::select,
         EditorAnnotation::Text{"Hi", {20, 20}, {60, 60}, red, 14}, {70, 65}, {90, 75}},
        {"magnifier", EditorTool::select,
         EditorAnnotation::Magnify{{30, 30}, {110, 60}, 40, 2, red, 4}, {110, 60}, {120, 70}},
        {"crop", EditorTool::crop, std::nullopt, {20, 20}, {100, 90}},
    };
    for (double zoom : {1.0, 2.0}) {
        for (const Gesture& gesture : gestures) {
            // The view has 40 spare points in each direction, times the zoom, so backdrop is
            // painted too. A new view for each gesture keeps leftovers of the last one out of the
            // comparison.
            open(pattern(160, 100), zoom, QSize(int(200 * zoom), int(140 * zoom)));
            // A half-transparent mark shows if a repaint draws it twice or leaves it out, which an
            // opaque one could hide.
            session->add(EditorAnnotation::Highlight{Rect(10, 10, 40, 20), EditorColor{0, 1, 0, 0.5}});
            if (gesture.existing) {
                session->add(*gesture.existing);
                canvas->refreshSelection();
                click(gesture.from);
            }
            canvas->setTool(gesture.tool);
            if (gesture.existing) click(gesture.from);
            press(gesture.from);
            // Stops halfway, so the second move has to clear the draft painted for the first. A
            // repaint area that is too small would leave traces.
            moveTo({(gesture.from.x + gesture.to.x) / 2, (gesture.from.y + gesture.to.y) / 2});
            moveTo(gesture.to);
            // Both grabs are taken with the button still down, so they compare the draft in
            // mid-gesture and not the committed result.
            const QImage cached = canvas->grab().toImage();
            canvas->setCachingEnabled(false);
            const QImage plain = canvas->grab().toImage();
            EXPECT_EQ(cached, plain) << gesture.name << " at zoom " << zoom;
            canvas->setCachingEnabled(true);
            release(gesture.to);
            EXPECT_EQ(canvas->grab().toImage(), (canvas->setCachingEnabled(false), canvas->grab().toImage()))
                << gesture.name << " after release at zoom " << zoom;
        }
    }
}

TEST_F(EditorCanvasViewTest, PaintsBackdropSelectionHandlesAndFindMarks) {
    // The view is larger than the picture, so the pixel at (2, 2) belongs to the backdrop.
    open(solid(100, 80), 1, QSize(200, 200));
    const QImage empty = canvas->grab().toImage();
    const QColor backdrop = empty.pixelColor(2, 2);
    EXPECT_EQ(backdrop.rgb(), EditorCanvasView::backdropColour().rgb());
    session->add(EditorAnnotation::Rectangle{Rect(20, 20, 40, 30), EditorColor::accent(), 4});
    canvas->setTool(EditorTool::select);
    click({20, 35});
    const QImage selected = canvas->grab().toImage();
    // The top-left handle: a white square with a dark edge, centred on the handle point.
    const QPointF handle = at({20, 50});
    // The rectangle's top-left corner is at x = 20 and y = 20 + 30 = 50. The image is white too,
    // so what this pixel rules out is the accent colour of the outline running through the same
    // point.
    EXPECT_EQ(selected.pixelColor(handle.toPoint()), QColor(Qt::white));
    canvas->setFindMatches({Rect(70, 10, 20, 10)});
    const QImage marked = canvas->grab().toImage();
    // The middle of the match. The white picture has equal red and blue there, so more red than
    // blue can only come from the mark's tint. The name hides the function inside() from here on.
    const QColor inside = marked.pixelColor(at({80, 15}).toPoint());
    EXPECT_GT(inside.red(), inside.blue());
}

} // namespace
} // namespace zentrope

// The canvas in a window of its own at zoom 2, driven by xdotool the way a user's pointer and
// keyboard would: real X events, key auto-repeat included.

#include "EditorCanvasView.h"

#include "ActiveCapture.h"
#include "EditSession.h"
#include "TestSupport.h"

#include <QApplication>
#include <QProcess>
#include <QScreen>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Waits for the command to exit, then runs the event loop for 150 ms so the X events it caused
// reach the canvas before the next step. A failed assertion here ends only this helper, not the
// test that called it.
void xdotool(const QStringList& arguments) {
    QProcess process;
    process.start(QStringLiteral("xdotool"), arguments);
    ASSERT_TRUE(process.waitForFinished(10000));
    testing::spinEventLoop(std::chrono::milliseconds(150));
}

class EditorCanvasX11Test : public ::testing::Test {
protected:
    // The 300 by 200 image at zoom 2 exactly fills the 600 by 400 canvas. The black bar covers x
    // 100 to 119, leaving a white gap 100 pixels wide to its left for the ruler test.
    void SetUp() override {
        QImage image(300, 200, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::white);
        for (int y = 0; y < 200; ++y)
            for (int x = 100; x < 120; ++x) image.setPixelColor(x, y, Qt::black);
        session = std::make_unique<EditSession>(ActiveCapture(makeImageRef(image)), std::vector<Rect>{},
                                                std::vector<Rect>{}, RedactionStyle::opaque);
        canvas.setZoom(2);
        canvas.resize(600, 400);
        canvas.setSession(session.get());
        canvas.show();
        canvas.activateWindow();
        // The synthetic keys go to whichever window has the focus, so nothing may be typed before
        // this one is active.
        ASSERT_TRUE(testing::waitUntil([&] { return canvas.isActiveWindow(); }));
        testing::spinEventLoop(std::chrono::milliseconds(300));
    }

    // The screen position of an image pixel.
    QPoint screen(Point p) const {
        // Image y grows upwards and widget y downwards, hence the flip: {20, 20} becomes (40, 400
        // - 40 = 360) in the canvas before mapping to the screen.
        return canvas.mapToGlobal(QPoint(int(p.x * 2), int(canvas.height() - p.y * 2)));
    }
    void moveTo(Point p) {
        const QPoint s = screen(p);
        xdotool({"mousemove", QString::number(s.x()), QString::number(s.y())});
    }

    // Declared before the canvas so that it is destroyed after it, as the canvas is handed a raw
    // pointer.
    std::unique_ptr<EditSession> session;
    EditorCanvasView canvas;
};

TEST_F(EditorCanvasX11Test, DraggedRectangleIsOneAnnotationWithItsHandlesOnScreen) {
    canvas.setTool(EditorTool::rectangle);
    moveTo({20, 20});
    xdotool({"mousedown", "1"});
    moveTo({50, 40});
    moveTo({80, 60});
    xdotool({"mouseup", "1"});
    ASSERT_EQ(session->annotations().size(), 1u);
    EXPECT_EQ(canvas.selectedIndex(), 0);
    testing::spinEventLoop(std::chrono::milliseconds(300));
    // The grab is 7 by 7 around the corner, which puts the corner itself at pixel (3, 3).
    const QPoint corner = screen({80, 60});
    const QImage shot = canvas.screen()->grabWindow(0, corner.x() - 3, corner.y() - 3, 7, 7).toImage();
    EXPECT_EQ(shot.pixelColor(3, 3), QColor(Qt::white)) << "the top-right handle's fill";
}

TEST_F(EditorCanvasX11Test, TwoTextClicksTypingAndReturnMakeAText) {
    canvas.setTool(EditorTool::text);
    moveTo({40, 40});
    xdotool({"click", "1"});
    moveTo({150, 120});
    xdotool({"click", "1"});
    ASSERT_TRUE(canvas.textEditor());
    xdotool({"type", "--delay", "20", "Hello"});
    xdotool({"key", "Return"});
    ASSERT_EQ(session->annotations().size(), 1u);
    EXPECT_EQ(session->annotations()[0].as<EditorAnnotation::Text>()->value, "Hello");
}

TEST_F(EditorCanvasX11Test, HeldHShowsOneRulerWhileHeldAndNoneAfter) {
    canvas.setTool(EditorTool::ruler);
    moveTo({50, 100});
    canvas.setFocus();
    xdotool({"keydown", "h"});
    testing::spinEventLoop(std::chrono::milliseconds(900)); // long enough for auto-repeat
    ASSERT_TRUE(canvas.rulerLegendMeasurement());
    // The pointer at x 50 lies between the image's left edge at 0 and the bar at 100, so the span
    // is 100.
    EXPECT_EQ(canvas.rulerLegendMeasurement()->pixels, 100);
    EXPECT_TRUE(canvas.draft());
    xdotool({"keyup", "h"});
    EXPECT_FALSE(canvas.draft());
    EXPECT_FALSE(canvas.rulerLegendMeasurement());
    EXPECT_TRUE(session->annotations().empty());
}

} // namespace
} // namespace zentrope

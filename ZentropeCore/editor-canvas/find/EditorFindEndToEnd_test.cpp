// The find controller and the canvas over a real reading of rendered text.

#include "EditorFindController.h"

#include "ActiveCapture.h"
#include "EditSession.h"
#include "EditorCanvasView.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>
#include <QMouseEvent>
#include <QLineEdit>
#include <QPainter>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Holds "market" three times, twice in the first line and once in the second, with baselines 80
// and 150 pixels from the top.
QImage renderedText() {
    QImage image(900, 200, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(36);
    painter.setFont(font);
    painter.setPen(Qt::black);
    painter.drawText(QPointF(40, 80), QStringLiteral("market report for the market"));
    painter.drawText(QPointF(40, 150), QStringLiteral("closing market prices"));
    return image;
}

TEST(EditorFindEndToEnd, FindCountsMatchesAndAHighlightClickSnapsToItsWord) {
    EditSession session(ActiveCapture(makeImageRef(renderedText())), {}, {}, RedactionStyle::opaque);
    EditorCanvasView canvas;
    // Same size as the image, so widget and image positions differ only in the direction of y.
    canvas.resize(900, 200);
    canvas.setSession(&session);
    canvas.show();
    EditorFindController controller(&canvas);
    controller.language = [] { return QStringLiteral("en-US"); };
    controller.showNotice = [](const QString&) {};
    controller.setSession(&session);
    controller.show();
    // The indexer is left at its default, so a real reading is under way while this is typed; the
    // wait allows it up to a minute.
    QTest::keyClicks(controller.findBar()->searchField(), "market");
    ASSERT_TRUE(testing::waitUntil([&] { return !controller.isReading(); }, std::chrono::seconds(60)));
    EXPECT_EQ(controller.findBar()->statusLabel()->text(), QStringLiteral("Matches: 3"));
    // Closing the bar keeps the index, which is all that snapping needs.
    controller.hide();

    // A thin stroke inside "report" (image pixels: x ≈ 200, baseline 120 from the bottom) snaps
    // to that word.
    canvas.setTool(EditorTool::highlight);
    QTest::mousePress(&canvas, Qt::LeftButton, {}, QPoint(205, 70));
    // Built by hand so that it reports the left button as held, which makes it part of a drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(235, 72), canvas.mapToGlobal(QPointF(235, 72)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QApplication::sendEvent(&canvas, &move);
    QTest::mouseRelease(&canvas, Qt::LeftButton, {}, QPoint(235, 72));
    ASSERT_EQ(session.annotations().size(), 1u);
    const Rect r = session.annotations()[0].as<EditorAnnotation::Highlight>()->rect;
    // The stroke is only 30 wide and 2 high, so a width above 60 shows that it snapped. The upper
    // limits rule out the whole line or both lines.
    EXPECT_GT(r.width(), 60);
    EXPECT_LT(r.width(), 200);
    EXPECT_LT(r.height(), 60);
    // Image y 130 is 70 from the top, the height of the stroke itself.
    EXPECT_TRUE(r.contains(Point{220, 130}));
}

} // namespace
} // namespace zentrope

/*
 * Drives a shown view with mouse events against a fake drag, then checks which items were offered
 * and how often completion was reported. The fixture points the drag service and the temporary
 * capture folder at test doubles before each test and resets both afterwards. The tests change the
 * fake's answer or the view's PNG between presses to reach the different outcomes.
 */
#include "PreviewImageView.h"

#include "FakeDrag.h"
#include "PngEncoding.h"
#include "TemporaryCaptureStore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>
#include <QUrl>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

class PreviewImageViewTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Drag::setCurrent(drag);
        TemporaryCaptureStore::setFolder(folder.path());
        QImage image(40, 30, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::darkCyan);
        view.setImage(makeImageRef(image));
        view.pngData = encodePNG(image);
        view.resize(320, 160);
        view.show();
        view.onDragCompleted = [this] { ++completed; };
    }
    void TearDown() override {
        platform::Drag::setCurrent(nullptr);
        TemporaryCaptureStore::setFolder(std::nullopt);
    }
    // One press at x = 100, then moves each `distance` farther, then a release: (4, 3) visits 104,
    // 108 and 112.
    void pressAndMove(double distance, int moves = 1) {
        QTest::mousePress(&view, Qt::LeftButton, {}, QPoint(100, 80));
        for (int move = 1; move <= moves; ++move) {
            // Built by hand because the position must be fractional; QTest's own mouse calls take
            // whole pixels and could not express 3.9.
            QMouseEvent event(QEvent::MouseMove, QPointF(100 + distance * move, 80), view.mapToGlobal(QPointF(100 + distance * move, 80)),
                              Qt::NoButton, Qt::LeftButton, Qt::NoModifier);
            QCoreApplication::sendEvent(&view, &event);
        }
        QTest::mouseRelease(&view, Qt::LeftButton, {}, QPoint(100, 80));
    }

    // The test keeps its own reference to read the recorded items and set the answer.
    std::shared_ptr<platform::FakeDrag> drag = std::make_shared<platform::FakeDrag>();
    QTemporaryDir folder;
    PreviewImageView view;
    int completed = 0;
};

TEST_F(PreviewImageViewTest, aDragOfFourPointsOffersAPrivateDragFileWithPNGAndTIFFOncePerPress) {
    pressAndMove(3.9);
    EXPECT_TRUE(drag->items.empty());
    // All three moves are at or past the threshold, yet one item is expected.
    pressAndMove(4, 3);
    ASSERT_EQ(drag->items.size(), 1u);
    const platform::ClipboardItem& item = drag->items.front();
    EXPECT_EQ(item.types(), (QStringList{QStringLiteral("text/uri-list"), QStringLiteral("image/png"), QStringLiteral("image/tiff")}));
    const QString path = QUrl(QString::fromUtf8(item.data(QStringLiteral("text/uri-list"))->trimmed())).toLocalFile();
    EXPECT_TRUE(QFileInfo(path).fileName().startsWith(QStringLiteral("drag-")));
    // In QFile's flags 0x0077 covers read, write and execute for group and others.
    EXPECT_EQ(QFile::permissions(path) & 0x0077, 0);
    QFile file(path);
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    EXPECT_EQ(file.readAll(), *view.pngData);
    EXPECT_EQ(completed, 1);
}

TEST_F(PreviewImageViewTest, aCancelledDragOrNoPNGCompletesNothing) {
    drag->answer = platform::DragOperation::none;
    pressAndMove(10);
    // The cancelled drag was still offered, so its item is recorded; only the completion is
    // withheld.
    EXPECT_EQ(drag->items.size(), 1u);
    EXPECT_EQ(completed, 0);
    view.pngData.reset();
    drag->answer = platform::DragOperation::copy;
    pressAndMove(10);
    // Still the item of the first drag: without a PNG the second press offers nothing.
    EXPECT_EQ(drag->items.size(), 1u);
    EXPECT_EQ(completed, 0);
}

} // namespace
} // namespace zentrope

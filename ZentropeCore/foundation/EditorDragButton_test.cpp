/*
 * Drives the button with mouse events against a fake drag and a temporary captures folder, so no
 * real drag session runs. The fixture counts how often the button asks for data and how often it
 * reports a completed drag. The tests compare these counts with the items the fake received and
 * the files written.
 */
#include "EditorDragButton.h"

#include "FakeDrag.h"
#include "PngEncoding.h"
#include "TemporaryCaptureStore.h"

#include <QDir>
#include <QMouseEvent>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

class EditorDragButtonTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::Drag::setCurrent(drag);
        TemporaryCaptureStore::setFolder(folder.path());
        QImage image(24, 16, QImage::Format_RGBA8888_Premultiplied);
        image.fill(Qt::darkMagenta);
        png = encodePNG(image);
        button.pngDataProvider = [this] {
            ++asked;
            return png;
        };
        button.onDragCompleted = [this] { ++completed; };
        button.resize(110, 30);
    }
    void TearDown() override {
        // The drag and the folder are shared by the whole process, so both are reset for later
        // tests.
        platform::Drag::setCurrent(nullptr);
        TemporaryCaptureStore::setFolder(std::nullopt);
    }
    // Distances add up from the press point: 4 with three moves gives points 4, 8 and 12 away.
    void pressAndMove(double distance, int moves = 1) {
        QTest::mousePress(&button, Qt::LeftButton, {}, QPoint(20, 10));
        for (int move = 1; move <= moves; ++move) {
            const QPointF at(20 + distance * move, 10);
            // Built by hand because the position may be fractional, as with 3.9, and the left
            // button must be reported as held.
            QMouseEvent event(QEvent::MouseMove, at, button.mapToGlobal(at), Qt::NoButton, Qt::LeftButton,
                              Qt::NoModifier);
            QCoreApplication::sendEvent(&button, &event);
        }
        QTest::mouseRelease(&button, Qt::LeftButton, {}, QPoint(20, 10));
    }
    qsizetype dragFiles() const { return QDir(folder.path()).entryList({QStringLiteral("drag-*.png")}).size(); }

    std::shared_ptr<platform::FakeDrag> drag = std::make_shared<platform::FakeDrag>();
    QTemporaryDir folder;
    EditorDragButton button{QStringLiteral("hand.draw"), QStringLiteral("Drag PNG")};
    std::optional<QByteArray> png;
    int asked = 0;
    int completed = 0;
};

TEST_F(EditorDragButtonTest, startsOneDragPerPressFromFourPointsAndWritesAFileForEveryDrag) {
    pressAndMove(3.9);
    EXPECT_EQ(asked, 0);
    EXPECT_TRUE(drag->items.empty());

    pressAndMove(4, 3);
    // The first move reaches the threshold exactly; the other two of the same press must not ask
    // again.
    EXPECT_EQ(asked, 1);
    ASSERT_EQ(drag->items.size(), 1u);
    EXPECT_EQ(drag->items.front().data(QStringLiteral("image/png")), png);
    EXPECT_EQ(completed, 1);

    pressAndMove(6);
    EXPECT_EQ(drag->items.size(), 2u);
    // One file for each of the two presses that dragged, none for the short one.
    EXPECT_EQ(dragFiles(), 2);
    EXPECT_EQ(completed, 2);
}

TEST_F(EditorDragButtonTest, noDataStartsNothingAndARefusedDropCompletesNothing) {
    png.reset();
    pressAndMove(10, 2);
    EXPECT_EQ(asked, 2); // every move of the press asks again
    EXPECT_TRUE(drag->items.empty());

    png = encodePNG(QImage(2, 2, QImage::Format_RGBA8888_Premultiplied));
    drag->answer = platform::DragOperation::none;
    pressAndMove(10);
    // The drag did run and offered its item; only the target's answer keeps the completion from
    // being reported.
    EXPECT_EQ(drag->items.size(), 1u);
    EXPECT_EQ(completed, 0);
}

} // namespace
} // namespace zentrope

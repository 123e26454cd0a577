#include "FaceDetector.h"

#include <QImage>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zentrope::platform;

namespace {

// The astronaut portrait that scikit-image ships (public domain), its face near the top left.
QImage portrait()
{
    return QImage(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
}

} // namespace

TEST(FaceDetector, FindsThePortraitsFaceInBottomLeftCoordinates)
{
    const QImage image = portrait();
    ASSERT_FALSE(image.isNull());
    const auto faces = FaceDetector::shared()->detect(image.copy(100, 20, 256, 256));
    ASSERT_TRUE(faces.has_value()) << faces.error().toStdString();
    ASSERT_EQ(faces->size(), 1u);
    const DetectedFace& face = faces->front();
    EXPECT_GE(face.confidence, 0.5f);
    // The face sits in the upper half of the crop, so its box is in the upper half of 0…1.
    EXPECT_GT(face.bounds.minY(), 0.3);
    EXPECT_LT(face.bounds.maxY(), 1.0001);
    EXPECT_GT(face.bounds.width(), 0.15);
}

TEST(FaceDetector, TextAndEmptyImagesHaveNoFaces)
{
    QImage blank(320, 200, QImage::Format_RGBA8888_Premultiplied);
    blank.fill(Qt::white);
    EXPECT_EQ(FaceDetector::shared()->detect(blank)->size(), 0u);
    EXPECT_FALSE(FaceDetector::shared()->detect(QImage()).has_value());
}

TEST(FaceDetector, ScalesUpSmallImagesAndDownLargeOnesWithinItsBudget)
{
    const struct {
        QSize size;
        double scale;
    } cases[] = {
        {{640, 480}, 2},
        {{1414, 1414}, 2},
        {{1920, 1080}, 1.9642},
        {{2560, 1440}, 1.4731},
        {{6500, 6500}, 0.4351},
        {{2560, 40000}, 0.2795},
    };
    for (const auto& c : cases) {
        const double scale = FaceDetector::detectionScale(c.size);
        EXPECT_NEAR(scale, c.scale, 0.0001) << c.size.width() << "×" << c.size.height();
        EXPECT_LE(c.size.width() * scale * c.size.height() * scale, double(FaceDetector::maximumDetectionPixels) + 1);
    }
}

// The portrait's face placed into a larger white image at a given width: found where it was put,
// from about 40 pixels across in a screen-sized capture, and in a capture beyond 40 megapixels.
TEST(FaceDetector, FindsSmallFacesAndFacesInLargeCaptures)
{
    const QImage crop = portrait().copy(100, 20, 256, 256);
    ASSERT_FALSE(crop.isNull());
    const auto native = FaceDetector::shared()->detect(crop);
    ASSERT_TRUE(native.has_value() && native->size() == 1u);
    const double nativeFace = native->front().bounds.width() * 256;
    const struct {
        QSize canvas;
        double faceWidth;
        QPoint at;
    } cases[] = {
        {{1920, 1080}, 44, {1300, 700}},
        {{6500, 6500}, 400, {4000, 2500}},
    };
    for (const auto& c : cases) {
        const int side = int(std::lround(256 * c.faceWidth / nativeFace));
        QImage canvas(c.canvas, QImage::Format_RGBA8888_Premultiplied);
        canvas.fill(Qt::white);
        {
            QPainter painter(&canvas);
            painter.setRenderHint(QPainter::SmoothPixmapTransform);
            painter.drawImage(QRect(c.at, QSize(side, side)), crop);
        }
        const auto faces = FaceDetector::shared()->detect(canvas);
        ASSERT_TRUE(faces.has_value()) << faces.error().toStdString();
        ASSERT_EQ(faces->size(), 1u) << c.canvas.width() << " wide, face " << c.faceWidth;
        // Back in the canvas's top-left pixels, the box lies on the pasted portrait.
        const zentrope::Rect& box = faces->front().bounds;
        const QRectF found(box.minX() * c.canvas.width(), (1 - box.maxY()) * c.canvas.height(),
                           box.width() * c.canvas.width(), box.height() * c.canvas.height());
        EXPECT_TRUE(QRectF(c.at, QSizeF(side, side)).contains(found.center())) << c.canvas.width();
        EXPECT_NEAR(found.width(), c.faceWidth, c.faceWidth * 0.35) << c.canvas.width();
    }
}

#include "FaceDetector.h"

#include <QImage>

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

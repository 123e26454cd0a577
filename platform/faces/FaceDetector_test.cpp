#include "FaceDetector.h"

#include <QImage>
#include <QPainter>
#include <QRegion>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zentrope::platform;

namespace {

// The astronaut portrait that scikit-image ships (public domain), its face near the top left.
QImage portrait()
{
    return QImage(QStringLiteral("/usr/lib/python3/dist-packages/skimage/data/astronaut.png"));
}

// The portrait's face and its shoulders, 256 pixels square.
QImage portraitCrop()
{
    return portrait().copy(100, 20, 256, 256);
}

// The width of the one face the detector finds in the crop, in its pixels; 0 when it finds none.
double faceWidthIn(const QImage& crop)
{
    const auto faces = FaceDetector::shared()->detect(crop);
    return faces && faces->size() == 1u ? faces->front().bounds.width() * crop.width() : 0;
}

// A face of that width in pixels, the portrait's top-left corner at a point.
struct Face {
    double width;
    QPoint at;
};

// A light canvas with the portrait drawn for each face; `placed` gets the squares drawn.
QImage canvasWithFaces(QSize size, const QImage& crop, double nativeFace, const std::vector<Face>& faces,
                       std::vector<QRectF>& placed)
{
    QImage canvas(size, QImage::Format_RGBA8888_Premultiplied);
    canvas.fill(QColor(236, 239, 244));
    QPainter painter(&canvas);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    for (const Face& face : faces) {
        const double side = crop.width() * face.width / nativeFace;
        placed.emplace_back(QPointF(face.at), QSizeF(side, side));
        painter.drawImage(placed.back(), crop);
    }
    return canvas;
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

// The portrait's face placed into a larger light image at a given width: found where it was put,
// from about 40 pixels across in a screen-sized capture (large captures below).
TEST(FaceDetector, FindsASmallFaceInAScreenCapture)
{
    const QImage crop = portraitCrop();
    const double nativeFace = faceWidthIn(crop);
    ASSERT_GT(nativeFace, 0);
    const struct {
        QSize canvas;
        double faceWidth;
        QPoint at;
    } cases[] = {
        {{1920, 1080}, 44, {1300, 700}},
    };
    for (const auto& c : cases) {
        std::vector<QRectF> placed;
        const QImage canvas = canvasWithFaces(c.canvas, crop, nativeFace, {{c.faceWidth, c.at}}, placed);
        const auto faces = FaceDetector::shared()->detect(canvas);
        ASSERT_TRUE(faces.has_value()) << faces.error().toStdString();
        ASSERT_EQ(faces->size(), 1u) << c.canvas.width() << " wide, face " << c.faceWidth;
        // Back in the canvas's top-left pixels, the box lies on the pasted portrait.
        const zentrope::Rect& box = faces->front().bounds;
        const QRectF found(box.minX() * c.canvas.width(), (1 - box.maxY()) * c.canvas.height(),
                           box.width() * c.canvas.width(), box.height() * c.canvas.height());
        EXPECT_TRUE(placed.front().contains(found.center())) << c.canvas.width();
        EXPECT_NEAR(found.width(), c.faceWidth, c.faceWidth * 0.35) << c.canvas.width();
    }
}

// The tiles of a large capture cover it whole, each within one detection's pixels, together
// within the scan's, and overlapping by more than the smallest face the whole image shows the
// detector once scaled down: every face lies whole in a tile or is large enough for the whole.
TEST(FaceDetector, TilesCoverLargeCapturesWithinTheScansPixels)
{
    const struct {
        QSize size;
        double leastScale; // tiles read at this or more: faces from 80 / scale pixels
    } cases[] = {
        {{2560, 1440}, 1.99}, {{2560, 12000}, 1.99}, {{6500, 6500}, 1.7}, {{3000, 40000}, 0.85},
        {{16384, 16384}, 0.65}, {{60000, 300}, 1.99},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.size.width() << "×" << c.size.height());
        const std::vector<FaceDetector::Tile> tiles = FaceDetector::tiles(c.size);
        ASSERT_FALSE(tiles.empty());
        const QRect image(QPoint(), c.size);
        const double smallestWholeFace = 80 / FaceDetector::detectionScale(c.size);
        QRegion covered;
        double read = 0;
        for (const FaceDetector::Tile& tile : tiles) {
            EXPECT_TRUE(image.contains(tile.pixels));
            EXPECT_GE(tile.scale, c.leastScale);
            const double pixels = tile.pixels.width() * tile.scale * tile.pixels.height() * tile.scale;
            EXPECT_LE(pixels, double(FaceDetector::maximumDetectionPixels) + 1);
            read += pixels;
            covered += tile.pixels;
            // Any square of the smallest whole face's size lies whole in some tile.
            for (const QPoint corner : {tile.pixels.bottomRight(), tile.pixels.topRight(), tile.pixels.bottomLeft()}) {
                const QRect face = QRect(corner - QPoint(int(smallestWholeFace / 2), int(smallestWholeFace / 2)),
                                         QSize(int(smallestWholeFace), int(smallestWholeFace)))
                                       .intersected(image);
                EXPECT_TRUE(std::ranges::any_of(tiles, [&](const auto& other) { return other.pixels.contains(face); }))
                    << face.x() << "," << face.y();
            }
        }
        EXPECT_LE(read, double(FaceDetector::maximumScanPixels));
        EXPECT_EQ(covered, QRegion(image));
    }
    EXPECT_TRUE(FaceDetector::tiles({1920, 1080}).empty()) << "read whole at nearly twice its size";
}

// Avatars in a long chat and in a large page capture: faces of 40 to 150 pixels anywhere, some
// across the seams of tiles, and a large face that no tile holds whole, each found once where
// it was put.
TEST(FaceDetector, FindsSmallFacesAnywhereInLargeCaptures)
{
    const QImage crop = portraitCrop();
    const double nativeFace = faceWidthIn(crop);
    ASSERT_GT(nativeFace, 0);
    const struct {
        QSize canvas;
        std::vector<Face> faces;
    } cases[] = {
        {{2560, 12000}, {{40, {100, 300}}, {60, {2400, 5000}}, {90, {1250, 1380}}, {150, {600, 11700}}}},
        {{6500, 6500},
         {{40, {6300, 120}}, {60, {1620, 1620}}, {100, {3200, 4100}}, {150, {200, 6200}}, {400, {4000, 2500}}}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(testing::Message() << c.canvas.width() << "×" << c.canvas.height());
        std::vector<QRectF> placed;
        const QImage canvas = canvasWithFaces(c.canvas, crop, nativeFace, c.faces, placed);
        const auto found = FaceDetector::shared()->detect(canvas);
        ASSERT_TRUE(found.has_value()) << found.error().toStdString();
        EXPECT_EQ(found->size(), c.faces.size());
        for (size_t i = 0; i < c.faces.size(); ++i) {
            const auto on = std::ranges::count_if(*found, [&](const DetectedFace& face) {
                const zentrope::Rect& box = face.bounds;
                const QPointF centre((box.minX() + box.width() / 2) * c.canvas.width(),
                                     (1 - box.minY() - box.height() / 2) * c.canvas.height());
                return placed[i].contains(centre);
            });
            EXPECT_EQ(on, 1) << c.faces[i].width << " px at " << c.faces[i].at.x() << "," << c.faces[i].at.y();
        }
    }
}

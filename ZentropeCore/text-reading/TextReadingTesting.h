#pragma once

// Test helpers of the text readers: readable rectangles in failure messages and comparisons
// that allow for the rounding of proportional measuring.

#include "Geometry.h"

#include <QFont>
#include <QImage>
#include <QPainter>
#include <QString>

#include <gtest/gtest.h>

#include <ostream>
#include <utility>
#include <vector>

namespace zentrope {

inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "Rect(" << r.origin.x << ", " << r.origin.y << ", " << r.size.width << ", " << r.size.height << ")";
}

inline ::testing::AssertionResult rectsNear(const Rect& actual, const Rect& expected, double tolerance = 1e-9) {
    const bool near = std::abs(actual.minX() - expected.minX()) <= tolerance &&
                      std::abs(actual.minY() - expected.minY()) <= tolerance &&
                      std::abs(actual.width() - expected.width()) <= tolerance &&
                      std::abs(actual.height() - expected.height()) <= tolerance;
    if (near) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << ::testing::PrintToString(actual) << " is not "
                                         << ::testing::PrintToString(expected);
}

// Black texts on white, each drawn with its baseline starting at its point (top-left pixels).
inline QImage drawnTexts(QSize size, const QString& family, int pixelSize,
                         const std::vector<std::pair<QPoint, QString>>& texts) {
    QImage image(size, QImage::Format_RGB32);
    image.fill(Qt::white);
    QPainter painter(&image);
    QFont font(family);
    font.setPixelSize(pixelSize);
    painter.setFont(font);
    painter.setPen(Qt::black);
    for (const auto& [point, text] : texts) painter.drawText(point, text);
    return image;
}

} // namespace zentrope

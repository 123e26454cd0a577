#pragma once

// Test code of text reading: images for the end-to-end tests (lines of text in the pinned test
// font, DejaVu Sans, and QR codes made with ZXing's writer) and a fixture that reads through
// fake recognition services.

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "FakeBarcodeDetector.h"
#include "FakeTextRecognizer.h"
#include "TextImage.h"

#include <gtest/gtest.h>

#include <QImage>
#include <QStringList>

namespace zentrope::testing {

// The lines drawn one below the other from the top left, `spacing` pixels apart, on white.
inline QImage renderedLines(const QStringList& lines, QSize size, int pixelSize, int spacing)
{
    QList<TextLine> placed;
    for (int i = 0; i < lines.size(); ++i) placed.append({QPointF(16, spacing * (i + 1)), lines[i]});
    return textImage(size, pixelSize, placed);
}

// Draws a QR code of `payload`, `size` pixels wide, with its top-left corner at `topLeft`.
inline void drawQRCode(QImage& image, const std::string& payload, QPoint topLeft, int size)
{
    const ZXing::BitMatrix matrix = ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode(payload, size, size);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(topLeft.x() + x, topLeft.y() + y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
}

// Every read of a test goes to the fake recogniser and detector; the real ones come back
// afterwards.
class WithFakeRecognition : public ::testing::Test {
protected:
    void SetUp() override
    {
        platform::TextRecognizer::setShared(recognizer);
        platform::BarcodeDetector::setShared(detector);
    }
    void TearDown() override
    {
        platform::TextRecognizer::setShared(nullptr);
        platform::BarcodeDetector::setShared(nullptr);
    }

    std::shared_ptr<platform::FakeTextRecognizer> recognizer = std::make_shared<platform::FakeTextRecognizer>();
    std::shared_ptr<platform::FakeBarcodeDetector> detector = std::make_shared<platform::FakeBarcodeDetector>();
};

} // namespace zentrope::testing

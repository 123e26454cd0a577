#include "DesktopAutoRedactService.h"

#include <QFont>
#include <QFontMetrics>
#include <QPainter>

#include <gtest/gtest.h>

using namespace zentrope;

// The whole road with the real recogniser: the finding of each of the four fixture lines comes
// back covered, and the label before the phone number stays as it was.
TEST(AutoRedactRecognition, CoversAnEmailAPhoneAKeyAndACard)
{
    QImage image(900, 400, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    const QStringList lines = {QStringLiteral("jane.doe@example.com"), QStringLiteral("Tel: +1 415 555 0123"),
                               QStringLiteral("AKIAIOSFODNN7EXAMPLE"), QStringLiteral("4111 1111 1111 1111")};
    {
        QPainter painter(&image);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < lines.size(); ++i) painter.drawText(QPointF(40, 70 + 85 * i), lines[i]);
    }
    const auto found = PrivateHandoffScanner::scanSynchronously(image, QStringLiteral("en-US"), {true, {}, false});
    ASSERT_TRUE(found.has_value()) << found.error().errorDescription().toStdString();
    std::vector<PrivateHandoffSuggestion::Kind> kinds;
    for (const PrivateHandoffSuggestion& suggestion : *found) kinds.push_back(suggestion.kind);
    using Kind = PrivateHandoffSuggestion::Kind;
    EXPECT_EQ(kinds, (std::vector<Kind>{Kind::email, Kind::phone, Kind::secret, Kind::paymentCard}));

    DesktopAutoRedactService service;
    const auto rects = service.scanSynchronously(makeImageRef(image), QStringLiteral("en-US"), {true, {}, false});
    ASSERT_TRUE(rects.has_value());
    const auto redacted = service.redactedCapture(ActiveCapture(makeImageRef(image)), *rects, RedactionStyle::opaque);
    ASSERT_TRUE(redacted.has_value());
    // Every ink pixel of the findings is black now; "Tel:" keeps its ink on white.
    const int label = 40 + QFontMetrics(font).horizontalAdvance(QStringLiteral("Tel: "));
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x) {
            const bool labelRow = y > 85 && y < 85 + 85;
            if (qGray(image.pixel(x, y)) >= 200) continue;
            if (labelRow && x < label - 10)
                ASSERT_EQ(redacted->image()->pixelColor(x, y), image.pixelColor(x, y)) << x << "," << y;
            else if (!labelRow || x >= label)
                ASSERT_EQ(redacted->image()->pixelColor(x, y), QColor(Qt::black)) << x << "," << y;
        }
}

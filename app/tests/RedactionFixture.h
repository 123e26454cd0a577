#pragma once

#include "TestSupport.h"
#include "TextImage.h"

#include <QByteArray>
#include <QFont>
#include <QFontMetrics>
#include <QImage>
#include <QPainter>
#include <QRasterWindow>
#include <QStringList>

// What the redaction black-box tests show on the display or send over the bus.
namespace zentrope::testing {

// Two lines of text, the e-mail address on top and an order number below, as PNG with a text
// chunk that names the address.
inline QByteArray redactionFixturePNG() {
    return pngBytes(textImage(QSize(700, 200), 28,
                              {{{30, 60}, QStringLiteral("jane.doe@example.com")},
                               {{30, 150}, QStringLiteral("Order ACME-123456")}}),
                    {{QStringLiteral("Author"), QStringLiteral("jane.doe@example.com")}});
}

// The rows of the fixture's two lines.
inline constexpr int emailTop = 20, emailBottom = 75;
inline constexpr int orderTop = 110, orderBottom = 165;

// Whether any ink of the band of rows [top, bottom), from x `left` up to `right`, survived.
inline bool hasInk(const QImage& image, int top, int bottom, int left = 0, int right = -1) {
    if (right < 0) right = image.width();
    for (int y = top; y < bottom; ++y)
        for (int x = left; x < right; ++x)
            if (qGray(image.pixel(x, y)) < 100 && qGray(image.pixel(x, y)) > 0) return true;
    return false;
}

// Where the order number starts on its line: "Order " is left of it, and stays readable.
inline int orderNumberLeft() {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(28);
    return 30 + QFontMetrics(font).horizontalAdvance(QStringLiteral("Order "));
}

// The four kinds every scan finds, each on its own line of a window: an e-mail address, a phone
// number, an API key and a card number.
inline const QStringList findingLines = {QStringLiteral("jane.doe@example.com"), QStringLiteral("Tel: +1 415 555 0123"),
                                         QStringLiteral("AKIAIOSFODNN7EXAMPLE"), QStringLiteral("4111 1111 1111 1111")};
// Line i's baseline from the window's top; the text is 28 pixels high from x 40.
inline int findingBaseline(int line) { return 70 + 85 * line; }

class FindingsWindow final : public QRasterWindow {
public:
    // Shown at (100, 100), 760 by 400; true once mapped, placed by the window manager and
    // painted, before anything captures it.
    bool showForCapture() {
        setTitle(QStringLiteral("Fixture"));
        setGeometry(100, 100, 760, 400);
        show();
        if (!waitUntil([&] { return isExposed(); }, std::chrono::seconds(10))) return false;
        spinEventLoop(std::chrono::milliseconds(500));
        return true;
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.fillRect(QRect(QPoint(0, 0), size()), Qt::white);
        QFont font(QStringLiteral("DejaVu Sans"));
        font.setPixelSize(28);
        painter.setFont(font);
        painter.setPen(Qt::black);
        for (int i = 0; i < findingLines.size(); ++i) painter.drawText(QPointF(40, findingBaseline(i)), findingLines[i]);
    }
};

} // namespace zentrope::testing

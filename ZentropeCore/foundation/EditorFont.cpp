#include "EditorFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QStringList>

#include <algorithm>

namespace zentrope::EditorFont {

namespace {

// 2835 dots per metre round to 72 dpi, so point sizes measure as pixels. A QImage's own default
// follows the screen's resolution, so it is set explicitly.
QImage makeMeasuringDevice() {
    QImage device(1, 1, QImage::Format_RGBA8888_Premultiplied);
    device.setDotsPerMeterX(2835);
    device.setDotsPerMeterY(2835);
    return device;
}

} // namespace

const QPaintDevice* measuringDevice() {
    thread_local const QImage device = makeMeasuringDevice();
    return &device;
}

QFont font(double pixelSize, Weight weight) {
    QFont font(QString::fromLatin1(family));
    font.setStyleHint(QFont::SansSerif);
    font.setPointSizeF(std::max(pixelSize, 0.01));
    switch (weight) {
    case Weight::regular: font.setWeight(QFont::Normal); break;
    case Weight::semibold: font.setWeight(QFont::DemiBold); break;
    case Weight::bold: font.setWeight(QFont::Bold); break;
    }
    font.setKerning(true);
    return font;
}

Size textSize(const QString& text, const QFont& font) {
    const QFontMetricsF metrics(font, measuringDevice());
    const QStringList lines = text.split(QLatin1Char('\n'));
    double width = 0;
    for (const QString& line : lines) width = std::max(width, metrics.horizontalAdvance(line));
    const double height = metrics.height() + double(lines.size() - 1) * metrics.lineSpacing();
    return {width, height};
}

} // namespace zentrope::EditorFont

#include "EditorTextDrawing.h"

#include "EditorFont.h"

#include <QFontMetricsF>
#include <QImage>
#include <QPainter>
#include <QStringList>
#include <QTextLayout>

namespace zentrope::EditorTextDrawing {

namespace {

// Wide enough for any line that fits the size limits, small enough for Qt's fixed-point widths.
constexpr double unlimitedLineWidth = 1'000'000;

} // namespace

void drawText(QPainter& painter, const QString& text, const QFont& font, const QColor& color, Point origin) {
    const QFontMetricsF metrics(font, EditorFont::measuringDevice());
    const QStringList lines = text.split(QLatin1Char('\n'));
    const double height = metrics.height() + double(lines.size() - 1) * metrics.lineSpacing();
    painter.save();
    // Top-down coordinates with the box's top-left corner at (0, 0).
    painter.translate(origin.x, origin.y + height);
    painter.scale(1, -1);
    painter.setPen(color);
    for (int i = 0; i < lines.size(); ++i) {
        QTextLayout layout(lines[i], font, const_cast<QPaintDevice*>(EditorFont::measuringDevice()));
        QTextOption option;
        option.setWrapMode(QTextOption::NoWrap);
        layout.setTextOption(option);
        layout.beginLayout();
        QTextLine line = layout.createLine();
        if (line.isValid()) line.setLineWidth(unlimitedLineWidth);
        layout.endLayout();
        layout.draw(&painter, QPointF(0, i * metrics.lineSpacing()));
    }
    painter.restore();
}

} // namespace zentrope::EditorTextDrawing

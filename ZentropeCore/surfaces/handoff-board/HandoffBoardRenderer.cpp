#include "HandoffBoardRenderer.h"

#include "EditorFont.h"
#include "NamedColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>

namespace zentrope::HandoffBoardRenderer {
namespace {

constexpr double margin = 48;
constexpr double gap = 32;
constexpr double cardWidth = width - 2 * margin;

QSizeF drawnSize(const QImage& image) {
    const double w = image.width();
    const double h = image.height();
    const double s = std::min(1.0, std::min(1280.0 / w, 900.0 / h));
    return {std::max(std::floor(w * s), 1.0), std::max(std::floor(h * s), 1.0)};
}

void drawCard(QPainter& painter, const HandoffBoardCard& card, const CardGeometry& geometry, int number) {
    QPainterPath shape;
    shape.addRoundedRect(geometry.card, 24, 24);
    painter.fillPath(shape, Qt::white);
    painter.drawImage(geometry.image, *card.capture.image());

    const QRectF badge(geometry.card.x() + 32, geometry.card.y() + 32, 36, 36);
    painter.setPen(Qt::NoPen);
    painter.setBrush(namedColor(NamedColor::systemIndigo, false));
    painter.drawEllipse(badge);
    painter.setFont(EditorFont::font(18, EditorFont::Weight::bold));
    painter.setPen(Qt::white);
    painter.drawText(badge, Qt::AlignCenter, QString::number(number));

    const QString caption = card.caption.trimmed();
    if (caption.isEmpty()) return;
    QFont font = EditorFont::font(20, EditorFont::Weight::regular);
    font.setWeight(QFont::Medium);
    const QRectF box(badge.right() + 16, badge.y() + 5, geometry.card.right() - 32 - badge.right() - 16, 26);
    const QString line = QFontMetricsF(font, EditorFont::measuringDevice())
                             .elidedText(QString(caption).replace(QLatin1Char('\n'), QLatin1Char(' ')),
                                         Qt::ElideRight, box.width());
    painter.setFont(font);
    painter.setPen(namedColor(NamedColor::label, false));
    painter.drawText(box, Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, line);
}

} // namespace

std::vector<CardGeometry> layout(const HandoffBoard& board) {
    std::vector<CardGeometry> result;
    double top = margin;
    for (const HandoffBoardCard& card : board.cards()) {
        const QSizeF drawn = drawnSize(*card.capture.image());
        const double height = drawn.height() + 120;
        const QRectF cardRect(margin, top, cardWidth, height);
        result.push_back({cardRect, QRectF(width / 2.0 - drawn.width() / 2, top + 88, drawn.width(), drawn.height())});
        top += height + gap;
    }
    return result;
}

std::optional<QImage> render(const HandoffBoard& board) {
    if (!board.canExport()) return std::nullopt;
    const std::vector<CardGeometry> cards = layout(board);
    const double height = cards.back().card.bottom() + margin;
    QImage image(width, int(height), QImage::Format_RGBA8888_Premultiplied);
    if (image.isNull()) return std::nullopt;
    // One point is one pixel, so the fonts' point sizes are pixel sizes.
    image.setDotsPerMeterX(2835);
    image.setDotsPerMeterY(2835);
    image.fill(QColor(240, 240, 240));
    QPainter painter(&image);
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    for (std::size_t i = 0; i < cards.size(); ++i) drawCard(painter, board.cards()[i], cards[i], int(i) + 1);
    painter.end();
    return image;
}

} // namespace zentrope::HandoffBoardRenderer

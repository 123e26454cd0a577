#include "HandoffBoardRenderer.h"

#include "EditorFont.h"
#include "NamedColor.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>

#include <algorithm>
#include <cmath>
#include <limits>

namespace zentrope::HandoffBoardRenderer {
namespace {

constexpr double margin = 48;
constexpr double gap = 32;
constexpr double cardWidth = width - 2 * margin;

constexpr double pictureWidth = 1280;
constexpr double pictureHeight = 900;
constexpr double columnHeight = 1800;
constexpr double columnGap = 24;
constexpr int mostColumns = 32;

// How a picture is drawn: at one scale, in one or more columns of `rows` capture rows each.
struct Fit {
    double scale = 1;
    int columns = 1;
    double rows = 0;
};

Fit columns(double w, double h) {
    Fit best;
    for (int n = 2; n <= mostColumns; ++n) {
        const double scale = std::min(1.0, (pictureWidth - (n - 1) * columnGap) / (n * w));
        if (scale * w < 1) break;
        const double rows = std::ceil(h / n);
        best = {scale, n, rows};
        if (std::floor(rows * scale) <= columnHeight) return best;
    }
    // Even the most columns run past the height: they are all shrunk to it.
    best.scale = std::min(best.scale, columnHeight / best.rows);
    return best;
}

Fit fit(double w, double h) {
    const Fit whole{std::min({1.0, pictureWidth / w, pictureHeight / h}), 1, h};
    if (h * std::min(1.0, pictureWidth / w) <= pictureHeight) return whole;
    // Columns only where they make the picture markedly larger than one column would.
    const Fit cut = columns(w, h);
    return cut.scale >= 1.5 * whole.scale ? cut : whole;
}

// How much a row holds: the places where a pixel differs clearly from the one to its left. A
// row of background holds none, one that crosses only a border or a sidebar's edge a few, one
// through a line of text many.
int inkIn(const QImage& image, int y) {
    constexpr int tolerance = 24;
    const QRgb* row = reinterpret_cast<const QRgb*>(image.constScanLine(y));
    int changes = 0;
    for (int x = 1; x < image.width(); ++x) {
        const QRgb a = row[x - 1], b = row[x];
        if (std::abs(qRed(a) - qRed(b)) > tolerance || std::abs(qGreen(a) - qGreen(b)) > tolerance ||
            std::abs(qBlue(a) - qBlue(b)) > tolerance || std::abs(qAlpha(a) - qAlpha(b)) > tolerance)
            ++changes;
    }
    return changes;
}

// Where a column ends: of the rows from `reach` above `nominal` down to it, the one that holds
// the least ink, the nearest to `nominal` among equals, so that no line of text is cut in two.
double seam(const QImage& image, double nominal, double reach) {
    const int last = int(nominal);
    const int first = std::max(1, int(std::ceil(nominal - reach)));
    int best = last, least = std::numeric_limits<int>::max();
    for (int y = last; y >= first && least > 0; --y) {
        const int ink = inkIn(image, y);
        if (ink < least) best = y, least = ink;
    }
    return best;
}

std::vector<PicturePiece> pieces(const QImage& capture, double top) {
    const double w = capture.width();
    const double h = capture.height();
    Fit f = fit(w, h);
    std::vector<double> cuts{0};
    if (f.columns > 1) {
        // Channels are compared pairwise, so any four-byte layout reads as it is.
        const QImage image = capture.depth() == 32 ? capture : capture.convertToFormat(QImage::Format_ARGB32);
        for (int i = 1; i < f.columns && i * f.rows < h; ++i)
            cuts.push_back(std::max(seam(image, i * f.rows, f.rows / 8), cuts.back() + 1));
    }
    cuts.push_back(h);
    // A seam moved up makes the column below it longer: all are shrunk alike to keep it in.
    double tallest = 0;
    for (std::size_t i = 1; i < cuts.size(); ++i) tallest = std::max(tallest, cuts[i] - cuts[i - 1]);
    if (f.columns > 1 && std::floor(tallest * f.scale) > columnHeight) f.scale = columnHeight / tallest;
    const double columnWidth = std::max(std::floor(w * f.scale), 1.0);
    const double total = double(cuts.size() - 1) * columnWidth + double(cuts.size() - 2) * columnGap;
    double x = width / 2.0 - total / 2;
    std::vector<PicturePiece> result;
    for (std::size_t i = 1; i < cuts.size(); ++i) {
        const double rows = cuts[i] - cuts[i - 1];
        result.push_back({QRectF(0, cuts[i - 1], w, rows), QRectF(x, top, columnWidth, std::max(std::floor(rows * f.scale), 1.0))});
        x += columnWidth + columnGap;
    }
    return result;
}

QRectF bounds(const std::vector<PicturePiece>& pieces) {
    QRectF united;
    for (const PicturePiece& piece : pieces) united = united.isNull() ? piece.target : united.united(piece.target);
    return united;
}

void drawCard(QPainter& painter, const HandoffBoardCard& card, const CardGeometry& geometry, int number) {
    QPainterPath shape;
    shape.addRoundedRect(geometry.card, 24, 24);
    painter.fillPath(shape, Qt::white);
    for (const PicturePiece& piece : geometry.pieces) painter.drawImage(piece.target, *card.capture.image(), piece.source);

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
        std::vector<PicturePiece> picture = pieces(*card.capture.image(), top + 88);
        const QRectF image = bounds(picture);
        const double height = image.height() + 120;
        result.push_back({QRectF(margin, top, cardWidth, height), image, std::move(picture)});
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

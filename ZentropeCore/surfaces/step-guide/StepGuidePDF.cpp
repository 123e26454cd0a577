#include "StepGuidePDF.h"

#include "EditorFont.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>

namespace zentrope::StepGuidePDF {
namespace {

const QColor accent(88, 86, 214);

QFont titleFont() { return EditorFont::font(24, EditorFont::Weight::bold); }
QFont headingFont() { return EditorFont::font(15, EditorFont::Weight::semibold); }
QFont badgeFont() { return EditorFont::font(13, EditorFont::Weight::bold); }

// The height of the text word-wrapped at the width, rounded up to whole points.
double measuredHeight(const QString& text, const QFont& font, double width) {
    const QFontMetricsF metrics(font, EditorFont::measuringDevice());
    return std::ceil(metrics.boundingRect(QRectF(0, 0, width, 1e7), Qt::TextWordWrap, text).height());
}

double titleHeight(const StepGuide& guide, double contentWidth) {
    return measuredHeight(guide.title(), titleFont(), std::max(contentWidth, 1.0));
}

// Page points (origin bottom left) as painter coordinates (origin top left).
QRectF flipped(const QRectF& rect, double pageHeight) {
    return {rect.x(), pageHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

void drawHeader(QPainter& painter, const StepGuide::Step& step, const QRectF& header, double pageHeight) {
    const QRectF badge(header.x(), header.y() + header.height() - badgeSize, badgeSize, badgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(flipped(badge, pageHeight));
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(flipped(badge, pageHeight), Qt::AlignCenter, QString::number(step.number));

    const double width = std::max(header.width() - 36, 1.0);
    const double height = measuredHeight(step.heading(), headingFont(), width);
    const double y = height < badgeSize ? badge.center().y() - height / 2 : header.y();
    painter.setFont(headingFont());
    painter.setPen(Qt::black);
    painter.drawText(flipped(QRectF(badge.right() + captionInset, y, header.width() - 36, height), pageHeight),
                     Qt::TextWordWrap, step.heading());
}

} // namespace

QSizeF defaultPageSize() {
    return QLocale::system().measurementSystem() == QLocale::ImperialUSSystem ? usLetter : a4;
}

std::vector<Placement> layout(const StepGuide& guide, QSizeF pageSize) {
    const double contentWidth = pageSize.width() - 2 * margin;
    const double title = titleHeight(guide, contentWidth);
    std::vector<Placement> placements;
    if (guide.steps().empty()) return placements;
    const double top = pageSize.height() - margin;
    const double headingWidth = std::max(contentWidth - badgeSize - captionInset, 1.0);
    int page = 0;
    double cursor = top - title;
    for (const StepGuide::Step& step : guide.steps()) {
        double y0 = cursor - stepGap;
        const QSizeF picture = step.pointSize();
        const double headerHeight = std::max(measuredHeight(step.heading(), headingFont(), headingWidth), badgeSize);
        const double reserve = headerHeight + margin + headerGap;
        const auto sized = [&](double available) {
            const double f = std::clamp(
                std::min(contentWidth / std::max(picture.width(), 1.0), available / std::max(picture.height(), 1.0)),
                0.0, 1.0);
            return QSizeF(std::floor(picture.width() * f), std::floor(picture.height() * f));
        };
        const QSizeF fresh = sized(top - reserve);
        QSizeF size = sized(y0 - reserve);
        if (!placements.empty() && size != fresh) {
            ++page;
            y0 = top;
            size = fresh;
        }
        const QRectF header(margin, y0 - headerHeight, contentWidth, headerHeight);
        const QRectF image(margin, header.y() - headerGap - size.height(), size.width(), size.height());
        placements.push_back({page, header, image});
        cursor = image.y();
    }
    return placements;
}

std::optional<QByteArray> data(const StepGuide& guide, QSizeF pageSize) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    writer.setPageMargins(QMarginsF(0, 0, 0, 0), QPageLayout::Point);
    writer.setTitle(guide.title());
    writer.setCreator(QStringLiteral("Zentrope"));
    QPainter painter;
    if (!painter.begin(&writer)) return std::nullopt;
    // Screenshots are text and sharp edges: JPEG blurs them, so pictures go in as Flate (PNG-like).
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform |
                           QPainter::LosslessImageRendering);

    const double height = pageSize.height();
    const double contentWidth = pageSize.width() - 2 * margin;
    const double title = titleHeight(guide, contentWidth);
    painter.setFont(titleFont());
    painter.setPen(Qt::black);
    painter.drawText(flipped(QRectF(margin, height - margin - title, contentWidth, title), height), Qt::TextWordWrap,
                     guide.title());

    const std::vector<Placement> placements = layout(guide, pageSize);
    int page = 0;
    for (std::size_t i = 0; i < placements.size(); ++i) {
        while (page < placements[i].page) {
            if (!writer.newPage()) return std::nullopt;
            ++page;
        }
        const StepGuide::Step& step = guide.steps()[i];
        drawHeader(painter, step, placements[i].header, height);
        if (step.image) painter.drawImage(flipped(placements[i].image, height), *step.image);
    }
    if (!painter.end()) return std::nullopt;
    return bytes;
}

} // namespace zentrope::StepGuidePDF

/*
 * Places a guide's title and steps on pages and paints them into a PDF held in memory. layout
 * decides page and rectangles without painting, and data then replays those placements in order,
 * turning pages as they ask. Both measure text through the same helpers, so what is drawn fits the
 * space reserved for it. Rectangles have their origin at the bottom left until flipped converts
 * them for the painter.
 */
#include "StepGuidePDF.h"

#include "EditorFont.h"

#include <QBuffer>
#include <QFontMetricsF>
#include <QLocale>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>
#include <QTextLayout>

#include <algorithm>
#include <cmath>

namespace zentrope::StepGuidePDF {
namespace {

// The same colour as the web page's light accent, #5856d6.
const QColor accent(88, 86, 214);

QFont titleFont() { return EditorFont::font(24, EditorFont::Weight::bold); }
QFont headingFont() { return EditorFont::font(15, EditorFont::Weight::semibold); }
QFont badgeFont() { return EditorFont::font(13, EditorFont::Weight::bold); }

// The text in lines of the width, broken between words, and inside a word too long for a line
// (a caption without spaces), which word wrapping alone would run past the edge.
void layOut(QTextLayout& lines, double width) {
    QTextOption option;
    option.setWrapMode(QTextOption::WrapAtWordBoundaryOrAnywhere);
    lines.setTextOption(option);
    lines.beginLayout();
    double y = 0;
    // QTextLayout needs a line's width before it can tell where the next line starts; an invalid
    // line means the text is used up.
    for (QTextLine line = lines.createLine(); line.isValid(); line = lines.createLine()) {
        line.setLineWidth(width);
        line.setPosition(QPointF(0, y));
        y += line.height();
    }
    lines.endLayout();
}

// The height of the wrapped text, rounded up to whole points.
double measuredHeight(const QString& text, const QFont& font, double width) {
    QTextLayout lines(text, font, EditorFont::measuringDevice());
    layOut(lines, width);
    return std::ceil(lines.boundingRect().height());
}

void drawWrapped(QPainter& painter, const QRectF& box, const QString& text, const QFont& font) {
    // Uses the same device and wrapping as measuredHeight. With other metrics the lines could
    // break elsewhere and outgrow their box.
    QTextLayout lines(text, font, EditorFont::measuringDevice());
    layOut(lines, box.width());
    lines.draw(&painter, box.topLeft());
}

double titleHeight(const StepGuide& guide, double contentWidth) {
    return measuredHeight(guide.title(), titleFont(), std::max(contentWidth, 1.0));
}

// Page points (origin bottom left) as painter coordinates (origin top left).
QRectF flipped(const QRectF& rect, double pageHeight) {
    // On an 842 point page, a rectangle at y 768 with height 26 gets y 842 - 768 - 26 = 48, its
    // upper edge's distance from the top.
    return {rect.x(), pageHeight - rect.y() - rect.height(), rect.width(), rect.height()};
}

void drawHeader(QPainter& painter, const StepGuide::Step& step, const QRectF& header, double pageHeight) {
    // Hangs the badge from the header's upper edge, so it stays beside the first line of a long
    // caption.
    const QRectF badge(header.x(), header.y() + header.height() - badgeSize, badgeSize, badgeSize);
    painter.setPen(Qt::NoPen);
    painter.setBrush(accent);
    painter.drawEllipse(flipped(badge, pageHeight));
    painter.setFont(badgeFont());
    painter.setPen(Qt::white);
    painter.drawText(flipped(badge, pageHeight), Qt::AlignCenter, QString::number(step.number));

    // 36 is badgeSize plus captionInset. It must agree with headingWidth in layout, or the caption
    // wraps differently from the height reserved there.
    const double width = std::max(header.width() - 36, 1.0);
    const double height = measuredHeight(step.heading(), headingFont(), width);
    // A caption lower than the badge is centred on it; a taller one fills the header, whose height
    // was taken from the same measurement.
    const double y = height < badgeSize ? badge.center().y() - height / 2 : header.y();
    painter.setPen(Qt::black);
    drawWrapped(painter, flipped(QRectF(badge.right() + captionInset, y, header.width() - 36, height), pageHeight),
                step.heading(), headingFont());
}

// A tall picture, drawn at `drawn` points, run over as many pages as it needs: it starts on
// the current page when a third of a fresh page's room is left there, else on a new page.
Placement sliced(int page, double y0, double headerHeight, QSizeF drawn, double contentWidth, double top, bool follows) {
    const double freshRoom = top - headerHeight - headerGap - margin;
    // On A4 with a 26 point header, a fresh page has 794 - 26 - 12 - 48 = 708 points of room, so a
    // following step moves on when fewer than 236 are left. The first step stays on the title's
    // page.
    if (follows && y0 - headerHeight - headerGap - margin < freshRoom / 3) {
        ++page;
        y0 = top;
    }
    Placement placement;
    placement.page = page;
    placement.header = QRectF(margin, y0 - headerHeight, contentWidth, headerHeight);
    double pageTop = placement.header.y() - headerGap;
    const double width = std::floor(drawn.width());
    for (double done = 0; done < drawn.height();) {
        // Takes what the page can still hold or what is left of the picture, whichever is less.
        // The first page loses room to the header; later ones use the full height between the
        // margins.
        const double rows = std::min(pageTop - margin, drawn.height() - done);
        placement.slices.push_back({page, QRectF(margin, pageTop - rows, width, rows), done, rows});
        done += rows;
        ++page;
        pageTop = top;
    }
    // Needs at least one slice. layout calls this when the height at column width exceeds a page's
    // fit, so the drawn height is above zero.
    placement.image = placement.slices.front().image;
    return placement;
}

} // namespace

QSizeF defaultPageSize() {
    // Only the US system selects Letter; a locale with UK imperial units gets A4.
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
    // The cursor is the lower edge of what has been placed so far, starting below the title, and
    // falls as steps are added.
    double cursor = top - title;
    for (const StepGuide::Step& step : guide.steps()) {
        double y0 = cursor - stepGap;
        const QSizeF picture = step.pointSize();
        const double headerHeight = std::max(measuredHeight(step.heading(), headingFont(), headingWidth), badgeSize);
        // The part of the space that the picture cannot use: header, gap and bottom margin, 26 +
        // 12 + 48 = 86 for a one-line heading.
        const double reserve = headerHeight + margin + headerGap;
        const auto sized = [&](double available) {
            // The upper limit of 1 prevents enlarging, and the lower limit of 0 covers a page with
            // no room left, where available is negative. A 3000 by 2000 picture in a 499 point
            // column becomes 499 by 332. The inner max calls avoid dividing by zero.
            const double f = std::clamp(
                std::min(contentWidth / std::max(picture.width(), 1.0), available / std::max(picture.height(), 1.0)),
                0.0, 1.0);
            return QSizeF(std::floor(picture.width() * f), std::floor(picture.height() * f));
        };
        const QSizeF fresh = sized(top - reserve);
        const double widthScale = std::min(1.0, contentWidth / std::max(picture.width(), 1.0));
        // Slices when fitting a page costs height and leaves at most two thirds of the possible
        // width. A 670 by 4000 picture on A4 fits a page at 118 wide but could be 499, and 118 *
        // 1.5 = 177, so it is sliced.
        if (fresh.height() < std::floor(picture.height() * widthScale) &&
            fresh.width() * 1.5 <= std::floor(picture.width() * widthScale)) {
            placements.push_back(sliced(page, y0, headerHeight, picture * widthScale, contentWidth, top, !placements.empty()));
            // Continues from the last slice, so the next step can share that page.
            page = placements.back().slices.back().page;
            cursor = placements.back().slices.back().image.y();
            continue;
        }
        QSizeF size = sized(y0 - reserve);
        // The first step stays below the title even if its picture shrinks there. Later steps move
        // on rather than shrink further than a fresh page requires.
        if (!placements.empty() && size != fresh) {
            ++page;
            y0 = top;
            size = fresh;
        }
        const QRectF header(margin, y0 - headerHeight, contentWidth, headerHeight);
        const QRectF image(margin, header.y() - headerGap - size.height(), size.width(), size.height());
        // Empty slices mark a picture that lies on a single page; data tells the two cases apart
        // by this.
        placements.push_back({page, header, image, {}});
        cursor = image.y();
    }
    return placements;
}

std::optional<QByteArray> data(const StepGuide& guide, QSizeF pageSize) {
    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QPdfWriter writer(&buffer);
    // At 72 dots per inch one painter unit is one point, so the layout's numbers can be used
    // unchanged.
    writer.setResolution(72);
    writer.setPageSize(QPageSize(pageSize, QPageSize::Point));
    // The layout already includes its own margin; writer margins would shift everything a second
    // time.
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
    painter.setPen(Qt::black);
    drawWrapped(painter, flipped(QRectF(margin, height - margin - title, contentWidth, title), height), guide.title(),
                titleFont());

    const std::vector<Placement> placements = layout(guide, pageSize);
    int page = 0;
    // Turns forward only, which suffices because placements and slices come in page order. The
    // first page is already open after begin, so page 0 needs no call.
    const auto turnTo = [&](int wanted) {
        for (; page < wanted; ++page)
            if (!writer.newPage()) return false;
        return true;
    };
    for (std::size_t i = 0; i < placements.size(); ++i) {
        const Placement& placement = placements[i];
        if (!turnTo(placement.page)) return std::nullopt;
        // Relies on layout returning one placement per step in the same order.
        const StepGuide::Step& step = guide.steps()[i];
        drawHeader(painter, step, placement.header, height);
        // A step without a picture keeps its header here, whereas the HTML builder gives up on the
        // guide.
        if (!step.image) continue;
        if (placement.slices.empty()) {
            painter.drawImage(flipped(placement.image, height), *step.image);
            continue;
        }
        const double drawnHeight = placement.slices.back().fromTop + placement.slices.back().height;
        // Converts drawn points to pixel rows, covering capture scale and shrinking at once. With
        // 4000 rows drawn 2979.1 points high it is about 1.343, so a 746 point slice shows about
        // 1002 rows.
        const double pixelsPerPoint = step.image->height() / drawnHeight;
        for (const PictureSlice& slice : placement.slices) {
            if (!turnTo(slice.page)) return std::nullopt;
            const QRectF source(0, slice.fromTop * pixelsPerPoint, step.image->width(), slice.height * pixelsPerPoint);
            painter.drawImage(flipped(slice.image, height), *step.image, source);
        }
    }
    // The PDF is completed when painting ends, so the bytes are returned after this succeeds.
    if (!painter.end()) return std::nullopt;
    return bytes;
}

} // namespace zentrope::StepGuidePDF

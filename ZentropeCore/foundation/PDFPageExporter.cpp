#include "PDFPageExporter.h"

#include <QBuffer>
#include <QPageLayout>
#include <QPageSize>
#include <QPainter>
#include <QPdfWriter>

#include <algorithm>
#include <cmath>
#include <cstring>

namespace zentrope::PDFPageExporter {
namespace {

bool isUniform(const uchar* line, int width) {
    quint32 first;
    std::memcpy(&first, line, sizeof first);
    for (int x = 1; x < width; ++x) {
        quint32 pixel;
        std::memcpy(&pixel, line + 4 * x, sizeof pixel);
        if (pixel != first) return false;
    }
    return true;
}

// Both layouts hold premultiplied 8-bit channels in 32 bits, so two pixels are equal in
// either exactly when they are equal in premultiplied RGBA: no conversion is needed.
bool comparesInPlace(QImage::Format format) {
    return format == QImage::Format_RGBA8888_Premultiplied || format == QImage::Format_ARGB32_Premultiplied;
}

std::optional<int> lastUniformRow(const QImage& rows) {
    for (int y = rows.height() - 1; y >= 0; --y) {
        if (isUniform(rows.constScanLine(y), rows.width())) return y;
    }
    return std::nullopt;
}

QPageLayout pageLayout(int width, int rows, double scale) {
    const double s = std::isnan(scale) ? 1.0 : std::max(scale, 1.0);
    // The writer keeps page sizes in whole points; a side below one point would make no page.
    const QSizeF points(std::max(1.0, width / s), std::max(1.0, rows / s));
    return QPageLayout(QPageSize(points, QPageSize::Point, QString(), QPageSize::ExactMatch), QPageLayout::Portrait,
                       QMarginsF());
}

} // namespace

int pageHeight(int width) { return std::max(1L, std::lround(width * pageAspect)); }

std::vector<RowRange> pageRows(const QImage& image) {
    const int height = image.isNull() ? 0 : image.height();
    if (height <= 0) return {};
    const int page = pageHeight(image.width());
    const int depth = static_cast<int>(page * breakSearchFraction);
    if (page >= height) return {{0, height}};

    std::vector<RowRange> pages;
    int start = 0;
    while (true) {
        const int end = start + page;
        const int cut = blankRowBreak(image, {end - depth, end}).value_or(end);
        pages.push_back({start, cut});
        if (height - cut <= page) break;
        start = cut;
    }
    pages.push_back({pages.back().upper, height});
    return pages;
}

std::optional<int> blankRowBreak(const QImage& image, RowRange rows) {
    if (rows.count() <= 0 || rows.lower < 0 || rows.upper > image.height() || image.width() <= 0) return std::nullopt;
    // A view over the window's rows where the pixels can be compared as they are; otherwise only
    // the window's rows are converted, never the whole image.
    const QImage window = comparesInPlace(image.format())
        ? QImage(image.constScanLine(rows.lower), image.width(), rows.count(), image.bytesPerLine(), image.format())
        : image.copy(0, rows.lower, image.width(), rows.count()).convertToFormat(QImage::Format_RGBA8888_Premultiplied);
    if (window.isNull()) return std::nullopt;
    const std::optional<int> row = lastUniformRow(window);
    if (!row) return std::nullopt;
    return rows.lower + *row + 1;
}

std::optional<QByteArray> data(const QImage& image, double scale) {
    const std::vector<RowRange> pages = pageRows(image);
    if (pages.empty()) return std::nullopt;

    QByteArray bytes;
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return std::nullopt;
    QPdfWriter writer(&buffer);
    writer.setResolution(72);
    writer.setCreator(QStringLiteral("Zentrope"));
    if (!writer.setPageLayout(pageLayout(image.width(), pages.front().count(), scale))) return std::nullopt;

    QPainter painter;
    if (!painter.begin(&writer)) return std::nullopt;
    // Screenshots are text and edges: keep the pixels exact rather than JPEG-compressed.
    painter.setRenderHint(QPainter::LosslessImageRendering);
    for (std::size_t i = 0; i < pages.size(); ++i) {
        const RowRange rows = pages[i];
        if (i > 0) {
            if (!writer.setPageLayout(pageLayout(image.width(), rows.count(), scale)) || !writer.newPage()) {
                return std::nullopt;
            }
        }
        const QImage crop = image.copy(0, rows.lower, image.width(), rows.count());
        if (crop.isNull()) return std::nullopt;
        const QRectF mediaBox(QPointF(0, 0), writer.pageLayout().fullRectPoints().size());
        painter.fillRect(mediaBox, Qt::white);
        painter.drawImage(mediaBox, crop);
    }
    if (!painter.end()) return std::nullopt;
    buffer.close();
    if (bytes.isEmpty()) return std::nullopt;
    return bytes;
}

} // namespace zentrope::PDFPageExporter

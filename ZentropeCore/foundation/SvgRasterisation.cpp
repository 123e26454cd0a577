/*
 * Turns plain or gzip-compressed SVG bytes into an image while bounding the work at each stage.
 * The byte size is checked, compressed data is unpacked up to the same limit, and the XML is
 * scanned to count its elements with use references followed. Only then does the Qt renderer parse
 * the document, the caller's gate judge the size, and the drawing run in bands against a deadline.
 * An exceeded bound reports too complex and unreadable content reports invalid; a refusal by the
 * gate is passed on as it is.
 */
#include "SvgRasterisation.h"

#include <QHash>
#include <QPainter>
#include <QSvgRenderer>
#include <QXmlStreamReader>

#include <zlib.h>

#include <algorithm>
#include <vector>

namespace zentrope::SvgRasterisation {

namespace {

// Rows per band. A smaller value checks the deadline more often but renders the document more
// times; 200 rows take four bands, the last of 8.
constexpr int bandRows = 64;

// A .svgz file unpacked; invalid when it is not whole gzip, too complex beyond the byte limit.
std::expected<QByteArray, ImageImportError> gunzipped(const QByteArray& data) {
    z_stream stream{};
    // Adding 16 to the window bits makes zlib accept a gzip wrapper only.
    if (inflateInit2(&stream, 16 + MAX_WBITS) != Z_OK) return std::unexpected(ImageImportError::invalid());
    QByteArray out;
    stream.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(data.constData()));
    stream.avail_in = uInt(data.size());
    int status = Z_OK;
    while (status == Z_OK) {
        if (out.size() >= maximumDocumentBytes + 1) break;
        const qsizetype before = out.size();
        // The buffer may reach one byte past the limit, which tells a document of exactly the
        // limit from a longer one.
        out.resize(std::min<qsizetype>(maximumDocumentBytes + 1, before + 256 * 1024));
        stream.next_out = reinterpret_cast<Bytef*>(out.data() + before);
        stream.avail_out = uInt(out.size() - before);
        status = inflate(&stream, Z_NO_FLUSH);
        out.resize(out.size() - qsizetype(stream.avail_out));
    }
    inflateEnd(&stream);
    // The size is tested before the status because stopping at the limit also leaves a status
    // other than stream end, as truncated input does.
    if (out.size() > maximumDocumentBytes) return std::unexpected(ImageImportError::tooComplex());
    if (status != Z_STREAM_END) return std::unexpected(ImageImportError::invalid());
    return out;
}

bool isGzip(const QByteArray& data) { return data.startsWith("\x1f\x8b"); }

struct Element {
    std::vector<int> children;
    QString reference; // the id a <use> draws
};

// Counts with memory of what each element expands to; `visiting` catches a <use> cycle.
class ExpansionCounter {
public:
    ExpansionCounter(const std::vector<Element>& elements, const QHash<QString, int>& ids)
        : elements_(elements), ids_(ids), counts_(elements.size(), notCounted) {}

    // An element counts itself plus its children and its reference's target, each with its own
    // expansion. A group of ten shapes counts 11, a use of it 12, and a group of ten such uses
    // 121. Nothing is returned on a cycle.
    std::optional<qint64> count(int index, int depth = 0) {
        // A chain of <use> this long is no drawing anyone reads; count it as too many.
        if (depth > maximumDepth * 4) return maximumElements + 1;
        qint64& memo = counts_[size_t(index)];
        if (memo == visiting) return std::nullopt;
        if (memo != notCounted) return memo;
        memo = visiting;
        qint64 total = 1;
        const Element& element = elements_[size_t(index)];
        std::vector<int> parts = element.children;
        if (!element.reference.isEmpty()) {
            if (const auto target = ids_.find(element.reference); target != ids_.end()) parts.push_back(*target);
        }
        for (const int part : parts) {
            const auto counted = count(part, depth + 1);
            if (!counted) return std::nullopt;
            // Capped at one over the limit, so nested references that multiply cannot overflow the
            // sum.
            total = std::min(total + *counted, maximumElements + 1);
        }
        memo = total;
        return total;
    }

private:
    static constexpr qint64 notCounted = -1;
    static constexpr qint64 visiting = -2;
    const std::vector<Element>& elements_;
    const QHash<QString, int>& ids_;
    std::vector<qint64> counts_;
};

// Only references within the document count; any other href gives an empty string, which adds
// nothing.
QString useReference(const QXmlStreamAttributes& attributes) {
    QStringView href = attributes.value(QStringLiteral("http://www.w3.org/1999/xlink"), QStringLiteral("href"));
    if (href.isEmpty()) href = attributes.value(QStringLiteral("href"));
    return href.startsWith(u'#') ? href.mid(1).toString() : QString();
}

std::optional<QImage> drawnInBands(QSvgRenderer& renderer, QSize size, std::chrono::milliseconds limit) {
    QImage image(size, QImage::Format_ARGB32_Premultiplied);
    if (image.isNull()) return std::nullopt;
    image.fill(Qt::transparent);
    const auto deadline = std::chrono::steady_clock::now() + limit;
    // Each band draws the whole document clipped to its rows; the time is checked between them.
    for (int top = 0; top < size.height(); top += bandRows) {
        // The check runs before a band, so one slow band can overrun the limit.
        if (std::chrono::steady_clock::now() > deadline) return std::nullopt;
        QPainter painter(&image);
        painter.setClipRect(0, top, size.width(), std::min(bandRows, size.height() - top));
        renderer.render(&painter, QRectF(QPointF(0, 0), QSizeF(size)));
    }
    return image;
}

} // namespace

std::optional<qint64> expandedElementCount(const QByteArray& svg) {
    QXmlStreamReader reader(svg);
    std::vector<Element> elements;
    QHash<QString, int> ids;
    // Indices of the elements not yet closed; the last is the parent of the next one to start.
    std::vector<int> open;
    while (!reader.atEnd()) {
        const QXmlStreamReader::TokenType token = reader.readNext();
        if (token == QXmlStreamReader::EndElement) {
            // The reader reports only matched end tags, so the stack is not empty here.
            open.pop_back();
        } else if (token == QXmlStreamReader::StartElement) {
            if (qint64(elements.size()) > maximumElements || int(open.size()) >= maximumDepth) return maximumElements + 1;
            const int index = int(elements.size());
            const QXmlStreamAttributes attributes = reader.attributes();
            elements.push_back({{}, reader.name() == QLatin1String("use") ? useReference(attributes) : QString()});
            // The first element with an id keeps it when the id is repeated.
            if (const QStringView id = attributes.value(QStringLiteral("id")); !id.isEmpty() && !ids.contains(id.toString()))
                ids.insert(id.toString(), index);
            if (!open.empty()) elements[size_t(open.back())].children.push_back(index);
            open.push_back(index);
        }
    }
    if (reader.hasError() || elements.empty()) return std::nullopt;
    // Index 0 is the root, the first element to start.
    return ExpansionCounter(elements, ids).count(0);
}

std::expected<QImage, ImageImportError> rasterise(const QByteArray& data,
                                                  const std::function<std::optional<ImageImportError>(QSize)>& gate,
                                                  std::chrono::milliseconds limit) {
    if (data.size() > maximumDocumentBytes) return std::unexpected(ImageImportError::tooComplex());
    const std::expected<QByteArray, ImageImportError> xml = isGzip(data) ? gunzipped(data) : data;
    if (!xml) return std::unexpected(xml.error());
    const std::optional<qint64> elements = expandedElementCount(*xml);
    if (!elements) return std::unexpected(ImageImportError::invalid());
    if (*elements > maximumElements) return std::unexpected(ImageImportError::tooComplex());
    QSvgRenderer renderer(*xml);
    const QSize size = renderer.defaultSize();
    if (!renderer.isValid() || size.width() < 1 || size.height() < 1) return std::unexpected(ImageImportError::invalid());
    // The gate runs before the image is allocated, so a refused size costs no pixel memory.
    if (auto refused = gate(size)) return std::unexpected(*refused);
    std::optional<QImage> image = drawnInBands(renderer, size, limit);
    if (!image) return std::unexpected(ImageImportError::tooComplex());
    return std::move(*image);
}

} // namespace zentrope::SvgRasterisation

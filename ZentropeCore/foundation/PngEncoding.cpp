#include "PngEncoding.h"

#include "Dispatch.h"

#include <QColorSpace>
#include <QImage>
#include <QThreadPool>

#include <libdeflate.h>
#include <zlib.h>

#include <algorithm>
#include <limits>
#include <numeric>
#include <vector>

namespace zentrope {

namespace {

// Every capture is encoded before it reaches the clipboard, so speed wins over the last few
// per cent of size: one fixed filter (Up, which suits screen content with its repeated rows)
// instead of trying all five per row, zlib's fastest level, and horizontal strips compressed
// in parallel. Each strip ends on a byte boundary (a sync flush), so the strips join into
// one valid zlib stream whose checksum is combined from theirs; decoders see an ordinary PNG.
// On screen content level 3 is no slower than 1 (its longer matches leave fewer symbols to
// code) and about a tenth smaller.
constexpr int deflateLevel = 3;
constexpr qsizetype minimumStripBytes = 256 * 1024;
constexpr qsizetype maximumChunkBytes = 1 << 30;
// Filtered rows go to zlib and the checksum in batches of about this size: one call per row
// costs more than the work on a narrow image.
constexpr qsizetype batchBytes = 128 * 1024;
constexpr unsigned char upFilter = 2;

// How rows of the image become PNG rows: the format Qt converts a strip to, and the header.
struct PngLayout {
    QImage::Format format;
    unsigned char colourType; // 0 grey, 2 RGB, 6 RGBA
    unsigned char bitDepth;
    int channels;

    qsizetype rowBytes(int width) const { return qsizetype(width) * channels * (bitDepth / 8); }
};

PngLayout layoutFor(const QImage& image) {
    const bool alpha = image.hasAlphaChannel();
    const bool deep = image.pixelFormat().redSize() > 8;
    if (image.format() == QImage::Format_Grayscale8) return {QImage::Format_Grayscale8, 0, 8, 1};
    if (image.format() == QImage::Format_Grayscale16) return {QImage::Format_Grayscale16, 0, 16, 1};
    if (deep) return alpha ? PngLayout{QImage::Format_RGBA64, 6, 16, 4} : PngLayout{QImage::Format_RGBX64, 2, 16, 3};
    return alpha ? PngLayout{QImage::Format_RGBA8888, 6, 8, 4} : PngLayout{QImage::Format_RGB888, 2, 8, 3};
}

void appendBigEndian(QByteArray& out, quint32 value) {
    const char bytes[4] = {char(value >> 24), char(value >> 16), char(value >> 8), char(value)};
    out.append(bytes, 4);
}

void appendChunk(QByteArray& out, const char (&type)[5], const char* data, qsizetype size) {
    appendBigEndian(out, quint32(size));
    const qsizetype start = out.size();
    out.append(type, 4);
    out.append(data, size);
    const char* typed = out.constData() + start;
    appendBigEndian(out, quint32(libdeflate_crc32(0, typed, size_t(size + 4))));
}

void appendChunk(QByteArray& out, const char (&type)[5], const QByteArray& data) {
    appendChunk(out, type, data.constData(), data.size());
}

// A row in PNG byte order, filtered against the row above. The screen's own format (opaque
// 32-bit) is packed and filtered straight from the image in one pass, with no copy of the
// pixels; any other comes from a copy of the strip converted by Qt. 16-bit samples are
// big-endian, and RGBX drops its X.
class RowSource {
public:
    RowSource(const QImage& image, const PngLayout& layout, int first, int last)
        : layout_(layout), direct_(image.format() == QImage::Format_RGB32 && layout.format == QImage::Format_RGB888),
          first_(first), from_(std::max(0, first - 1)),
          previous_(direct_ ? 0 : size_t(layout.rowBytes(image.width())), 0), current_(previous_.size(), 0) {
        if (direct_) {
            rows_ = image;
            return;
        }
        QImage view(image.constScanLine(from_), image.width(), last - from_, image.bytesPerLine(), image.format());
        view.setColorTable(image.colorTable());
        rows_ = view.format() == layout.format ? view : view.convertToFormat(layout.format);
    }

    bool isValid() const { return !rows_.isNull(); }

    // Row y with the Up filter into out (its filter byte first); the row above counts as zeros
    // for the image's first row. Rows come in order from the strip's first.
    void filter(int y, unsigned char* out) {
        *out++ = upFilter;
        if (direct_) {
            filterDirect(y, out);
            return;
        }
        if (y == first_ && y > from_) pack(from_, previous_.data());
        pack(y, current_.data());
        for (size_t i = 0; i < current_.size(); ++i) out[i] = uchar(current_[i] - previous_[i]);
        current_.swap(previous_);
    }

private:
    void filterDirect(int y, unsigned char* out) const {
        const auto* pixels = reinterpret_cast<const QRgb*>(rows_.constScanLine(y));
        const int width = rows_.width();
        if (y == 0) {
            for (int x = 0; x < width; ++x, out += 3) {
                out[0] = uchar(qRed(pixels[x]));
                out[1] = uchar(qGreen(pixels[x]));
                out[2] = uchar(qBlue(pixels[x]));
            }
            return;
        }
        const auto* above = reinterpret_cast<const QRgb*>(rows_.constScanLine(y - 1));
        for (int x = 0; x < width; ++x, out += 3) {
            out[0] = uchar(qRed(pixels[x]) - qRed(above[x]));
            out[1] = uchar(qGreen(pixels[x]) - qGreen(above[x]));
            out[2] = uchar(qBlue(pixels[x]) - qBlue(above[x]));
        }
    }

    void pack(int y, unsigned char* out) const {
        const uchar* row = rows_.constScanLine(y - from_);
        const int width = rows_.width();
        if (layout_.bitDepth == 8) {
            std::copy_n(row, layout_.rowBytes(width), out);
            return;
        }
        const auto* samples = reinterpret_cast<const quint16*>(row);
        const int stride = layout_.format == QImage::Format_RGBX64 ? 4 : layout_.channels;
        for (int x = 0; x < width; ++x)
            for (int c = 0; c < layout_.channels; ++c, out += 2) {
                const quint16 sample = samples[x * stride + c];
                out[0] = uchar(sample >> 8);
                out[1] = uchar(sample);
            }
    }

    PngLayout layout_;
    bool direct_;
    int first_;
    int from_; // the first row converted: the one above the strip where there is one
    QImage rows_;
    std::vector<unsigned char> previous_;
    std::vector<unsigned char> current_;
};

// The rows [first, last) of the image as one part of the deflate stream.
struct Strip {
    int first = 0;
    int last = 0;
    bool isFinal = false;
    QByteArray deflated; // this strip's part of the deflate stream
    quint32 adler = 1;
    qsizetype filteredBytes = 0;
    bool failed = false;
};

// Feeds filtered rows to zlib into an output sized once for the worst case, so that it is never
// copied to grow; only the pages zlib writes are ever touched.
class StripDeflater {
public:
    explicit StripDeflater(qsizetype inputBytes) {
        ok_ = deflateInit2(&stream_, deflateLevel, Z_DEFLATED, -MAX_WBITS, 8, Z_DEFAULT_STRATEGY) == Z_OK;
        // The bound covers the stream's end; a sync flush adds an empty stored block of 5 bytes.
        if (ok_) out_ = QByteArray(qsizetype(deflateBound(&stream_, uLong(inputBytes))) + 16, Qt::Uninitialized);
    }
    ~StripDeflater() {
        if (ok_) deflateEnd(&stream_);
    }
    StripDeflater(const StripDeflater&) = delete;
    StripDeflater& operator=(const StripDeflater&) = delete;

    bool add(const unsigned char* data, std::size_t size, int flush) {
        stream_.next_in = const_cast<Bytef*>(data);
        stream_.avail_in = uInt(size);
        int status = Z_OK;
        do {
            // The bound holds for zlib's own blocks; should a flush ever need more, grow.
            if (out_.size() - qsizetype(stream_.total_out) < 64) out_.resize(out_.size() + 64 * 1024);
            const qsizetype room = out_.size() - qsizetype(stream_.total_out);
            stream_.next_out = reinterpret_cast<Bytef*>(out_.data()) + stream_.total_out;
            stream_.avail_out = uInt(std::min<qsizetype>(room, std::numeric_limits<uInt>::max()));
            const uLong before = stream_.total_in + stream_.total_out;
            status = deflate(&stream_, flush);
            if (status == Z_STREAM_ERROR) return false;
            // No progress: done when all was taken and flushed before (an output that was full to
            // the byte), otherwise stuck.
            if (status != Z_STREAM_END && stream_.total_in + stream_.total_out == before)
                return flush != Z_FINISH && stream_.avail_in == 0;
        } while (flush == Z_FINISH ? status != Z_STREAM_END : stream_.avail_in > 0 || stream_.avail_out == 0);
        return true;
    }

    bool isValid() const { return ok_; }
    QByteArray finished() {
        out_.truncate(qsizetype(stream_.total_out));
        return std::move(out_);
    }

private:
    z_stream stream_{};
    bool ok_ = false;
    QByteArray out_;
};

void encodeStrip(const QImage& image, const PngLayout& layout, Strip& strip) {
    const qsizetype lineBytes = layout.rowBytes(image.width()) + 1;
    strip.filteredBytes = qsizetype(strip.last - strip.first) * lineBytes;
    RowSource rows(image, layout, strip.first, strip.last);
    StripDeflater deflater(strip.filteredBytes);
    if (!rows.isValid() || !deflater.isValid()) {
        strip.failed = true;
        return;
    }
    // Whole rows, at least one, per batch.
    const int rowsPerBatch = int(std::clamp<qsizetype>(batchBytes / lineBytes, 1, strip.last - strip.first));
    std::vector<unsigned char> batch(size_t(rowsPerBatch * lineBytes));
    for (int y = strip.first; y < strip.last;) {
        const int end = std::min(strip.last, y + rowsPerBatch);
        unsigned char* line = batch.data();
        for (; y < end; ++y, line += lineBytes) rows.filter(y, line);
        const std::size_t filled = std::size_t(line - batch.data());
        strip.adler = libdeflate_adler32(strip.adler, batch.data(), filled);
        if (!deflater.add(batch.data(), filled, Z_NO_FLUSH)) {
            strip.failed = true;
            return;
        }
    }
    if (!deflater.add(nullptr, 0, strip.isFinal ? Z_FINISH : Z_SYNC_FLUSH)) {
        strip.failed = true;
        return;
    }
    strip.deflated = deflater.finished();
}

// Enough strips to keep every pool thread busy, none so small that its flush and lost
// back-references cost more than they save.
std::vector<Strip> stripsFor(const QImage& image, const PngLayout& layout) {
    const qsizetype rowBytes = layout.rowBytes(image.width()) + 1;
    const int threads = std::max(1, QThreadPool::globalInstance()->maxThreadCount());
    const int byThreads = (image.height() + 2 * threads - 1) / (2 * threads);
    const int bySize = int(std::min<qsizetype>(image.height(), (minimumStripBytes + rowBytes - 1) / rowBytes));
    const int rowsPerStrip = std::max({1, byThreads, bySize});
    std::vector<Strip> strips;
    for (int first = 0; first < image.height(); first += rowsPerStrip) {
        Strip& strip = strips.emplace_back();
        strip.first = first;
        strip.last = std::min(image.height(), first + rowsPerStrip);
    }
    strips.back().isFinal = true;
    return strips;
}

QByteArray header(const QImage& image, const PngLayout& layout) {
    QByteArray ihdr;
    appendBigEndian(ihdr, quint32(image.width()));
    appendBigEndian(ihdr, quint32(image.height()));
    ihdr.append(char(layout.bitDepth)).append(char(layout.colourType));
    ihdr.append(3, '\0'); // deflate, adaptive filtering method, no interlace
    QByteArray out("\x89PNG\r\n\x1a\n", 8);
    appendChunk(out, "IHDR", ihdr);
    return out;
}

// The colour space as an sRGB mark where it is sRGB, otherwise its ICC profile.
void appendColourSpace(QByteArray& out, const QColorSpace& colourSpace) {
    if (!colourSpace.isValid()) return;
    if (colourSpace == QColorSpace(QColorSpace::SRgb)) {
        appendChunk(out, "sRGB", QByteArray(1, '\0'));
        return;
    }
    const QByteArray profile = colourSpace.iccProfile();
    if (profile.isEmpty()) return;
    QByteArray compressed(qsizetype(compressBound(uLong(profile.size()))), Qt::Uninitialized);
    uLongf size = uLongf(compressed.size());
    if (compress2(reinterpret_cast<Bytef*>(compressed.data()), &size, reinterpret_cast<const Bytef*>(profile.constData()),
                  uLong(profile.size()), Z_DEFAULT_COMPRESSION) != Z_OK)
        return;
    QByteArray iccp("ICC profile\0\0", 13); // name, terminator, zlib method
    iccp.append(compressed.constData(), qsizetype(size));
    appendChunk(out, "iCCP", iccp);
}

void appendResolution(QByteArray& out, const QImage& image) {
    if (image.dotsPerMeterX() <= 0 || image.dotsPerMeterY() <= 0) return;
    QByteArray phys;
    appendBigEndian(phys, quint32(image.dotsPerMeterX()));
    appendBigEndian(phys, quint32(image.dotsPerMeterY()));
    phys.append(char(1)); // per metre
    appendChunk(out, "pHYs", phys);
}

} // namespace

std::optional<QByteArray> encodePNG(const QImage& image) {
    if (image.isNull()) return std::nullopt;
    const PngLayout layout = layoutFor(image);
    std::vector<Strip> strips = stripsFor(image, layout);
    // The caller encodes strips too: it is often a pool thread itself (an import, an agent's
    // image), and waiting for strips that only the pool may run would stall once every pool
    // thread waits so.
    platform::concurrentPerform(int(strips.size()), [&](int i) { encodeStrip(image, layout, strips[size_t(i)]); },
                                platform::QualityOfService::userInitiated, platform::Workers::imageEncoding);
    if (std::ranges::any_of(strips, &Strip::failed)) return std::nullopt;

    QByteArray out = header(image, layout);
    appendColourSpace(out, image.colorSpace());
    appendResolution(out, image);
    appendChunk(out, "IDAT", QByteArray("\x78\x5e", 2)); // zlib header: deflate, 32 KiB window, a fast level
    qsizetype deflatedBytes = 0;
    for (const Strip& strip : strips) deflatedBytes += strip.deflated.size();
    // Each chunk adds 12 bytes; the trailer's and the end's chunks follow.
    out.reserve(out.size() + deflatedBytes + 12 * (qsizetype(strips.size()) + deflatedBytes / maximumChunkBytes + 2) + 4);
    uLong adler = strips.front().adler;
    for (auto strip = strips.begin(); strip != strips.end(); ++strip) {
        if (strip != strips.begin()) adler = adler32_combine(adler, strip->adler, z_off_t(strip->filteredBytes));
        const QByteArray& deflated = strip->deflated;
        for (qsizetype at = 0; at < deflated.size(); at += maximumChunkBytes)
            appendChunk(out, "IDAT", deflated.constData() + at, std::min(maximumChunkBytes, deflated.size() - at));
        strip->deflated = QByteArray();
    }
    QByteArray trailer;
    appendBigEndian(trailer, quint32(adler));
    appendChunk(out, "IDAT", trailer);
    appendChunk(out, "IEND", nullptr, 0);
    return out;
}

} // namespace zentrope

#include "RecognitionImage.h"

#include <algorithm>
#include <array>
#include <cstdint>

namespace zentrope::platform {

namespace {

using Histogram = std::array<qint64, 256>;

Histogram histogram(const QImage& grey)
{
    Histogram counts{};
    for (int y = 0; y < grey.height(); ++y) {
        const uchar* row = grey.constScanLine(y);
        for (int x = 0; x < grey.width(); ++x)
            ++counts[row[x]];
    }
    return counts;
}

// The grey level below which `share` of the pixels lie.
int percentile(const Histogram& counts, qint64 total, double share)
{
    const qint64 wanted = qint64(share * double(total));
    qint64 seen = 0;
    for (int level = 0; level < 256; ++level) {
        seen += counts[level];
        if (seen > wanted)
            return level;
    }
    return 255;
}

// Stretches the grey levels between the darkest and lightest percent to the full range, and
// turns a dark ground light: the engine reads dark text on a light ground best.
std::array<uchar, 256> contrastTable(const QImage& grey, bool* identity)
{
    const Histogram counts = histogram(grey);
    const qint64 total = qint64(grey.width()) * grey.height();
    const int low = percentile(counts, total, 0.01);
    const int high = std::max(percentile(counts, total, 0.99), low + 1);
    const int median = percentile(counts, total, 0.5);
    const bool invert = median < 128;
    std::array<uchar, 256> table{};
    *identity = !invert;
    for (int level = 0; level < 256; ++level) {
        int value = std::clamp((level - low) * 255 / (high - low), 0, 255);
        if (invert)
            value = 255 - value;
        table[level] = uchar(value);
        *identity = *identity && value == level;
    }
    return table;
}

// Bilinear enlargement, sampling at the centres of the output pixels.
QImage enlargedPixels(const QImage& grey, int scale)
{
    QImage out(grey.width() * scale, grey.height() * scale, QImage::Format_Grayscale8);
    if (out.isNull())
        return out;
    const int w = grey.width();
    const int h = grey.height();
    std::vector<int> x0(out.width()), x1(out.width()), fx(out.width());
    for (int x = 0; x < out.width(); ++x) {
        const int s = std::max(((2 * x + 1) * 256) / (2 * scale) - 128, 0);
        x0[x] = std::min(s >> 8, w - 1);
        x1[x] = std::min(x0[x] + 1, w - 1);
        fx[x] = s & 255;
    }
    for (int y = 0; y < out.height(); ++y) {
        const int s = std::max(((2 * y + 1) * 256) / (2 * scale) - 128, 0);
        const int y0 = std::min(s >> 8, h - 1);
        const int y1 = std::min(y0 + 1, h - 1);
        const int fy = s & 255;
        const uchar* top = grey.constScanLine(y0);
        const uchar* bottom = grey.constScanLine(y1);
        uchar* row = out.scanLine(y);
        for (int x = 0; x < out.width(); ++x) {
            const int upper = top[x0[x]] * (256 - fx[x]) + top[x1[x]] * fx[x];
            const int lower = bottom[x0[x]] * (256 - fx[x]) + bottom[x1[x]] * fx[x];
            row[x] = uchar((upper * (256 - fy) + lower * fy + (1 << 15)) >> 16);
        }
    }
    return out;
}

} // namespace

RecognitionImage RecognitionImage::prepare(const QImage& image)
{
    RecognitionImage prepared;
    prepared.pixels_ = image.format() == QImage::Format_Grayscale8 ? image
                                                                    : image.convertToFormat(QImage::Format_Grayscale8);
    bool identity = false;
    const auto table = contrastTable(prepared.pixels_, &identity);
    if (!identity) {
        // In place: a converted image is ours already; a grey one handed in is copied once.
        for (int y = 0; y < prepared.pixels_.height(); ++y) {
            uchar* row = prepared.pixels_.scanLine(y);
            for (int x = 0; x < prepared.pixels_.width(); ++x)
                row[x] = table[row[x]];
        }
    }
    return prepared;
}

RecognitionImage RecognitionImage::enlarged(int scale) const
{
    scale = std::clamp(scale, 1, 3);
    if (scale == 1 || pixels_.isNull())
        return *this;
    RecognitionImage result;
    result.pixels_ = enlargedPixels(pixels_, scale);
    result.scale_ = scale_ * scale;
    return result.pixels_.isNull() ? *this : result;
}

} // namespace zentrope::platform

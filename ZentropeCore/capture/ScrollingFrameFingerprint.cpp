#include "ScrollingFrameFingerprint.h"

#include <algorithm>
#include <cstdlib>
#include <functional>

namespace zentrope {

namespace {

// Two rows count as the same place on screen when they differ by less than this.
constexpr int staticRowLimit = 4;
// A grey level that differs by this much is a visible change.
constexpr int visibleChange = 13;
// A displacement is trusted up to this mean difference; no movement is trusted up to the next.
constexpr double matchLimit = 6;
constexpr double stillLimit = 7;

// Grey levels of a frame composited over black, as a grey bitmap without alpha would hold them.
struct PixelLayout {
    bool argbWords = false;    // 0xAARRGGBB words (RGB32, ARGB32)
    bool premultiply = false;  // straight alpha that must be premultiplied first
};

std::optional<PixelLayout> layout(QImage::Format format) {
    switch (format) {
    case QImage::Format_RGB32:
    case QImage::Format_ARGB32_Premultiplied: return PixelLayout{true, false};
    case QImage::Format_ARGB32: return PixelLayout{true, true};
    case QImage::Format_RGBX8888:
    case QImage::Format_RGBA8888_Premultiplied: return PixelLayout{false, false};
    case QImage::Format_RGBA8888: return PixelLayout{false, true};
    default: return std::nullopt;
    }
}

inline int grey(int red, int green, int blue) { return (77 * red + 150 * green + 29 * blue + 128) >> 8; }

// FNV-style over two pixels at a time in two independent lanes, so that the multiplications of
// a row do not all wait for one another.
std::uint64_t rowHash(const std::uint32_t* pixels, int count) {
    constexpr std::uint64_t prime = 1099511628211ull;
    std::uint64_t a = 1469598103934665603ull;
    std::uint64_t b = 0x9e3779b97f4a7c15ull;
    int x = 0;
    for (; x + 4 <= count; x += 4) {
        a = (a ^ (std::uint64_t(pixels[x]) << 32 | pixels[x + 1])) * prime;
        b = (b ^ (std::uint64_t(pixels[x + 2]) << 32 | pixels[x + 3])) * prime;
    }
    for (; x < count; ++x) a = (a ^ pixels[x]) * prime;
    return (a ^ (b >> 29)) * prime ^ b;
}

inline int greyOf(const uchar* pixel, PixelLayout layout) {
    QRgb rgba;
    if (layout.argbWords) {
        rgba = *reinterpret_cast<const QRgb*>(pixel);
    } else {
        rgba = qRgba(pixel[0], pixel[1], pixel[2], pixel[3]);
    }
    if (layout.premultiply) rgba = qPremultiply(rgba);
    return grey(qRed(rgba), qGreen(rgba), qBlue(rgba));
}

} // namespace

std::optional<ScrollingFrameFingerprint> ScrollingFrameFingerprint::make(const QImage& image) {
    if (image.isNull() || image.width() <= 0 || image.height() <= 0) return std::nullopt;
    const auto known = layout(image.format());
    // Rare formats are converted once; frames from the grabber never need it.
    const QImage converted = known ? QImage() : image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const QImage& source = known ? image : converted;
    const PixelLayout pixels = known.value_or(PixelLayout{true, false});

    const int sourceWidth = source.width();
    const int height = source.height();
    ScrollingFrameFingerprint result(std::min(maximumColumns, sourceWidth), height);
    const int columns = result.width_;

    // Each source column falls into one fingerprint column; a column is the mean of its pixels.
    std::vector<int> columnOf(sourceWidth);
    std::vector<int> pixelsIn(columns, 0);
    for (int x = 0; x < sourceWidth; ++x) {
        columnOf[x] = int(qint64(x) * columns / sourceWidth);
        ++pixelsIn[columnOf[x]];
    }
    // The rows' hashes take the left margin too: a listing's line numbers stand there, and lines
    // that differ only in them must not pass for one another. The right margin holds scroll bars,
    // whose thumbs move with every step.
    const Band band = result.band();
    const int hashFirst = 0;
    const int hashEnd = int(std::lower_bound(columnOf.begin(), columnOf.end(), band.first + band.count) - columnOf.begin());
    std::vector<int> sums(columns);
    for (int y = 0; y < height; ++y) {
        std::fill(sums.begin(), sums.end(), 0);
        const uchar* line = source.constScanLine(y);
        for (int x = 0; x < sourceWidth; ++x) sums[columnOf[x]] += greyOf(line + 4 * x, pixels);
        result.hashes_[std::size_t(height - 1 - y)] = rowHash(reinterpret_cast<const std::uint32_t*>(line) + hashFirst,
                                                             hashEnd - hashFirst);
        std::uint8_t* out = result.bytes_.data() + std::size_t(height - 1 - y) * columns;
        for (int column = 0; column < columns; ++column) {
            out[column] = std::uint8_t((sums[column] + pixelsIn[column] / 2) / pixelsIn[column]);
        }
    }
    return result;
}

ScrollingFrameFingerprint::Band ScrollingFrameFingerprint::band() const {
    const int margin = width_ < 20 ? 1 : width_ / 20;
    // Very narrow fingerprints would put the band past the row's end; it stays inside the row.
    const int first = std::min(margin, width_ - 1);
    const int count = std::min(std::max(1, width_ - 2 * margin), width_ - first);
    return {first, count};
}

int ScrollingFrameFingerprint::rowDifference(const std::uint8_t* a, const std::uint8_t* b, Band band) const {
    int sum = 0;
    for (int x = band.first; x < band.first + band.count; ++x) sum += std::abs(int(a[x]) - int(b[x]));
    return sum / band.count;
}

std::vector<bool> ScrollingFrameFingerprint::staticRows(const ScrollingFrameFingerprint& next, Band band) const {
    std::vector<bool> result(height_);
    for (int r = 0; r < height_; ++r)
        result[r] = hashes_[r] == next.hashes_[r] && rowDifference(row(r), next.row(r), band) < staticRowLimit;
    return result;
}

std::optional<int> ScrollingFrameFingerprint::displacement(const ScrollingFrameFingerprint& next,
                                                           std::optional<int> expected) const {
    const int rows = height_;
    if (!hasSameSize(next) || rows < 40) return std::nullopt;
    const Band band = this->band();
    const std::vector<bool> isStatic = staticRows(next, band);

    // What does not depend on the candidate is measured once per row.
    struct RowTraits {
        int texture = 0;
        int lowest = 255;
        int highest = 0;
    };
    auto traits = [&](const ScrollingFrameFingerprint& frame) {
        std::vector<RowTraits> result(rows);
        for (int r = 0; r < rows; ++r) {
            const std::uint8_t* current = frame.row(r);
            const std::uint8_t* below = frame.row(std::max(0, r - 1));
            RowTraits& t = result[r];
            for (int x = band.first; x < band.first + band.count; ++x) {
                t.texture += std::abs(int(current[x]) - int(below[x]));
                t.lowest = std::min<int>(t.lowest, current[x]);
                t.highest = std::max<int>(t.highest, current[x]);
            }
        }
        return result;
    };
    const std::vector<RowTraits> before = traits(*this);
    const std::vector<RowTraits> after = traits(next);

    const int largest = rows < 480 ? rows - 24 : rows - rows / 20;
    std::optional<double> zeroScore;
    std::optional<int> best;
    double bestScore = 0;
    // Per displacement that matches, the share of its compared rows whose pixels reappear exactly.
    std::vector<std::pair<int, double>> agreements;
    std::vector<double> scores;
    scores.reserve(160);
    for (int k = 0; k <= largest; ++k) {
        const int skipped = std::min(rows / 20, (rows - k) / 4);
        const int usable = rows - k - skipped;
        if (usable < 16) continue;
        const int samples = std::min(usable, 160);
        scores.clear();
        int agreeing = 0;
        for (int i = 0; i < samples; ++i) {
            const int r = skipped + (i * usable) / samples;
            const RowTraits& a = before[r];
            const RowTraits& b = after[r + k];
            const int contrast = std::max(a.highest, b.highest) - std::min(a.lowest, b.lowest);
            const bool textured = (a.texture + b.texture) / band.count >= 4;
            if (contrast <= 7 && !textured) continue;
            if (k > 0 && (isStatic[r] || isStatic[r + k])) continue;
            const std::uint8_t* p = row(r);
            const std::uint8_t* q = next.row(r + k);
            int sum = 0;
            for (int x = band.first; x < band.first + band.count; ++x) sum += std::abs(int(p[x]) - int(q[x]));
            scores.push_back(double(sum) / band.count);
            if (hashes_[r] == next.hashes_[r + k]) ++agreeing;
        }
        const int count = int(scores.size());
        const bool enough = usable <= 79 ? count > 3 : count >= samples / 20;
        if (!enough) continue;
        const int kept = count < 2 ? 1 : (4 * count) / 5;
        std::partial_sort(scores.begin(), scores.begin() + kept, scores.end());
        double total = 0;
        for (int i = 0; i < kept; ++i) total += scores[i];
        const double score = total / kept;
        if (k > 0 && score <= matchLimit) agreements.emplace_back(k, double(agreeing) / count);

        if (k == 0) {
            zeroScore = score;
        } else if (!expected) {
            // A later, larger displacement wins a near tie.
            if (!best || score <= bestScore + 0.05) {
                best = k;
                bestScore = score;
            }
        } else if (score <= matchLimit) {
            const int e = *expected;
            const int distance = std::abs(k - e);
            const int bestDistance = best ? std::abs(*best - e) : 0;
            if (!best || distance < bestDistance || (distance == bestDistance && score < bestScore)) {
                best = k;
                bestScore = score;
            }
        }
    }
    if (best && bestScore <= matchLimit) return exactly(*best, agreements);
    if (zeroScore && *zeroScore <= stillLimit) return 0;
    return std::nullopt;
}

std::optional<int> ScrollingFrameFingerprint::exactly(int chosen, const std::vector<std::pair<int, double>>& agreements) {
    // Screen grabs copy scrolled pixels unchanged, so the true displacement shows most rows again
    // exactly; look-alike lines match the squeezed rows at every multiple of their pitch.
    constexpr double reappearing = 0.5;
    constexpr double clearlyMore = 0.2;
    double chosenAgreement = 0;
    std::optional<std::pair<int, double>> mostAgreeing;
    for (const auto& candidate : agreements) {
        if (candidate.first == chosen) chosenAgreement = candidate.second;
        if (!mostAgreeing || candidate.second > mostAgreeing->second) mostAgreeing = candidate;
    }
    if (mostAgreeing && mostAgreeing->second >= reappearing && mostAgreeing->second > chosenAgreement + clearlyMore)
        return mostAgreeing->first;
    // Nothing reappears while rows elsewhere look just as alike: the content moved further than
    // the frames overlap.
    const bool lookAlikesElsewhere = std::any_of(agreements.begin(), agreements.end(), [&](const auto& candidate) {
        return std::abs(candidate.first - chosen) > 2;
    });
    if (chosenAgreement < reappearing && (!mostAgreeing || mostAgreeing->second < reappearing) && lookAlikesElsewhere)
        return std::nullopt;
    return chosen;
}

bool ScrollingFrameFingerprint::isConsistent(const ScrollingFrameFingerprint& next, int rows) const {
    if (rows <= 0 || rows >= height_ || !hasSameSize(next)) return false;
    const Band band = this->band();
    const std::vector<bool> isStatic = staticRows(next, band);
    int compared = 0;
    int mismatches = 0;
    for (int r = 0; r + rows < height_; ++r) {
        if (isStatic[r] || isStatic[r + rows]) continue;
        ++compared;
        if (rowDifference(row(r), next.row(r + rows), band) > 12) ++mismatches;
    }
    return compared >= 3 * mismatches;
}

bool ScrollingFrameFingerprint::matchesRowForRow(const ScrollingFrameFingerprint& next, int rows) const {
    if (rows <= 0 || rows >= height_ || !hasSameSize(next)) return false;
    const std::vector<bool> isStatic = staticRows(next, band());
    // A view that places its lines in units finer than pixels (a word processor's page) draws a
    // line anew a row higher or lower than the scroll moved it, wherever its place rounds the
    // other way: the line's rows reappear exactly one row off, but for one at its edge. Such a
    // line is no mismatch; look-alike lines at a wrong movement reappear neither there nor one row off.
    const auto offByOne = [&](int r) {
        const std::uint64_t now = next.hashes_[std::size_t(r + rows)];
        return (r > 0 && hashes_[std::size_t(r - 1)] == now) || (r + 1 < height_ && hashes_[std::size_t(r + 1)] == now);
    };
    // A blinking caret or a highlight under the pointer changes a block of rows or two; look-alike
    // lines that are not the same differ in every line.
    constexpr int blocksAllowed = 2;
    int compared = 0;
    int mismatched = 0;
    int blocks = 0;
    int blockRows = 0;
    int blockOffByOne = 0;
    const auto endBlock = [&] {
        const bool redrawnLine = blockOffByOne >= 2 && blockOffByOne >= blockRows - 1;
        if (blockRows > 0 && !redrawnLine) {
            ++blocks;
            mismatched += blockRows;
        }
        blockRows = blockOffByOne = 0;
    };
    for (int r = 0; r + rows < height_; ++r) {
        const bool skipped = isStatic[r] || isStatic[r + rows];
        if (!skipped) ++compared;
        if (skipped || hashes_[r] == next.hashes_[r + rows]) {
            endBlock();
            continue;
        }
        ++blockRows;
        blockOffByOne += offByOne(r);
    }
    endBlock();
    return mismatched == 0 || (blocks <= blocksAllowed && 4 * mismatched <= compared);
}

int ScrollingFrameFingerprint::fixedBottomRows(const ScrollingFrameFingerprint& next, int limit) const {
    if (!hasSameSize(next)) return 0;
    const std::vector<bool> isStatic = staticRows(next, band());
    const int most = std::clamp(limit, 0, height_);
    // Stored from the bottom up: row 0 is the bottom edge.
    int rows = 0;
    while (rows < most && isStatic[rows]) ++rows;
    return rows;
}

std::optional<int> ScrollingFrameFingerprint::fixedOverlayTop(const ScrollingFrameFingerprint& next, int rows) const {
    const int h = height_;
    if (rows < 1 || rows >= h || !hasSameSize(next)) return std::nullopt;
    const int scanned = std::min(h - rows, h / 2);
    if (scanned == 0) return std::nullopt;

    std::vector<std::uint8_t> sorted(width_);
    auto median = [&](const std::uint8_t* bytes) {
        std::copy(bytes, bytes + width_, sorted.begin());
        std::nth_element(sorted.begin(), sorted.begin() + width_ / 2, sorted.end());
        return int(sorted[width_ / 2]);
    };
    auto far = [](int a, int b) { return std::abs(a - b) >= visibleChange; };

    int blockRows = 0;
    int blockLast = 0;
    for (int r = 0; r < scanned; ++r) {
        const std::uint8_t* previous = row(r);
        const std::uint8_t* samePlace = next.row(r);
        const std::uint8_t* moved = next.row(r + rows);
        const std::uint8_t* previousAtMoved = row(r + rows);
        const int previousBackground = median(previous);
        const int newBackground = median(moved);
        int fixedPixels = 0;
        for (int x = 0; x < width_; ++x) {
            const int p = previous[x];
            if (!far(p, previousBackground)) continue;
            if (std::abs(p - samePlace[x]) > 3) continue;
            if (!far(p, moved[x])) continue;
            if (far(moved[x], newBackground) && std::abs(moved[x] - previousAtMoved[x]) <= 3) continue;
            ++fixedPixels;
        }
        if (fixedPixels < 2) continue;
        if (blockRows == 0) {
            blockRows = 1;
        } else if (r - blockLast >= 13) {
            break;
        } else {
            ++blockRows;
        }
        blockLast = r;
    }
    if (blockRows < 6) return std::nullopt;
    const int clearance = h < 320 ? 8 : h / 40;
    const int top = h - 1 - blockLast - clearance;
    if (h < 3 * (h - top)) return std::nullopt;
    return top;
}

std::optional<ScrollingFrameFingerprint::RowSpan>
ScrollingFrameFingerprint::changedRows(const ScrollingFrameFingerprint& next) const {
    if (!hasSameSize(next)) return std::nullopt;
    std::optional<RowSpan> span;
    // Rows are stored from the bottom up, so the last stored row that changed is the top one.
    for (int r = 0; r < height_; ++r) {
        // Exactly: the top rows of look-alike lines differ in a few pixels only.
        if (hashes_[r] == next.hashes_[r]) continue;
        const int fromTop = height_ - 1 - r;
        if (!span) span = RowSpan{fromTop, fromTop};
        span->top = fromTop;
    }
    return span;
}

std::optional<ScrollingFrameFingerprint::RowSpan>
ScrollingFrameFingerprint::movedRows(const ScrollingFrameFingerprint& next, int rows) const {
    if (!hasSameSize(next) || rows <= 0) return std::nullopt;
    std::optional<RowSpan> span;
    for (int fromTop = 0; fromTop + rows < height_; ++fromTop) {
        const std::uint64_t now = next.hashes_[std::size_t(height_ - 1 - fromTop)];
        const std::uint64_t came = hashes_[std::size_t(height_ - 1 - fromTop - rows)];
        const std::uint64_t stood = hashes_[std::size_t(height_ - 1 - fromTop)];
        if (now != came || now == stood) continue;
        if (!span) span = RowSpan{fromTop, fromTop};
        span->bottom = fromTop;
    }
    // The rows that came up were shown `rows` lower before.
    if (span) span->bottom += rows;
    return span;
}

namespace {

QRgb pixelAt(const QImage& image, int x, int y) { return reinterpret_cast<const QRgb*>(image.constScanLine(y))[x]; }

// Whether column `x` of `now` shows what that of `was` showed `rows` lower (0: in place), in
// every row both hold. Both images are of one size.
bool columnFollows(const QImage& now, const QImage& was, int x, int rows) {
    for (int y = 0; y + rows < was.height(); ++y)
        if (pixelAt(now, x, y) != pixelAt(was, x, y + rows)) return false;
    return true;
}

// The columns between the side panels that stood still beside a view (a list beside the details
// of its selected row), none without such a panel. From an edge to the first column whose
// content moved, a panel holds at least twice `limit` columns that kept their pixels; the view
// ends at the first of them. A view's blank margin, its scroll bar and a window's border hold
// far fewer.
std::optional<ScrollingFrameFingerprint::RowSpan> besideStillPanels(int width, int limit,
                                                                     const std::function<bool(int)>& moved,
                                                                     const std::function<bool(int)>& fixed,
                                                                     const std::function<bool(int)>& uniform) {
    const auto content = [&](int x) { return moved(x) && !uniform(x); };
    int first = 0;
    while (first < width && !content(first)) ++first;
    int last = width - 1;
    while (last > first && !content(last)) --last;
    if (first >= last) return std::nullopt;
    const auto stillColumns = [&](int from, int to) {
        int count = 0;
        for (int x = from; x < to; ++x) count += fixed(x) ? 1 : 0;
        return count;
    };
    ScrollingFrameFingerprint::RowSpan view{0, width - 1};
    if (stillColumns(last + 1, width) >= 2 * limit) {
        view.bottom = last;
        while (view.bottom + 1 < width && !fixed(view.bottom + 1)) ++view.bottom;
    }
    if (stillColumns(0, first) >= 2 * limit) {
        view.top = first;
        while (view.top > 0 && !fixed(view.top - 1)) --view.top;
    }
    if (view.top == 0 && view.bottom == width - 1) return std::nullopt;
    return view;
}

} // namespace

ScrollingFrameFingerprint::RowSpan ScrollingFrameFingerprint::columnsMovingWith(const QImage& before, const QImage& after,
                                                                              int rows, int limit) {
    const int width = before.width();
    const int height = before.height();
    RowSpan span{0, width - 1};
    if (after.size() != before.size() || rows <= 0 || rows >= height || width < 4 * limit) return span;
    const QImage was = before.convertToFormat(QImage::Format_RGB32);
    const QImage now = after.convertToFormat(QImage::Format_RGB32);
    const auto moved = [&](int x) { return columnFollows(now, was, x, rows); };
    // A column that stayed where it was without moving holds something fixed (a scroll arrow,
    // a collapsed side panel's handle); a uniform column moves as well as it stays.
    const auto fixed = [&](int x) { return columnFollows(now, was, x, 0) && !moved(x); };
    if (const auto view = besideStillPanels(width, limit, moved, fixed, [&](int x) {
            for (int y = 1; y < height; ++y)
                if (pixelAt(was, x, y) != pixelAt(was, x, 0)) return false;
            return true;
        })) {
        const QRect kept(view->top, 0, view->height(), height);
        RowSpan inner = columnsMovingWith(before.copy(kept), after.copy(kept), rows, limit);
        return {inner.top + view->top, inner.bottom + view->top};
    }
    // The innermost column near each edge that did not move bounds the content on that side.
    for (int x = limit - 1; x >= 0; --x) {
        if (!moved(x)) {
            span.top = x + 1;
            break;
        }
    }
    for (int x = width - limit; x < width; ++x) {
        if (!moved(x)) {
            span.bottom = x - 1;
            break;
        }
    }
    // Further in, the edge's furniture may stand beyond a side panel (a scroll bar left of a
    // collapsed side panel): the innermost fixed column there, and the columns next to it
    // inwards that did not move either, bound the content too.
    const int reach = std::min(3 * limit, width / 4);
    for (int x = reach - 1; x >= span.top; --x) {
        if (!fixed(x)) continue;
        while (x + 1 < width / 2 && !moved(x + 1)) ++x;
        span.top = x + 1;
        break;
    }
    for (int x = width - reach; x <= span.bottom; ++x) {
        if (!fixed(x)) continue;
        while (x - 1 >= width / 2 && !moved(x - 1)) --x;
        span.bottom = x - 1;
        break;
    }
    return span;
}

QRect ScrollingFrameFingerprint::changedColumns(const QImage& before, const QImage& after, int wide) {
    const QRect all = before.rect();
    if (after.size() != before.size() || before.isNull()) return all;
    const QImage was = before.convertToFormat(QImage::Format_RGB32);
    const QImage now = after.convertToFormat(QImage::Format_RGB32);
    const auto unchanged = [&](int x) { return columnFollows(now, was, x, 0); };
    int left = 0;
    while (left < was.width() && unchanged(left)) ++left;
    int right = was.width() - 1;
    while (right > left && unchanged(right)) --right;
    if (left >= right) return all;
    if (left < wide) left = 0;
    if (was.width() - 1 - right < wide) right = was.width() - 1;
    return QRect(left, 0, right - left + 1, was.height());
}

ScrollingFrameFingerprint::RowSpan ScrollingFrameFingerprint::movedWith(const ScrollingFrameFingerprint& next,
                                                                      RowSpan span, int rows) const {
    if (!hasSameSize(next) || rows <= 0) return span;
    const auto stored = [&](int fromTop) { return std::size_t(height_ - 1 - fromTop); };
    while (span.top > 0 && span.top - 1 + rows < height_ &&
           next.hashes_[stored(span.top - 1)] == hashes_[stored(span.top - 1 + rows)])
        --span.top;
    while (span.bottom + 1 < height_ && span.bottom + 1 - rows >= 0 &&
           hashes_[stored(span.bottom + 1)] == next.hashes_[stored(span.bottom + 1 - rows)])
        ++span.bottom;
    return span;
}

bool ScrollingFrameFingerprint::differsFrom(const ScrollingFrameFingerprint& other) const {
    if (!hasSameSize(other)) return true;
    std::size_t changed = 0;
    for (std::size_t i = 0; i < bytes_.size(); ++i) {
        if (std::abs(int(bytes_[i]) - int(other.bytes_[i])) >= visibleChange) ++changed;
    }
    return double(changed) > 0.002 * double(bytes_.size());
}

} // namespace zentrope

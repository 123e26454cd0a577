/*
 * Finds links in text lines and QR payloads and gives them pixel boxes. Text goes through the
 * platform's link detector, and each hit is then accepted, rewritten or rejected by its scheme and
 * host. QR payloads skip that detector and face a stricter check, because they must be a complete
 * web address on their own. Both routes yield the same link type, so a caller can join the lists
 * and merge them into one entry per address.
 */
#include "FoundLinkDetector.h"

#include "CharacterProperties.h"
#include "Graphemes.h"
#include "LinkDetector.h"

#include <QHash>

namespace zentrope::FoundLinkDetector {

namespace {

// Dropping the first 7 characters removes "mailto:", so the checks see just the address:
// "mailto:annexample.com" leaves "annexample.com", which has no @ and is rejected.
std::optional<FoundLink> emailLink(const QUrl& url) {
    const QString address = absoluteString(url).mid(7);
    if (!address.contains(u'@') || address.contains(u' ')) return std::nullopt;
    return FoundLink{FoundLink::Kind::email, url, {}, {}};
}

// Judges the host, and uses the shown text to learn whether the scheme was really written there or
// was supplied by the detector.
std::optional<FoundLink> webLink(const QUrl& url, QStringView shown) {
    const QString host = url.host(QUrl::FullyEncoded).toLower();
    // A host needs a dot strictly inside it: "localhost", ".example.com" and "example.com." all
    // fail.
    if (host.isEmpty() || !host.contains(u'.') || host.startsWith(u'.') || host.endsWith(u'.')) return std::nullopt;
    QUrl rebuilt = url;
    const QString shownLower = shown.toString().toLower();
    if (!shownLower.startsWith(QLatin1StringView("http://")) && !shownLower.startsWith(QLatin1StringView("https://"))) {
        const QStringList labels = host.split(u'.', Qt::SkipEmptyParts);
        const bool fileLike = !labels.isEmpty() && fileLikeEndings().contains(labels.last());
        if (fileLike && !host.startsWith(QLatin1StringView("www."))) {
            const QString path = url.path(QUrl::FullyEncoded);
            if (path.isEmpty() || path == u"/") return std::nullopt;
        }
        rebuilt.setScheme(QStringLiteral("https"));
    }
    if (!rebuilt.isValid()) return std::nullopt;
    return FoundLink{FoundLink::Kind::web, rebuilt, {}, {}};
}

bool isUsable(const Rect& rect) { return !rect.isNull() && !rect.isEmpty(); }

} // namespace

const QSet<QString>& fileLikeEndings() {
    static const QSet<QString> endings{
        "swift", "py", "md", "sh", "rs", "zip", "mov", "pl", "kt", "rb", "go", "ts", "js", "json",
        "yml", "yaml", "txt", "log", "cfg", "ini", "cc", "cpp", "java", "html", "css", "png", "jpg", "pdf"};
    return endings;
}

std::optional<FoundLink> link(const QUrl& url, QStringView shown) {
    const QString scheme = url.scheme().toLower();
    if (scheme == u"mailto") return emailLink(url);
    if (scheme == u"http" || scheme == u"https") return webLink(url, shown);
    return std::nullopt;
}

std::vector<TextMatch> matches(const QString& text) {
    std::vector<TextMatch> result;
    if (text.isEmpty()) return result;
    const auto detected = platform::LinkDetector::links(text);
    if (detected.empty()) return result;
    // Built only once a link is known to exist, so lines without links skip this work. The
    // detector's ranges count UTF-16 units while a match counts whole characters: after one emoji
    // and a space, unit 3 is character 2.
    const platform::GraphemeIndex characters(text);
    for (const platform::DetectedLink& found : detected) {
        const QUrl url(found.url, QUrl::TolerantMode);
        if (!url.isValid()) continue;
        const QStringView shown = QStringView(text).mid(found.range.location, found.range.length);
        if (auto accepted = link(url, shown)) {
            result.push_back({std::move(*accepted),
                              {characters.characterOffset(found.range.location),
                               characters.characterOffset(found.range.end())}});
        }
    }
    return result;
}

std::vector<FoundLink> links(const QStringList& lines) {
    std::vector<FoundLink> result;
    for (const QString& line : lines) {
        for (TextMatch& match : matches(line)) result.push_back(std::move(match.link));
    }
    return merged(result);
}

std::vector<FoundLink> links(const EditorTextIndex& index) {
    const Rect image(0, 0, index.imageSize().width, index.imageSize().height);
    std::vector<FoundLink> result;
    for (const EditorTextLine& line : index.lines()) {
        for (TextMatch& match : matches(line.text())) {
            const Rect box = line.bounds(match.range).standardized();
            // A link without a usable box is still kept, just with no place to show. The
            // intersection may come out empty for text outside the image; merging drops such a
            // box.
            if (!box.isEmpty()) match.link.rects = {box.intersected(image)};
            result.push_back(std::move(match.link));
        }
    }
    return merged(result);
}

std::vector<FoundLink> links(const std::vector<RecognisedBarcode>& barcodes, Size imageSize) {
    std::vector<FoundLink> result;
    for (const RecognisedBarcode& barcode : barcodes) {
        if (!barcode.payload) continue;
        const auto url = webURL(*barcode.payload);
        if (!url) continue;
        FoundLink found{FoundLink::Kind::web, *url, {}, {}};
        // Barcode bounds are fractions of the image, so they are clipped to the unit square before
        // scaling. In a 200 by 100 image, x 0.5, y 0.75, width 0.25, height 0.5 is cut to height
        // 0.25 and becomes 100, 75, 50, 25 in pixels.
        const Rect clipped = barcode.bounds.standardized().intersected(Rect(0, 0, 1, 1));
        if (!clipped.isNull() && clipped.width() > 0 && clipped.height() > 0 && imageSize.width > 0 &&
            imageSize.height > 0) {
            const Rect pixels(clipped.minX() * imageSize.width, clipped.minY() * imageSize.height,
                              clipped.width() * imageSize.width, clipped.height() * imageSize.height);
            if (!pixels.isEmpty()) {
                // The code's box goes into both lists, so the link can be located like any other
                // and still be known to come from a code.
                found.rects = {pixels};
                found.codeRects = {pixels};
            }
        }
        result.push_back(std::move(found));
    }
    return result;
}

std::optional<QUrl> webURL(const QString& payload) {
    // Strict parsing turns a payload with a space inside the host into an invalid URL instead of
    // repairing it. Only the outer whitespace is forgiven, by the trimming.
    const QUrl url(platform::trimmedWhitespaceAndNewlines(payload), QUrl::StrictMode);
    if (!url.isValid()) return std::nullopt;
    const QString scheme = url.scheme().toLower();
    if (scheme != u"http" && scheme != u"https") return std::nullopt;
    const QString host = url.host();
    if (host.isEmpty() || !host.contains(u'.')) return std::nullopt;
    return url;
}

std::vector<FoundLink> merged(const std::vector<FoundLink>& links) {
    std::vector<FoundLink> result;
    // Maps each address to its index in the result, not to a pointer, because the result may move
    // its elements as it grows. The scheme is part of the key, so http and https forms of one
    // address stay apart.
    QHash<QString, size_t> positions;
    for (const FoundLink& found : links) {
        const QString key = absoluteString(found.url).toLower();
        const auto known = positions.constFind(key);
        if (known == positions.cend()) {
            FoundLink kept{found.kind, found.url, {}, found.codeRects};
            for (const Rect& rect : found.rects) {
                if (isUsable(rect)) kept.rects.push_back(rect);
            }
            positions.insert(key, result.size());
            result.push_back(std::move(kept));
            continue;
        }
        // A repeat adds only its boxes; the kind and the URL stay those of the first occurrence.
        FoundLink& kept = result[*known];
        for (const Rect& rect : found.rects) {
            if (isUsable(rect)) kept.rects.push_back(rect);
        }
        for (const Rect& rect : found.codeRects) {
            if (isUsable(rect)) kept.codeRects.push_back(rect);
        }
    }
    return result;
}

} // namespace zentrope::FoundLinkDetector

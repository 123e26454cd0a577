/*
 * Does the image and file name work behind the automation actions: decoding bytes into a capture,
 * applying redaction findings and packing the result as a named PNG. The redacted path ends in
 * png, which takes its name from pngFileName, and both a caller's name and the dated fallback pass
 * through the same sanitising. Nothing here keeps state between calls.
 */
#include "ZentropeAutomationImageWork.h"

#include "CaptureFileNameTemplate.h"
#include "ImageImport.h"

#include <QTextBoundaryFinder>

namespace zentrope::ZentropeAutomationImageWork {

namespace {

// Counted in user-visible characters, not UTF-16 units, and before ".png" is added, so a full name
// can reach 204.
constexpr qsizetype maximumNameLength = 200;

bool isNewline(char32_t c) {
    return (c >= 0x0A && c <= 0x0D) || c == 0x85 || c == 0x2028 || c == 0x2029;
}

bool isSpaceOrNewline(char32_t c) {
    return isNewline(c) || QChar::isSpace(c);
}

QString trimmed(const QString& text) {
    const QList<uint> codes = text.toUcs4();
    qsizetype first = 0;
    // For text that is all white space, first climbs to last, the second loop does not run, and
    // the result is empty.
    qsizetype last = codes.size();
    while (first < last && isSpaceOrNewline(codes[first])) ++first;
    while (last > first && isSpaceOrNewline(codes[last - 1])) --last;
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(codes.constData()) + first, last - first);
}

// The first characters (as the user sees them) of the text.
QString prefixOfCharacters(const QString& text, qsizetype count) {
    // Cutting at grapheme boundaries keeps a base letter with its combining marks and does not
    // split a surrogate pair.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    qsizetype characters = 0;
    qsizetype end = 0;
    while (characters < count) {
        const qsizetype next = finder.toNextBoundary();
        // The text ran out before the count was reached, so it is returned whole: "abc" with a
        // count of 200 stays "abc".
        if (next < 0) return text;
        end = next;
        ++characters;
    }
    return text.left(end);
}

// "/", ":", "\", control and newline characters become "-"; white space trimmed; leading dots
// removed; at most 200 characters, trimmed again.
QString sanitised(const QString& name) {
    QString cleaned;
    for (char32_t c : name.toUcs4()) {
        const QChar::Category category = QChar::category(c);
        // Format characters, such as direction marks, count as control here. The line and
        // paragraph separators belong to neither category, hence the separate newline test below.
        const bool control = category == QChar::Other_Control || category == QChar::Other_Format;
        if (c == U'/' || c == U':' || c == U'\\' || control || isNewline(c)) {
            cleaned += QLatin1Char('-');
        } else {
            cleaned += QString::fromUcs4(&c, 1);
        }
    }
    // Trimming first exposes dots that stand behind spaces: " .name" becomes ".name" and then
    // "name". The last trim removes spaces uncovered by dropping dots or by the length cut.
    cleaned = trimmed(cleaned);
    qsizetype dots = 0;
    while (dots < cleaned.size() && cleaned.at(dots) == QLatin1Char('.')) ++dots;
    cleaned.remove(0, dots);
    return trimmed(prefixOfCharacters(cleaned, maximumNameLength));
}

// The name without the extension of its last path component.
QString withoutPathExtension(const QString& name) {
    const qsizetype componentStart = name.lastIndexOf(QLatin1Char('/')) + 1;
    const qsizetype dot = name.lastIndexOf(QLatin1Char('.'));
    // Covers a name without a dot, a dot in an earlier folder and a dot that starts the last
    // component. In "a.b/photo" the component starts at 4 and the dot is at 1, so the name stays
    // whole; "photo.tar.gz" loses only ".gz".
    if (dot <= componentStart) return name;
    return name.left(dot);
}

// Named as a workflow's save names its file, in the interface language.
QString datedName(const QDateTime& date) {
    using namespace CaptureFileNameTemplate;
    return sanitised(dated(spoken(standard), date, QTimeZone::systemTimeZone()));
}

} // namespace

std::expected<ActiveCapture, ZentropeAutomationError> capture(const QByteArray& imageData) {
    // Callers are other programs: a vector image could keep the decoder busy for minutes.
    ImageImport::Result result = ImageImport::load(imageData, ImageImport::VectorImages::refused);
    if (!result) return std::unexpected(ZentropeAutomationError::unreadableImage(result.error().message()));
    return std::move(*result);
}

// "dir/shot.jpg" becomes "dir-shot.png". The date steps in when no name was given or nothing is
// left of it, as with "...".
QString pngFileName(const std::optional<QString>& fileName, const QDateTime& date) {
    QString name = fileName ? sanitised(withoutPathExtension(*fileName)) : QString();
    if (name.isEmpty()) name = datedName(date);
    return name + QStringLiteral(".png");
}

std::expected<ZentropeAutomationImage, ZentropeAutomationError> png(const ActiveCapture& capture,
                                                                    const std::optional<QString>& fileName,
                                                                    const QDateTime& date) {
    // Nothing is encoded here: the capture must already hold its PNG bytes.
    if (!capture.pngData()) return std::unexpected(ZentropeAutomationError::encodingFailed());
    return ZentropeAutomationImage{*capture.pngData(), pngFileName(fileName, date)};
}

std::expected<ZentropeAutomationImage, ZentropeAutomationError> redacted(const ActiveCapture& capture,
                                                                         const ZentropeAutomationRedaction::Findings& findings,
                                                                         const std::optional<QString>& fileName,
                                                                         const ZentropeAutomationRedaction& redaction,
                                                                         RedactionStyle style) {
    // With no findings there is nothing to cover, so the capture's own PNG is returned.
    if (findings.empty()) return png(capture, fileName);
    std::optional<ActiveCapture> redactedCapture = redaction.redactedCapture(capture, findings, style);
    // There were findings but no redacted capture, so this must fail; falling back to the original
    // would hand out what the scan found.
    if (!redactedCapture) return std::unexpected(ZentropeAutomationError::scanFailed());
    return png(*redactedCapture, fileName);
}

} // namespace zentrope::ZentropeAutomationImageWork

/*
 * Ties each of the two formats to its stored name, pop-up title, name filter and extensions, and
 * sends a guide to the matching HTML or PDF builder. Text becomes a format by two rules: stored
 * values must match exactly, while file extensions match in any case and include "htm".
 */
#include "StepGuideFormat.h"

#include "StepGuideHTML.h"
#include "StepGuidePDF.h"
#include "ZentropeLocalisation.h"

namespace zentrope::StepGuideFormats {

QString rawValue(StepGuideFormat format) {
    return format == StepGuideFormat::html ? QStringLiteral("html") : QStringLiteral("pdf");
}

QString title(StepGuideFormat format) {
    return format == StepGuideFormat::html ? L("Web page (HTML)") : L("PDF document");
}

QString nameFilter(StepGuideFormat format) {
    return format == StepGuideFormat::html ? QStringLiteral("%1 (*.html *.htm)").arg(title(format))
                                           : QStringLiteral("%1 (*.pdf)").arg(title(format));
}

std::optional<StepGuideFormat> fromRawValue(const QString& raw) {
    if (raw == QLatin1String("pdf")) return StepGuideFormat::pdf;
    if (raw == QLatin1String("html")) return StepGuideFormat::html;
    return std::nullopt;
}

std::optional<StepGuideFormat> fromFileExtension(const QString& extension) {
    const QString lower = extension.toLower();
    if (lower == QLatin1String("pdf")) return StepGuideFormat::pdf;
    if (lower == QLatin1String("html") || lower == QLatin1String("htm")) return StepGuideFormat::html;
    return std::nullopt;
}

StepGuideFormat saved(const platform::UserDefaults& defaults) {
    const QVariant value = defaults.value(defaultsKey);
    // The type is checked before the text, so a stored value of another type counts as pdf even if
    // it could be converted to a string.
    return value.typeId() == QMetaType::QString && value.toString() == QLatin1String("html") ? StepGuideFormat::html
                                                                                             : StepGuideFormat::pdf;
}

void remember(StepGuideFormat format, platform::UserDefaults& defaults) {
    defaults.setValue(defaultsKey, rawValue(format));
}

std::optional<QByteArray> data(StepGuideFormat format, const StepGuide& guide) {
    if (format == StepGuideFormat::html) {
        const std::optional<QString> page = StepGuideHTML::document(guide, ZentropeLocalisation::language());
        if (!page) return std::nullopt;
        // UTF-8 has to match the charset that the page declares in its head.
        return page->toUtf8();
    }
    // The page size is looked up for each export, so it follows the system locale at that moment.
    return StepGuidePDF::data(guide, StepGuidePDF::defaultPageSize());
}

} // namespace zentrope::StepGuideFormats

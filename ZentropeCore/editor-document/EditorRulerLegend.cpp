/*
 * Assembles a ruler's legend: two fixed key hints, followed by a measurement line only when both
 * the orientation and the length are given.
 */
#include "EditorRulerLegend.h"

#include "ZentropeLocalisation.h"

#include <algorithm>

namespace zentrope::EditorRulerLegend {

const QString& verticalHint() {
    static const QString hint = L(QStringLiteral("Hold V for vertical ruler"));
    return hint;
}

const QString& horizontalHint() {
    static const QString hint = L(QStringLiteral("Hold H for horizontal ruler"));
    return hint;
}

QStringList lines(std::optional<EditorRulerOrientation> orientation, std::optional<std::int64_t> pixels) {
    QStringList result{verticalHint(), horizontalHint()};
    if (orientation && pixels) {
        // Lengths below 1 are raised to 1, so 0 and -5 both read "1 px".
        result << LF(QStringLiteral("%1$@ • %2$ld px"), displayName(*orientation),
                     static_cast<qlonglong>(std::max<std::int64_t>(1, *pixels)));
    }
    return result;
}

} // namespace zentrope::EditorRulerLegend

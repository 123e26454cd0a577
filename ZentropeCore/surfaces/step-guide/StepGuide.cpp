/*
 * Gives a guide and its steps their texts and sizes, with fallbacks for a missing caption, image
 * or title.
 */
#include "StepGuide.h"

#include "ZentropeLocalisation.h"

#include <algorithm>

namespace zentrope {

QString StepGuideStep::heading() const { return caption.isEmpty() ? LF("Step %1$ld", number) : caption; }

QString StepGuideStep::imageDescription() const {
    return caption.isEmpty() ? LF("Step %1$ld", number) : LF("Step %1$ld: %2$@", number, caption);
}

QSizeF StepGuideStep::pointSize() const {
    // A scale below 1 counts as 1: 300 pixels give 150 points at scale 2, but 300 at 0.5.
    const double s = std::max(scale, 1.0);
    if (!image) return {0, 0};
    return {image->width() / s, image->height() / s};
}

StepGuide::StepGuide(const QString& title, std::vector<Step> steps) : title_(title.trimmed()), steps_(std::move(steps)) {
    // Tested after trimming, so a title of spaces alone gets the default too.
    if (title_.isEmpty()) title_ = L("Zentrope Guide");
}

} // namespace zentrope

#pragma once

#include "EditorRulerOrientation.h"

#include <QString>
#include <QStringList>

#include <cstdint>
#include <optional>

namespace zentrope::EditorRulerLegend {

// "Hold V for vertical ruler", localised once and kept for the life of the process.
const QString& verticalHint();
// "Hold H for horizontal ruler", likewise.
const QString& horizontalHint();

// The two hints, and with both an orientation and a count a third line "<name> • <n> px".
QStringList lines(std::optional<EditorRulerOrientation> orientation, std::optional<std::int64_t> pixels);

} // namespace zentrope::EditorRulerLegend

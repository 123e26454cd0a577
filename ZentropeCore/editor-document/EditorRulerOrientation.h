#pragma once

#include <QString>

namespace zentrope {

// The axis a ruler measures along.
enum class EditorRulerOrientation { vertical, horizontal };

// "Vertical ruler" or "Horizontal ruler", localised.
QString displayName(EditorRulerOrientation orientation);

} // namespace zentrope

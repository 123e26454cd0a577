#pragma once

#include "StepGuide.h"

#include <QString>

#include <optional>

namespace zentrope::StepGuideHTML {

// The whole single-file web page, pictures inlined as Base64 PNG; none when a picture cannot
// be encoded.
std::optional<QString> document(const StepGuide& guide, const QString& language);

// The five HTML special characters as entities, the ampersand first.
QString escaped(const QString& text);

} // namespace zentrope::StepGuideHTML

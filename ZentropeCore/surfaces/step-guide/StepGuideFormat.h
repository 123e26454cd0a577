#pragma once

#include "StepGuide.h"
#include "UserDefaults.h"

#include <QByteArray>
#include <QString>

#include <optional>

namespace zentrope {

// The two files a step guide is written as, in pop-up order.
enum class StepGuideFormat { pdf, html };

namespace StepGuideFormats {

inline const QString defaultsKey = QStringLiteral("zentrope.stepGuide.format");
inline constexpr StepGuideFormat all[] = {StepGuideFormat::pdf, StepGuideFormat::html};

// "pdf" or "html": the stored value and the file extension.
QString rawValue(StepGuideFormat format);
// The localised pop-up title.
QString title(StepGuideFormat format);
// The save dialog's name filter.
QString nameFilter(StepGuideFormat format);
// Exactly "pdf" or "html".
std::optional<StepGuideFormat> fromRawValue(const QString& raw);
// pdf, html or htm in any case.
std::optional<StepGuideFormat> fromFileExtension(const QString& extension);

// html only when exactly "html" is stored; pdf otherwise.
StepGuideFormat saved(const platform::UserDefaults& defaults = *platform::UserDefaults::standard());
void remember(StepGuideFormat format, platform::UserDefaults& defaults = *platform::UserDefaults::standard());

// The file's bytes, or none when the document could not be made.
std::optional<QByteArray> data(StepGuideFormat format, const StepGuide& guide);

} // namespace StepGuideFormats

} // namespace zentrope

#pragma once

#include "StepGuide.h"
#include "StepGuideFormat.h"
#include "UserDefaults.h"

#include <QString>

#include <expected>
#include <functional>
#include <memory>
#include <optional>

class QFileDialog;
class QWidget;

namespace zentrope {

// The save dialog through which a board becomes a step guide file: it proposes the localised
// "Zentrope Guide" in the remembered format and folder, writes the chosen file atomically and
// remembers folder and format only after a file was written.
namespace StepGuideExportPanel {

// Opens the window-modal dialog and returns at once. At most one callback runs: none when the
// dialog is cancelled; onFailure with the error's text when there is one.
void begin(std::vector<StepGuide::Step> steps, QWidget* window, std::shared_ptr<platform::UserDefaults> defaults,
           std::function<void()> onSuccess, std::function<void(std::optional<QString>)> onFailure);

// The dialog, configured from the defaults but neither shown nor connected to a write.
QFileDialog* makeDialog(QWidget* window, const platform::UserDefaults& defaults);

// Where a confirmed name is written and as what: the format its extension names, else the
// selected one; the extension always becomes that format's ("htm" is written "html").
struct Target {
    QString path;
    StepGuideFormat format;
    bool operator==(const Target&) const = default;
};
Target target(const QString& confirmedPath, StepGuideFormat selected);

// Builds the guide titled after the file, writes it and remembers folder and format. Returns
// the written path, or the failure (with the system's text when writing failed).
std::expected<QString, std::optional<QString>> write(const std::vector<StepGuide::Step>& steps,
                                                     const QString& confirmedPath, StepGuideFormat selected,
                                                     platform::UserDefaults& defaults);

} // namespace StepGuideExportPanel

} // namespace zentrope

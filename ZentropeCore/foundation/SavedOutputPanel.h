#pragma once

#include "SavedImageFormat.h"
#include "UserDefaults.h"

#include <QImage>
#include <QString>

#include <expected>
#include <functional>

class QFileDialog;
class QWidget;

namespace zentrope {

// The one save sheet for an image the user saves to a file of their choice: it opens in the
// remembered folder with the remembered format and 1x choice, keeps the name's extension in step
// with the chosen format, writes the file atomically, reports failures and remembers the
// choices only after a file was written.
namespace SavedOutputPanel {

// Shows the sheet on the window and returns at once. The texts come already localised.
// onSuccess runs on the main thread after the file was written.
void begin(const QImage& image, double scale, const QString& defaultFileName, const QString& failureTitle,
           QWidget* window, std::function<void()> onSuccess = {});

// The sheet, configured from the defaults but neither shown nor connected to a save.
QFileDialog* makeSheet(const QString& defaultFileName, QWidget* window, const platform::UserDefaults& defaults);

// The name with the format's extension: one of the saved formats' extensions is replaced, any
// other dot belongs to the name.
QString replacingPathExtension(const QString& name, SavedImageFormat format);

// The folder the sheet opens in: the remembered one, else the pictures folder, else home.
QString initialFolder(const platform::UserDefaults& defaults);

// Where a confirmed name is written and in which format: the format its extension names, else
// the selected one; the extension always becomes that format's.
struct Target {
    QString path;
    SavedImageFormat format;
    bool operator==(const Target&) const = default;
};
Target target(const QString& confirmedPath, SavedImageFormat selectedFormat);

// Encodes the image for the target of the confirmed path, writes it atomically and then
// remembers the folder, format and 1x choice. Returns the written path, or the text that
// explains the failure (nothing is remembered then). Runs on any thread.
std::expected<QString, QString> save(const QImage& image, double scale, const QString& confirmedPath,
                                     SavedImageFormat selectedFormat, bool oneX, platform::UserDefaults& defaults);

} // namespace SavedOutputPanel

} // namespace zentrope

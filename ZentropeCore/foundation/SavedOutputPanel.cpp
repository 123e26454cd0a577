/*
 * Takes an image from the save sheet to a file. begin() has makeSheet() build the dialog; once it
 * is accepted, save() encodes and writes in the background, and the result returns to the main
 * thread. The naming rule in target() is applied twice, to the typed name while the dialog
 * confirms it and again in save(). Applying it to its own result changes nothing, so both steps
 * name the same file.
 */
#include "SavedOutputPanel.h"

#include "CheckedFileWriter.h"
#include "Dispatch.h"
#include "SavedImageEncoder.h"
#include "SavedOutputAccessoryView.h"
#include "SavedOutputPreferences.h"
#include "SaveFileDialog.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QStandardPaths>

namespace zentrope::SavedOutputPanel {
namespace {

QString nameFilter(SavedImageFormat format) {
    QString patterns = QStringLiteral("*.") + fileExtension(format);
    // Both spellings are listed, so existing ".jpg" files show up in the dialog as well: "JPEG
    // (*.jpeg *.jpg)".
    if (format == SavedImageFormat::jpeg) patterns += QStringLiteral(" *.jpg");
    return QStringLiteral("%1 (%2)").arg(popUpTitle(format), patterns);
}

// Follows the chosen format in the name field; an empty name stays empty rather than becoming
// a hidden ".png".
void replaceNameExtension(QFileDialog& sheet, SavedImageFormat format) {
    QLineEdit* field = SaveFileDialog::nameField(sheet);
    if (field && !field->text().isEmpty()) field->setText(replacingPathExtension(field->text(), format));
}

// Searches the sheet's children because the naming callback in makeSheet() is handed over before
// the accessory exists.
SavedImageFormat selectedFormat(const QFileDialog& sheet) {
    const auto* accessory = sheet.findChild<SavedOutputAccessoryView*>();
    return accessory ? accessory->format() : SavedImageFormat::png;
}

void showFailure(const QString& failureTitle, const QString& informativeText, QWidget* window) {
    QMessageBox alert(QMessageBox::Warning, QString(), failureTitle, QMessageBox::Ok, window);
    alert.setInformativeText(ZentropeLocalisation::systemReason(informativeText));
    // Runs after the informative text is set, so that its label is covered too. Plain text keeps a
    // "<" or "&" in a message from being read as markup.
    for (QLabel* label : alert.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    alert.exec();
}

} // namespace

QString replacingPathExtension(const QString& name, SavedImageFormat format) {
    // An extension that already names the format stays as typed: "ed.jpg" or a camera's
    // "IMG_1.JPG" chosen to be replaced must not become a second file beside it.
    if (savedImageFormatFromFileExtension(SaveFileDialog::extension(name)) == format) return name;
    // The callback decides which endings may be replaced: for PDF "shot.JPG" becomes "shot.pdf",
    // while the ".2" of "Setup v1.2" is no saved format and stays, giving "Setup v1.2.pdf".
    return SaveFileDialog::withExtension(name, fileExtension(format), [](const QString& extension) {
        return savedImageFormatFromFileExtension(extension).has_value();
    });
}

QString initialFolder(const platform::UserDefaults& defaults) {
    if (const std::optional<QString> folder = SavedOutputPreferences::lastFolder(defaults)) return *folder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    // Qt may name a pictures folder that does not exist, hence the check on disk.
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

Target target(const QString& confirmedPath, SavedImageFormat selectedFormat) {
    // A typed extension wins over the pop-up: "notes.JPG" with PNG selected is written as JPEG
    // under that very name. "shot.tiff" names no saved format, so the selected PNG applies and the
    // file becomes "shot.tiff.png".
    const SavedImageFormat format =
        savedImageFormatFromFileExtension(SaveFileDialog::extension(confirmedPath)).value_or(selectedFormat);
    return {replacingPathExtension(confirmedPath, format), format};
}

std::expected<QString, QString> save(const QImage& image, double scale, const QString& confirmedPath,
                                     SavedImageFormat selectedFormat, bool oneX, platform::UserDefaults& defaults) {
    const Target file = target(confirmedPath, selectedFormat);
    const std::optional<QByteArray> bytes = SavedImageEncoder::data(image, file.format, oneX, scale);
    if (!bytes) return std::unexpected(L("Zentrope could not encode the selected image format."));

    if (const auto written = platform::CheckedFileWriter::write(file.path, *bytes); !written)
        return std::unexpected(written.error().reason);
    SavedOutputPreferences::rememberFolder(file.path, defaults);
    // Stores the format actually written, not the one selected: after "notes.JPG" with PNG
    // selected, the next sheet opens with JPEG.
    SavedOutputPreferences::setFormat(file.format, defaults);
    SavedOutputPreferences::setSaveAtOneX(oneX, defaults);
    return file.path;
}

// The caller sees to the sheet's deletion; begin() does so by letting it delete itself on close.
QFileDialog* makeSheet(const QString& defaultFileName, QWidget* window, const platform::UserDefaults& defaults) {
    const SavedImageFormat format = SavedOutputPreferences::format(defaults);
    QFileDialog* sheet = SaveFileDialog::make(
        window, initialFolder(defaults),
        [](const QFileDialog& dialog, const QString& typed) { return target(typed, selectedFormat(dialog)).path; });
    sheet->setNameFilter(nameFilter(format));
    SaveFileDialog::setName(*sheet, replacingPathExtension(defaultFileName, format));

    auto* accessory = new SavedOutputAccessoryView(format, SavedOutputPreferences::saveAtOneX(defaults), sheet);
    // A weak pointer, because the callback is stored in a child of the sheet and must do nothing
    // once the sheet is gone.
    accessory->onFormatChange = [weakSheet = QPointer<QFileDialog>(sheet)](SavedImageFormat chosen) {
        if (!weakSheet) return;
        weakSheet->setNameFilter(nameFilter(chosen));
        replaceNameExtension(*weakSheet, chosen);
    };
    SaveFileDialog::addAccessory(*sheet, accessory);
    return sheet;
}

void begin(const QImage& image, double scale, const QString& defaultFileName, const QString& failureTitle,
           QWidget* window, std::function<void()> onSuccess) {
    // The shared pointer is copied into the background task, which keeps the defaults alive until
    // the save has ended.
    const std::shared_ptr<platform::UserDefaults> defaults = platform::UserDefaults::standard();
    QFileDialog* sheet = makeSheet(defaultFileName, window, *defaults);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QFileDialog::finished, sheet,
                     [=, window = QPointer<QWidget>(window), onSuccess = std::move(onSuccess)](int result) {
        // The window the sheet came from takes the keyboard back: a window manager on a busy
        // machine left the focus on the closed sheet, and the keys after it went nowhere.
        if (window && window->isVisible()) window->activateWindow();
        const QString path = sheet->selectedFiles().value(0);
        if (result != QDialog::Accepted || path.isEmpty()) return;
        // What the save needs is copied out of the sheet now: the sheet deletes itself on closing
        // and may be gone while the encoding still runs.
        const auto* accessory = sheet->findChild<SavedOutputAccessoryView*>();
        const SavedImageFormat format = accessory ? accessory->format() : SavedImageFormat::png;
        const bool oneX = accessory && accessory->oneX();
        // Encoding a tall capture takes a while; the interface stays responsive meanwhile.
        platform::globalAsync([=] {
            const auto outcome = save(image, scale, path, format, oneX, *defaults);
            // Widgets may only be used on the main thread, so the alert and the callback are sent
            // there. If the window was destroyed meanwhile, its weak pointer is null and the alert
            // appears without a parent.
            platform::mainAsync([=] {
                if (!outcome) {
                    showFailure(failureTitle, outcome.error(), window);
                } else if (onSuccess) {
                    onSuccess();
                }
            });
        }, platform::QualityOfService::userInitiated);
    });
    sheet->open();
}

} // namespace zentrope::SavedOutputPanel

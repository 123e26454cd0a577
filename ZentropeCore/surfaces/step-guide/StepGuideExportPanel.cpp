/*
 * Carries a board's steps from the save dialog to a written file. begin shows the dialog that
 * makeDialog builds and, once a name is accepted, hands the path and the pop-up's format to write.
 * There target settles the final path and format, the guide is built and encoded, and the bytes go
 * to disk before the preferences change. The dialog resolves typed names through the same target,
 * so both follow one extension rule.
 */
#include "StepGuideExportPanel.h"

#include "CheckedFileWriter.h"
#include "SaveFileDialog.h"
#include "SavedOutputPanel.h"
#include "SavedOutputPreferences.h"
#include "StepGuideFormatAccessoryView.h"
#include "ZentropeLocalisation.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QLineEdit>
#include <QPointer>

namespace zentrope::StepGuideExportPanel {
namespace {

// The lambda tells which extensions count as a format and may be replaced. "Guide.HTM" becomes
// "Guide.html", while "notes.txt" keeps its ending and becomes "notes.txt.html".
QString withFormatExtension(const QString& path, StepGuideFormat format) {
    return SaveFileDialog::withExtension(path, StepGuideFormats::rawValue(format), [](const QString& extension) {
        return StepGuideFormats::fromFileExtension(extension).has_value();
    });
}

// Finds the pop-up among the dialog's children, so it depends on makeDialog having added it; a
// dialog without one counts as pdf.
StepGuideFormat selectedFormat(const QFileDialog& dialog) {
    const auto* accessory = dialog.findChild<StepGuideFormatAccessoryView*>();
    return accessory ? accessory->format() : StepGuideFormat::pdf;
}

} // namespace

Target target(const QString& confirmedPath, StepGuideFormat selected) {
    // A typed extension beats the pop-up: "Setup v1.2.pdf" with html selected stays a PDF.
    const StepGuideFormat format =
        StepGuideFormats::fromFileExtension(SaveFileDialog::extension(confirmedPath)).value_or(selected);
    return {withFormatExtension(confirmedPath, format), format};
}

std::expected<QString, std::optional<QString>> write(const std::vector<StepGuide::Step>& steps,
                                                     const QString& confirmedPath, StepGuideFormat selected,
                                                     platform::UserDefaults& defaults) {
    const Target file = target(confirmedPath, selected);
    // The title comes from the resolved path, so "Setup v1.2" is first completed to "Setup
    // v1.2.html" and the title keeps its dot.
    const StepGuide guide(QFileInfo(SaveFileDialog::withoutExtension(file.path)).fileName(), steps);
    const std::optional<QByteArray> bytes = StepGuideFormats::data(file.format, guide);
    // A guide that cannot be encoded fails before the disk is touched, and carries no text because
    // there is no system error to report.
    if (!bytes) return std::unexpected(std::nullopt);
    if (const auto written = platform::CheckedFileWriter::write(file.path, *bytes); !written)
        return std::unexpected(written.error().reason);
    // Reached after a successful write, so a failed export leaves the defaults as they were. The
    // format stored is the one written, which may differ from the one selected.
    SavedOutputPreferences::rememberFolder(file.path, defaults);
    StepGuideFormats::remember(file.format, defaults);
    return file.path;
}

QFileDialog* makeDialog(QWidget* window, const platform::UserDefaults& defaults) {
    const StepGuideFormat format = StepGuideFormats::saved(defaults);
    // The format is read when the callback runs, so a later pop-up change affects how a typed name
    // is resolved.
    QFileDialog* dialog = SaveFileDialog::make(
        window, SavedOutputPanel::initialFolder(defaults),
        [](const QFileDialog& shown, const QString& typed) { return target(typed, selectedFormat(shown)).path; });
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setNameFilter(StepGuideFormats::nameFilter(format));
    SaveFileDialog::setName(*dialog, L("Zentrope Guide") + QLatin1Char('.') + StepGuideFormats::rawValue(format));

    auto* accessory = new StepGuideFormatAccessoryView(format, dialog);
    // The accessory stores this callback, so it holds the dialog through a QPointer, which turns
    // null once the dialog is destroyed.
    accessory->onChange = [weak = QPointer<QFileDialog>(dialog)](StepGuideFormat chosen) {
        if (!weak) return;
        weak->setNameFilter(StepGuideFormats::nameFilter(chosen));
        QLineEdit* field = SaveFileDialog::nameField(*weak);
        // An empty name is left empty instead of becoming a bare extension.
        if (field && !field->text().isEmpty())
            field->setText(withFormatExtension(field->text(), chosen));
    };
    SaveFileDialog::addAccessory(*dialog, accessory);
    return dialog;
}

void begin(std::vector<StepGuide::Step> steps, QWidget* window, std::shared_ptr<platform::UserDefaults> defaults,
           std::function<void()> onSuccess, std::function<void(std::optional<QString>)> onFailure) {
    if (!defaults) defaults = platform::UserDefaults::standard();
    QFileDialog* dialog = makeDialog(window, *defaults);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // The handler owns the steps, the callbacks and a share of the defaults, because begin has
    // returned long before the user answers.
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, steps = std::move(steps), defaults, onSuccess = std::move(onSuccess),
                      onFailure = std::move(onFailure)](int result) {
        // value(0) yields an empty string when nothing is selected, which the next line treats
        // like a cancel.
        const QString path = dialog->selectedFiles().value(0);
        if (result != QDialog::Accepted || path.isEmpty()) return;
        const auto written = write(steps, path, selectedFormat(*dialog), *defaults);
        if (!written) {
            if (onFailure) onFailure(written.error());
        } else if (onSuccess) {
            onSuccess();
        }
    });
    dialog->open();
}

} // namespace zentrope::StepGuideExportPanel

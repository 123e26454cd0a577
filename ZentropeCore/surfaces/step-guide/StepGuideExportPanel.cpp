#include "StepGuideExportPanel.h"

#include "SavedOutputPanel.h"
#include "SavedOutputPreferences.h"
#include "StepGuideFormatAccessoryView.h"
#include "ZentropeLocalisation.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QPointer>
#include <QSaveFile>

namespace zentrope::StepGuideExportPanel {
namespace {

// The position of the last extension's dot in the path's last component; -1 when there is
// none (a leading dot starts a hidden name, not an extension).
qsizetype extensionDot(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? dot : -1;
}

QString withoutExtension(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QLineEdit* nameField(const QFileDialog& dialog) {
    return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit"));
}

StepGuideFormat selectedFormat(const QFileDialog& dialog) {
    const auto* accessory = dialog.findChild<StepGuideFormatAccessoryView*>();
    return accessory ? accessory->format() : StepGuideFormat::pdf;
}

// Before the dialog confirms a name, the name becomes the one that will be written, so that the
// dialog's overwrite question is asked about the file that is actually replaced.
class GuideDialog final : public QFileDialog {
public:
    explicit GuideDialog(QWidget* parent) : QFileDialog(parent) {}

    void accept() override {
        if (QLineEdit* field = nameField(*this); field && !field->text().isEmpty()) {
            const QString typed = field->text();
            if (!QFileInfo(directory().absoluteFilePath(typed)).isDir()) {
                const QString fixed = target(typed, selectedFormat(*this)).path;
                if (fixed != typed) field->setText(fixed);
            }
        }
        QFileDialog::accept();
    }
};

} // namespace

Target target(const QString& confirmedPath, StepGuideFormat selected) {
    const qsizetype dot = extensionDot(confirmedPath);
    const QString extension = dot < 0 ? QString() : confirmedPath.mid(dot + 1);
    const StepGuideFormat format = StepGuideFormats::fromFileExtension(extension).value_or(selected);
    return {withoutExtension(confirmedPath) + QLatin1Char('.') + StepGuideFormats::rawValue(format), format};
}

std::expected<QString, std::optional<QString>> write(const std::vector<StepGuide::Step>& steps,
                                                     const QString& confirmedPath, StepGuideFormat selected,
                                                     platform::UserDefaults& defaults) {
    const Target file = target(confirmedPath, selected);
    const StepGuide guide(QFileInfo(withoutExtension(file.path)).fileName(), steps);
    const std::optional<QByteArray> bytes = StepGuideFormats::data(file.format, guide);
    if (!bytes) return std::unexpected(std::nullopt);
    QSaveFile output(file.path);
    if (!output.open(QIODevice::WriteOnly) || output.write(*bytes) != bytes->size() || !output.commit())
        return std::unexpected(output.errorString());
    SavedOutputPreferences::rememberFolder(file.path, defaults);
    StepGuideFormats::remember(file.format, defaults);
    return file.path;
}

QFileDialog* makeDialog(QWidget* window, const platform::UserDefaults& defaults) {
    const StepGuideFormat format = StepGuideFormats::saved(defaults);
    auto* dialog = new GuideDialog(window);
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setWindowModality(Qt::WindowModal);
    dialog->setDirectory(SavedOutputPanel::initialFolder(defaults));
    dialog->setNameFilter(StepGuideFormats::nameFilter(format));
    const QString name = L("Zentrope Guide") + QLatin1Char('.') + StepGuideFormats::rawValue(format);
    if (QLineEdit* field = nameField(*dialog)) field->setText(name);
    else dialog->selectFile(name);

    auto* accessory = new StepGuideFormatAccessoryView(format, dialog);
    accessory->onChange = [weak = QPointer<QFileDialog>(dialog)](StepGuideFormat chosen) {
        if (!weak) return;
        weak->setNameFilter(StepGuideFormats::nameFilter(chosen));
        QLineEdit* field = nameField(*weak);
        if (field && !field->text().isEmpty())
            field->setText(withoutExtension(field->text()) + QLatin1Char('.') + StepGuideFormats::rawValue(chosen));
    };
    if (auto* grid = qobject_cast<QGridLayout*>(dialog->layout())) {
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (dialog->layout()) {
        dialog->layout()->addWidget(accessory);
    }
    return dialog;
}

void begin(std::vector<StepGuide::Step> steps, QWidget* window, std::shared_ptr<platform::UserDefaults> defaults,
           std::function<void()> onSuccess, std::function<void(std::optional<QString>)> onFailure) {
    if (!defaults) defaults = platform::UserDefaults::standard();
    QFileDialog* dialog = makeDialog(window, *defaults);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(dialog, &QFileDialog::finished, dialog,
                     [dialog, steps = std::move(steps), defaults, onSuccess = std::move(onSuccess),
                      onFailure = std::move(onFailure)](int result) {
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

#include "SavedOutputPanel.h"

#include "Dispatch.h"
#include "SavedImageEncoder.h"
#include "SavedOutputAccessoryView.h"
#include "SavedOutputPreferences.h"
#include "ZentropeLocalisation.h"

#include <QDir>
#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QSaveFile>
#include <QStandardPaths>

namespace zentrope::SavedOutputPanel {
namespace {

// The position of the last extension's dot in the path's last component; -1 when there is
// none (a leading dot starts a hidden name, not an extension).
qsizetype extensionDot(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? dot : -1;
}

QString pathExtension(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString nameFilter(SavedImageFormat format) {
    QString patterns = QStringLiteral("*.") + fileExtension(format);
    if (format == SavedImageFormat::jpeg) patterns += QStringLiteral(" *.jpg");
    return QStringLiteral("%1 (%2)").arg(popUpTitle(format), patterns);
}

// The non-native dialog's name field.
QLineEdit* nameField(const QFileDialog& sheet) { return sheet.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

void setName(QFileDialog& sheet, const QString& name) {
    if (QLineEdit* field = nameField(sheet)) {
        field->setText(name);
    } else {
        sheet.selectFile(name);
    }
}

// Follows the chosen format in the name field; an empty name stays empty rather than becoming
// a hidden ".png".
void replaceNameExtension(QFileDialog& sheet, SavedImageFormat format) {
    QLineEdit* field = nameField(sheet);
    if (field && !field->text().isEmpty()) field->setText(replacingPathExtension(field->text(), format));
}

SavedImageFormat selectedFormat(const QFileDialog& sheet) {
    const auto* accessory = sheet.findChild<SavedOutputAccessoryView*>();
    return accessory ? accessory->format() : SavedImageFormat::png;
}

// Before the dialog confirms a name, the name becomes the one that will be written, so that the
// dialog's overwrite question is asked about the file that is actually replaced.
class SaveSheet final : public QFileDialog {
public:
    explicit SaveSheet(QWidget* parent) : QFileDialog(parent) {}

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

void showFailure(const QString& failureTitle, const QString& informativeText, QWidget* window) {
    QMessageBox alert(QMessageBox::Warning, QString(), failureTitle, QMessageBox::Ok, window);
    alert.setInformativeText(informativeText);
    alert.exec();
}

} // namespace

QString replacingPathExtension(const QString& name, SavedImageFormat format) {
    const qsizetype dot = extensionDot(name);
    return (dot < 0 ? name : name.left(dot)) + QLatin1Char('.') + fileExtension(format);
}

QString initialFolder(const platform::UserDefaults& defaults) {
    if (const std::optional<QString> folder = SavedOutputPreferences::lastFolder(defaults)) return *folder;
    const QString pictures = QStandardPaths::writableLocation(QStandardPaths::PicturesLocation);
    if (!pictures.isEmpty() && QFileInfo(pictures).isDir()) return pictures;
    return QDir::homePath();
}

Target target(const QString& confirmedPath, SavedImageFormat selectedFormat) {
    const SavedImageFormat format =
        savedImageFormatFromFileExtension(pathExtension(confirmedPath)).value_or(selectedFormat);
    return {replacingPathExtension(confirmedPath, format), format};
}

std::expected<QString, QString> save(const QImage& image, double scale, const QString& confirmedPath,
                                     SavedImageFormat selectedFormat, bool oneX, platform::UserDefaults& defaults) {
    const Target file = target(confirmedPath, selectedFormat);
    const std::optional<QByteArray> bytes = SavedImageEncoder::data(image, file.format, oneX, scale);
    if (!bytes) return std::unexpected(L("Zentrope could not encode the selected image format."));

    QSaveFile output(file.path);
    if (!output.open(QIODevice::WriteOnly) || output.write(*bytes) != bytes->size() || !output.commit()) {
        return std::unexpected(output.errorString());
    }
    SavedOutputPreferences::rememberFolder(file.path, defaults);
    SavedOutputPreferences::setFormat(file.format, defaults);
    SavedOutputPreferences::setSaveAtOneX(oneX, defaults);
    return file.path;
}

QFileDialog* makeSheet(const QString& defaultFileName, QWidget* window, const platform::UserDefaults& defaults) {
    const SavedImageFormat format = SavedOutputPreferences::format(defaults);
    auto* sheet = new SaveSheet(window);
    sheet->setOption(QFileDialog::DontUseNativeDialog);
    sheet->setAcceptMode(QFileDialog::AcceptSave);
    sheet->setFileMode(QFileDialog::AnyFile);
    sheet->setDirectory(initialFolder(defaults));
    sheet->setNameFilter(nameFilter(format));
    setName(*sheet, replacingPathExtension(defaultFileName, format));

    auto* accessory = new SavedOutputAccessoryView(format, SavedOutputPreferences::saveAtOneX(defaults), sheet);
    accessory->onFormatChange = [weakSheet = QPointer<QFileDialog>(sheet)](SavedImageFormat chosen) {
        if (!weakSheet) return;
        weakSheet->setNameFilter(nameFilter(chosen));
        replaceNameExtension(*weakSheet, chosen);
    };
    if (auto* grid = qobject_cast<QGridLayout*>(sheet->layout())) {
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    } else if (sheet->layout()) {
        sheet->layout()->addWidget(accessory);
    }
    return sheet;
}

void begin(const QImage& image, double scale, const QString& defaultFileName, const QString& failureTitle,
           QWidget* window, std::function<void()> onSuccess) {
    const std::shared_ptr<platform::UserDefaults> defaults = platform::UserDefaults::standard();
    QFileDialog* sheet = makeSheet(defaultFileName, window, *defaults);
    sheet->setAttribute(Qt::WA_DeleteOnClose);
    QObject::connect(sheet, &QFileDialog::finished, sheet,
                     [=, window = QPointer<QWidget>(window), onSuccess = std::move(onSuccess)](int result) {
        const QString path = sheet->selectedFiles().value(0);
        if (result != QDialog::Accepted || path.isEmpty()) return;
        const auto* accessory = sheet->findChild<SavedOutputAccessoryView*>();
        const SavedImageFormat format = accessory ? accessory->format() : SavedImageFormat::png;
        const bool oneX = accessory && accessory->oneX();
        // Encoding a tall capture takes a while; the interface stays responsive meanwhile.
        platform::globalAsync([=] {
            const auto outcome = save(image, scale, path, format, oneX, *defaults);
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

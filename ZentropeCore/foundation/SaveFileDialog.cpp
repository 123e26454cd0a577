/*
 * Builds a save dialog that rewrites the typed name just before Qt confirms it, and splits or
 * replaces extensions in paths. make() hands the fixer to a QFileDialog subclass, whose accept()
 * edits the name field and then lets the base class carry on. The extension functions share
 * extensionDot(), so they agree on where an extension begins, and they look only at the text, not
 * at the disk.
 */
#include "SaveFileDialog.h"

#include "FileDialogColumns.h"

#include <QFileDialog>
#include <QFileInfo>
#include <QGridLayout>
#include <QLineEdit>

namespace zentrope::SaveFileDialog {
namespace {

class NameFixingDialog final : public QFileDialog {
public:
    NameFixingDialog(QWidget* parent, NameFixer fixName)
        : QFileDialog(parent), fixName_(std::move(fixName)) {}

    void accept() override {
        if (QLineEdit* field = nameField(*this); field && !field->text().isEmpty()) {
            const QString typed = field->text();
            // Accepting a folder's name makes Qt enter that folder, so the name must reach it
            // unchanged. Relative names are resolved against the folder on display.
            if (!QFileInfo(directory().absoluteFilePath(typed)).isDir()) {
                const QString fixed = fixName_(*this, typed);
                if (fixed != typed) field->setText(fixed);
            }
        }
        QFileDialog::accept();
    }

private:
    NameFixer fixName_;
};

// At least one character must stand between the last slash and the dot. In "/a/.cfg" the slash is
// at 2 and the dot at 3, which gives -1; in "/a/x.cfg" the dot at 4 counts. Without a slash its
// index is -1, so the dot of ".cfg" at 0 is refused as well.
qsizetype extensionDot(const QString& path) {
    const qsizetype slash = path.lastIndexOf(QLatin1Char('/'));
    const qsizetype dot = path.lastIndexOf(QLatin1Char('.'));
    return dot > slash + 1 ? dot : -1;
}

} // namespace

// A given window becomes the parent and deletes the dialog with itself; with a null window the
// caller owns the dialog.
QFileDialog* make(QWidget* window, const QString& folder, NameFixer fixName) {
    auto* dialog = new NameFixingDialog(window, std::move(fixName));
    // Set before the other properties, since it decides which dialog they apply to. The name field
    // and the grid looked up below belong to Qt's widget dialog.
    dialog->setOption(QFileDialog::DontUseNativeDialog);
    dialog->setAcceptMode(QFileDialog::AcceptSave);
    dialog->setFileMode(QFileDialog::AnyFile);
    dialog->setDirectory(folder);
    platform::fitColumnTitles(*dialog);
    return dialog;
}

QLineEdit* nameField(const QFileDialog& dialog) { return dialog.findChild<QLineEdit*>(QStringLiteral("fileNameEdit")); }

void setName(QFileDialog& dialog, const QString& name) {
    if (QLineEdit* field = nameField(dialog))
        field->setText(name);
    else
        dialog.selectFile(name);
}

void addAccessory(QFileDialog& dialog, QWidget* accessory) {
    // Rows count from zero, so rowCount() names a new row below the last one.
    if (auto* grid = qobject_cast<QGridLayout*>(dialog.layout()))
        grid->addWidget(accessory, grid->rowCount(), 0, 1, grid->columnCount());
    else if (dialog.layout())
        dialog.layout()->addWidget(accessory);
}

QString extension(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? QString() : path.mid(dot + 1);
}

QString withoutExtension(const QString& path) {
    const qsizetype dot = extensionDot(path);
    return dot < 0 ? path : path.left(dot);
}

QString withExtension(const QString& path, const QString& newExtension,
                      const std::function<bool(const QString& extension)>& isKnown) {
    // A name that ends in its dot ("name.") has an empty extension, which is replaced too.
    const qsizetype dot = extensionDot(path);
    // The test for a final dot comes first, so isKnown is not asked about an empty extension.
    const bool replaces = dot >= 0 && (dot == path.size() - 1 || isKnown(path.mid(dot + 1)));
    return (replaces ? path.left(dot) : path) + QLatin1Char('.') + newExtension;
}

} // namespace zentrope::SaveFileDialog

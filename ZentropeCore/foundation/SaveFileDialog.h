#pragma once

#include <QString>

#include <functional>

class QFileDialog;
class QLineEdit;
class QWidget;

namespace zentrope::SaveFileDialog {

// Turns a name typed into the dialog into the name that will really be written.
using NameFixer = std::function<QString(const QFileDialog& dialog, const QString& typed)>;

// Qt's own save dialog (in the application's style, not the desktop's) for one new file, opening
// in `folder`. Before it confirms a typed name, `fixName` turns it into the name that will really
// be written (its extension, say), so that the dialog's overwrite question is asked about the
// file that is actually replaced. A typed folder name is left alone.
QFileDialog* make(QWidget* window, const QString& folder, NameFixer fixName);

// The dialog's name field; null when it has none.
QLineEdit* nameField(const QFileDialog& dialog);
// Puts the name in the name field.
void setName(QFileDialog& dialog, const QString& name);
// Lays the view out below the dialog's own controls, across their width.
void addAccessory(QFileDialog& dialog, QWidget* accessory);

// The last extension of the path's last component, without its dot; empty when there is none
// (a leading dot starts a hidden name, not an extension).
QString extension(const QString& path);
// The path without that extension and its dot.
QString withoutExtension(const QString& path);
// The path ending in `newExtension`: an extension `isKnown` accepts is replaced, any other dot
// stays in the name, so "Setup v1.2" becomes "Setup v1.2.pdf" and "Setup.htm" "Setup.pdf".
QString withExtension(const QString& path, const QString& newExtension,
                      const std::function<bool(const QString& extension)>& isKnown);

} // namespace zentrope::SaveFileDialog

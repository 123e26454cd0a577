#include "QtDialogs.h"

#include "FileDialogColumns.h"

#include <QDialogButtonBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QLabel>
#include <QMessageBox>
#include <QPushButton>
#include <QTimer>

namespace zentrope::platform {

namespace {

QMessageBox::Icon icon(Alert::Style style) {
    switch (style) {
    case Alert::Style::informational: return QMessageBox::Information;
    case Alert::Style::warning: return QMessageBox::Warning;
    case Alert::Style::critical: return QMessageBox::Critical;
    }
    return QMessageBox::Information;
}

// QMessageBox has no accessory slot: the view goes into its grid under the texts and above the
// buttons, takes the keyboard when the box comes up, and goes back to no parent before the box
// is destroyed, since the caller owns it.
void addAccessory(QMessageBox& box, QWidget* accessory) {
    auto* grid = qobject_cast<QGridLayout*>(box.layout());
    auto* buttonBox = box.findChild<QDialogButtonBox*>();
    if (!grid || !buttonBox) return;
    int row = 0, column = 0, rowSpan = 0, columnSpan = 0;
    grid->getItemPosition(grid->indexOf(buttonBox), &row, &column, &rowSpan, &columnSpan);
    grid->removeWidget(buttonBox);
    grid->addWidget(accessory, row, 0, 1, grid->columnCount());
    grid->addWidget(buttonBox, row + 1, column, rowSpan, columnSpan);
    QTimer::singleShot(0, accessory, [accessory] {
        for (QWidget* next = accessory->nextInFocusChain(); accessory->isAncestorOf(next); next = next->nextInFocusChain()) {
            if (next->isVisible() && next->isEnabled() && (next->focusPolicy() & Qt::TabFocus)) {
                next->setFocus(Qt::TabFocusReason);
                return;
            }
        }
    });
}

} // namespace

int QtDialogs::runAlert(const Alert& alert) {
    QMessageBox box;
    box.setIcon(icon(alert.style));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    std::vector<QAbstractButton*> buttons;
    if (alert.buttons.isEmpty()) {
        buttons.push_back(box.addButton(QMessageBox::Ok));
    } else {
        for (const QString& title : alert.buttons) buttons.push_back(box.addButton(title, QMessageBox::AcceptRole));
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    // Escape and the window's close button press a button no one sees, so neither stands for
    // one of the caller's buttons (an alert's last button may well be the one that acts).
    QAbstractButton* dismiss = box.addButton(QMessageBox::Cancel);
    dismiss->hide();
    box.setEscapeButton(dismiss);
    // Alerts name files, windows and agents: markup in them is shown as typed, never followed as a link.
    for (QLabel* label : box.findChildren<QLabel*>()) label->setTextFormat(Qt::PlainText);
    if (alert.accessory) addAccessory(box, alert.accessory);
    // A tray application has no window of its own in front: the alert must come forward.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    if (alert.accessory) alert.accessory->setParent(nullptr);
    auto chosen = std::ranges::find(buttons, box.clickedButton());
    return chosen == buttons.end() ? cancelled : static_cast<int>(chosen - buttons.begin());
}

std::optional<QStringList> QtDialogs::runOpenPanel(const OpenPanel& panel) {
    QFileDialog dialog(nullptr, panel.title, panel.directory);
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (panel.canChooseDirectories) {
        dialog.setFileMode(QFileDialog::Directory);
    } else {
        dialog.setFileMode(panel.allowsMultipleSelection ? QFileDialog::ExistingFiles : QFileDialog::ExistingFile);
    }
    if (!panel.nameFilters.isEmpty()) dialog.setNameFilters(panel.nameFilters);
    if (!panel.prompt.isEmpty()) dialog.setLabelText(QFileDialog::Accept, panel.prompt);
    dialog.setWindowFlag(Qt::WindowStaysOnTopHint);
    fitColumnTitles(dialog);
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
}

} // namespace zentrope::platform

#include "QtDialogs.h"

#include <QFileDialog>
#include <QGridLayout>
#include <QMessageBox>
#include <QPushButton>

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

} // namespace

int QtDialogs::runAlert(const Alert& alert) {
    QMessageBox box;
    box.setIcon(icon(alert.style));
    box.setText(alert.messageText);
    box.setInformativeText(alert.informativeText);
    if (alert.accessory) {
        // QMessageBox has no accessory slot: the view joins its grid under the texts, and goes
        // back to no parent before the box is destroyed, since the caller owns it.
        if (auto* grid = qobject_cast<QGridLayout*>(box.layout())) grid->addWidget(alert.accessory, grid->rowCount(), 0, 1, grid->columnCount());
    }
    std::vector<QAbstractButton*> buttons;
    if (alert.buttons.isEmpty()) {
        buttons.push_back(box.addButton(QMessageBox::Ok));
    } else {
        for (const QString& title : alert.buttons) buttons.push_back(box.addButton(title, QMessageBox::AcceptRole));
    }
    box.setDefaultButton(qobject_cast<QPushButton*>(buttons.front()));
    box.setEscapeButton(buttons.back());
    // A tray application has no window of its own in front: the alert must come forward.
    box.setWindowFlag(Qt::WindowStaysOnTopHint);
    box.exec();
    if (alert.accessory) alert.accessory->setParent(nullptr);
    auto chosen = std::ranges::find(buttons, box.clickedButton());
    return chosen == buttons.end() ? static_cast<int>(buttons.size()) - 1 : static_cast<int>(chosen - buttons.begin());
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
    if (dialog.exec() != QDialog::Accepted) return std::nullopt;
    return dialog.selectedFiles();
}

} // namespace zentrope::platform

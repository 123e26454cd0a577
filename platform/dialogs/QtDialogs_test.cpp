#include "QtDialogs.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTimer>

#include <gtest/gtest.h>

#include <functional>

namespace zentrope::platform {
namespace {

// Plays the user on the modal dialog once it is up.
template <typename Dialog>
void answerWhenShown(std::function<void(Dialog&)> answer) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        if (!dialog || !dialog->isVisible()) return;
        timer->stop();
        timer->deleteLater();
        answer(*dialog);
    });
    timer->start();
}

TEST(QtDialogs, anAlertAnswersWithTheIndexOfTheButtonChosen) {
    struct Case {
        const char* name;
        QStringList buttons;
        std::function<void(QMessageBox&)> choose;
        int expected;
    };
    const Case cases[] = {
        {"second button", {"Save", "Cancel"}, [](QMessageBox& box) { box.buttons().at(1)->click(); }, 1},
        {"default button", {"Save", "Cancel"}, [](QMessageBox& box) { box.defaultButton()->click(); }, 0},
        {"escape", {"Delete", "Keep", "Cancel"}, [](QMessageBox& box) { box.reject(); }, 2},
        {"standard button", {}, [](QMessageBox& box) { box.buttons().at(0)->click(); }, 0},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QStringList shownButtons;
        QString shownText;
        answerWhenShown<QMessageBox>([&](QMessageBox& box) {
            shownText = box.text() + "|" + box.informativeText();
            for (QAbstractButton* button : box.buttons()) shownButtons.append(button->text());
            item.choose(box);
        });
        const int chosen = QtDialogs().runAlert(
            {Alert::Style::warning, QStringLiteral("Zentrope could not open or compose this image"), QStringLiteral("Reason"), item.buttons});
        EXPECT_EQ(chosen, item.expected);
        EXPECT_EQ(shownText, "Zentrope could not open or compose this image|Reason");
        if (!item.buttons.isEmpty()) EXPECT_EQ(shownButtons.size(), item.buttons.size());
    }
}

TEST(QtDialogs, anOpenPanelGivesTheChosenFilesOrNothingWhenCancelled) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    QFile(path).open(QIODevice::WriteOnly);

    answerWhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        dialog.selectFile(path);
        static_cast<QDialog&>(dialog).accept();
    });
    OpenPanel panel{QStringLiteral("Open"), {}, folder.path(), {QStringLiteral("Images (*.png)")}, false, false};
    EXPECT_EQ(QtDialogs().runOpenPanel(panel), QStringList{path});

    answerWhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(QtDialogs().runOpenPanel(panel), std::nullopt);
}

} // namespace
} // namespace zentrope::platform

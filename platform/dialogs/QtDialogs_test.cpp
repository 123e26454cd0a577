/*
 * Shows real Qt dialogs and plays the user on them. Since a modal call returns only after the
 * dialog closes, each test first arms answerWhenShown, then makes the call, and the answer runs
 * inside the dialog's own event loop. What the answer sees is stored in the test's local variables
 * and checked once the call has returned. The column test is the exception: it shows a file dialog
 * without running it modally and measures its header.
 */
#include "QtDialogs.h"

#include "FileDialogColumns.h"

#include "TestSupport.h"

#include <QApplication>
#include <QFileDialog>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QTranslator>
#include <QTreeView>
#include <QVBoxLayout>

#include <gtest/gtest.h>

#include <functional>

namespace zentrope::platform {
namespace {

// Plays the user on the modal dialog once it is up.
template <typename Dialog>
void answerWhenShown(std::function<void(Dialog&)> answer) {
    // On the heap, because the timer outlives this function: it polls every 20 ms until the dialog
    // is up.
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, [timer, answer] {
        auto* dialog = qobject_cast<Dialog*>(QApplication::activeModalWidget());
        // No modal widget, one of another type or one not yet visible means it is too early, so
        // the next tick tries again.
        if (!dialog || !dialog->isVisible()) return;
        // Stopped before the answer runs, since an answer that processes events could otherwise
        // let the timer fire again on the same dialog. The timer is deleted later because this
        // code runs from its own signal.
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
        {"standard button", {}, [](QMessageBox& box) { box.buttons().at(0)->click(); }, 0},
        // Escape and closing choose nothing, also where the last button is the one that acts.
        {"escape", {"OK", "Turn On Assistive Technologies"}, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); },
         Dialogs::cancelled},
        {"closed", {"OK", "Turn On Assistive Technologies"}, [](QMessageBox& box) { box.close(); }, Dialogs::cancelled},
        {"escape with one button", {}, [](QMessageBox& box) { QTest::keyClick(&box, Qt::Key_Escape); }, Dialogs::cancelled},
    };
    for (const Case& item : cases) {
        SCOPED_TRACE(item.name);
        QStringList shownButtons;
        QString shownText;
        // Capturing locals by reference is sound here: runAlert below does not return before the
        // dialog has been answered.
        answerWhenShown<QMessageBox>([&](QMessageBox& box) {
            shownText = box.text() + "|" + box.informativeText();
            for (QAbstractButton* button : box.buttons()) {
                // The alert also holds a hidden button that stands for Escape and closing, so only
                // visible ones are counted against the caller's list.
                if (button->isVisible()) shownButtons.append(button->text());
            }
            // Comes last, because the choice closes the box and its buttons would no longer be
            // visible.
            item.choose(box);
        });
        const int chosen = QtDialogs().runAlert(
            {Alert::Style::warning, QStringLiteral("Zentrope could not open or compose this image"), QStringLiteral("Reason"), item.buttons});
        EXPECT_EQ(chosen, item.expected);
        EXPECT_EQ(shownText, "Zentrope could not open or compose this image|Reason");
        // Skipped for an empty list, where the box shows one standard button that the caller did
        // not name.
        if (!item.buttons.isEmpty()) EXPECT_EQ(shownButtons.size(), item.buttons.size());
    }
}

// Alerts name files, windows and agents, whose names may hold markup: it is shown as typed, and a
// link in it is no link (the box would open it in the browser).
TEST(QtDialogs, anAlertShowsMarkupInItsTextsAsTyped) {
    std::vector<std::pair<QString, Qt::TextFormat>> shown;
    answerWhenShown<QMessageBox>([&](QMessageBox& box) {
        // These are the object names Qt gives its two text labels. If one were not found, the list
        // would come out shorter and the comparison below would fail.
        for (const char* name : {"qt_msgbox_label", "qt_msgbox_informativelabel"})
            if (const auto* label = box.findChild<QLabel*>(QLatin1String(name)))
                shown.emplace_back(label->text(), label->textFormat());
        box.buttons().at(0)->click();
    });
    const QString text = QStringLiteral("“<b>notes</b>.png” could not be saved");
    const QString informative = QStringLiteral("<a href=\"file:///\">Open</a> the folder");
    QtDialogs().runAlert({Alert::Style::warning, text, informative, {}});
    const std::vector<std::pair<QString, Qt::TextFormat>> plain{{text, Qt::PlainText}, {informative, Qt::PlainText}};
    EXPECT_EQ(shown, plain);
}

// A form given as the accessory sits between the texts and the buttons and takes the keyboard.
TEST(QtDialogs, anAlertShowsItsAccessoryAboveTheButtonsWithTheFirstFieldFocused) {
    // The form lives on the stack and has to outlast the box. Were it still a child of the box
    // when that is destroyed, it would be deleted there and again at the end of the test.
    QWidget form;
    auto* name = new QLineEdit(&form);
    auto* pattern = new QLineEdit(&form);
    auto* layout = new QVBoxLayout(&form);
    layout->addWidget(name);
    layout->addWidget(pattern);
    bool focused = false;
    int formBottom = 0, buttonsTop = 0;
    answerWhenShown<QMessageBox>([&](QMessageBox& box) {
        // The focus is set by a zero-length timer after the box comes up, so it may not be there
        // yet when this answer starts.
        zentrope::testing::waitUntil([&] { return name->hasFocus(); }, std::chrono::seconds(2));
        focused = name->hasFocus();
        // Both edges are mapped into the box's coordinates, as the form and the button have
        // different parents and their own positions could not be compared.
        formBottom = form.mapTo(&box, QPoint(0, form.height())).y();
        buttonsTop = box.buttons().at(0)->mapTo(&box, QPoint(0, 0)).y();
        box.buttons().at(1)->click();
    });
    Alert alert{Alert::Style::informational, QStringLiteral("Add a rule"), QStringLiteral("Details"), {"Add", "Cancel"}};
    alert.accessory = &form;
    EXPECT_EQ(QtDialogs().runAlert(alert), 1);
    EXPECT_TRUE(focused);
    EXPECT_LE(formBottom, buttonsTop);
    EXPECT_EQ(form.parent(), nullptr);
}

TEST(QtDialogs, anOpenPanelGivesTheChosenFilesOrNothingWhenCancelled) {
    QTemporaryDir folder;
    const QString path = folder.filePath(QStringLiteral("shot.png"));
    // The panel accepts existing files only, so an empty one is created for it to pick.
    QFile(path).open(QIODevice::WriteOnly);

    answerWhenShown<QFileDialog>([&](QFileDialog& dialog) {
        EXPECT_TRUE(dialog.testOption(QFileDialog::DontUseNativeDialog));
        dialog.selectFile(path);
        // QFileDialog makes accept() protected, while it is public in QDialog. The call is
        // virtual, so the file dialog's own version still runs and checks the selection.
        static_cast<QDialog&>(dialog).accept();
    });
    OpenPanel panel{QStringLiteral("Open"), {}, folder.path(), {QStringLiteral("Images (*.png)")}, false, false};
    EXPECT_EQ(QtDialogs().runOpenPanel(panel), QStringList{path});

    // Cancelling must give no value at all, which callers can tell from an empty list.
    answerWhenShown<QFileDialog>([](QFileDialog& dialog) { dialog.reject(); });
    EXPECT_EQ(QtDialogs().runOpenPanel(panel), std::nullopt);
}

// In French the list's "Last modified" column reads "Dernière modification", longer than the
// width Qt gives it for the English title: every column shows its whole title.
TEST(QtDialogs, aFileDialogShowsItsColumnTitlesWholeInATranslation) {
    QTranslator french;
    ASSERT_TRUE(french.load(QStringLiteral("/usr/share/qt6/translations/qtbase_fr.qm")));
    // Installed before the dialog is made, so that its titles are French when the columns are
    // measured.
    QCoreApplication::installTranslator(&french);
    QTemporaryDir empty;
    QFileDialog dialog(nullptr, QString(), empty.path());
    // A native dialog would leave no Qt tree view to find and measure.
    dialog.setOption(QFileDialog::DontUseNativeDialog);
    dialog.setViewMode(QFileDialog::Detail);
    const int width = dialog.width();
    fitColumnTitles(dialog);
    QHeaderView* header = dialog.findChild<QTreeView*>()->header();
    // Makes sure that the translation is in effect. With the short English title the width checks
    // could pass without proving anything.
    ASSERT_EQ(header->model()->headerData(3, Qt::Horizontal).toString(), QStringLiteral("Dernière modification"));
    for (int section = 0; section < header->count(); ++section)
        EXPECT_GE(header->sectionSize(section), header->sectionSizeHint(section)) << section;
    // The viewport has its real width only once the dialog has been laid out on screen.
    dialog.show();
    QTest::qWait(1);
    int columns = 0;
    for (int section = 0; section < header->count(); ++section) columns += header->sectionSize(section);
    // Wider columns alone are not enough: together they must still fit the list, or the last one
    // would be reached only by scrolling sideways.
    EXPECT_LE(columns, header->viewport()->width()) << "from " << width << " to " << dialog.width();
    dialog.close();
    QCoreApplication::removeTranslator(&french);
}

} // namespace
} // namespace zentrope::platform

/*
 * Drives a real controller, panel and view against fake platform services, and checks what the
 * user sees and what the owner is told. The fixture swaps in a memory clipboard, fake dialogs,
 * drags and windows, memory defaults and a temporary folder, then counts the controller's
 * callbacks. Tests act through the controller, through its widgets or by key presses, and compare
 * the counters with the state of the board and the window. The window fake has to be installed
 * before the controller is built, and the controller has to go before the fakes are removed.
 */
#include "HandoffBoardWindowController.h"

#include "EditorDragButton.h"
#include "FakeDialogs.h"
#include "FakeDrag.h"
#include "FakeWindows.h"
#include "HandoffBoardCaptionField.h"
#include "HandoffBoardCardRow.h"
#include "HandoffBoardCardsView.h"
#include "HandoffBoardPanel.h"
#include "HandoffBoardView.h"
#include "MacKeys.h"
#include "MemoryClipboard.h"
#include "RefusingClipboard.h"
#include "MemoryUserDefaults.h"
#include "TemporaryCaptureStore.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTemporaryDir>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using platform::MacKeys::capsLock;
using platform::MacKeys::command;
using platform::MacKeys::control;
using platform::MacKeys::option;
using platform::MacKeys::shift;

ActiveCapture capture(int width = 400, int height = 300) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::darkCyan);
    return ActiveCapture(makeImageRef(image));
}

// Holds one controller with its fakes. The services are process-wide, so each test installs its
// own and TearDown() clears them for the next.
class HandoffBoardWindowControllerTest : public ::testing::Test {
protected:
    // Runs after the controller member is built, so the counters see only what a test causes, not
    // the construction.
    void SetUp() override {
        platform::Clipboard::setGeneral(clipboard);
        platform::Dialogs::setCurrent(dialogs);
        platform::Drag::setCurrent(drag);
        platform::UserDefaults::setStandard(defaults);
        TemporaryCaptureStore::setFolder(folder.path());
        controller->onCollectingChanged = [this](bool collecting) { collectingChanges.push_back(collecting); };
        controller->onExport = [this] { ++exports; };
        controller->onDelivered = [this] { ++deliveries; };
        controller->onDiscard = [this] { ++discards; };
    }
    void TearDown() override {
        // Goes first, so that the destructor, which hides the panel, still meets the fakes.
        controller.reset();
        platform::Clipboard::setGeneral(nullptr);
        platform::Dialogs::setCurrent(nullptr);
        platform::Drag::setCurrent(nullptr);
        platform::Windows::setCurrent(nullptr);
        platform::UserDefaults::setStandard(nullptr);
        TemporaryCaptureStore::setFolder(std::nullopt);
    }
    void addCards(int count) {
        // The result of add() is ignored, so asking for more cards than fit stops at six without
        // failing the test.
        for (int i = 0; i < count; ++i) controller->add(capture());
    }
    HandoffBoardView& view() { return controller->boardView(); }
    QWidget* focused() const { return QApplication::focusWidget(); }
    void press(QWidget* target, Qt::Key key, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(target, key, modifiers);
    }

    std::shared_ptr<platform::MemoryClipboard> clipboard = std::make_shared<platform::MemoryClipboard>();
    std::shared_ptr<platform::FakeDialogs> dialogs = std::make_shared<platform::FakeDialogs>();
    std::shared_ptr<platform::FakeDrag> drag = std::make_shared<platform::FakeDrag>();
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    QTemporaryDir folder;
    // In place before the controller makes its panel.
    std::shared_ptr<platform::FakeWindows> windows = [] {
        // The initialiser does two jobs: it makes the fake and installs it as the current service
        // before the next member is constructed.
        auto fake = std::make_shared<platform::FakeWindows>();
        platform::Windows::setCurrent(fake);
        return fake;
    }();
    // Members are built in declaration order, so this has to stay below windows.
    std::shared_ptr<HandoffBoardWindowController> controller = std::make_shared<HandoffBoardWindowController>();
    std::vector<bool> collectingChanges;
    int exports = 0;
    int deliveries = 0;
    int discards = 0;
};

// Walks one board through its three states: too few cards to export, enough while still
// collecting, and full.
TEST_F(HandoffBoardWindowControllerTest, statusAndButtonsFollowTheCardsAndCollecting) {
    struct Case {
        int cards;
        QString status;
        QString collect;
        bool collectEnabled;
        bool outputEnabled;
    };
    const Case cases[] = {
        {1, LF("Collecting %1$ld of 6 · add at least %2$ld more", 1, 1), L("Stop collecting"), true, false},
        {2, LF("Collecting %1$ld of 6", 2), L("Stop collecting"), true, true},
        {6, LF("%1$ld captures · ready to export", 6), L("Continue collecting"), false, true},
    };
    int added = 0;
    for (const Case& each : cases) {
        // Tops the same board up to the wanted count: the cases add 1, 1 and 4 cards.
        addCards(each.cards - added);
        added = each.cards;
        EXPECT_EQ(view().statusLabel()->text(), each.status);
        EXPECT_EQ(view().collectButton()->text(), each.collect);
        EXPECT_EQ(view().collectButton()->isEnabled(), each.collectEnabled);
        for (QWidget* button : {static_cast<QWidget*>(view().copyButton()), static_cast<QWidget*>(view().saveButton()),
                                static_cast<QWidget*>(view().dragButton()), static_cast<QWidget*>(view().guideButton())})
            EXPECT_EQ(button->isEnabled(), each.outputEnabled);
        // Discarding needs no minimum number of cards.
        EXPECT_TRUE(view().discardButton()->isEnabled());
        EXPECT_EQ(int(view().cardsView()->rows().size()), each.cards);
    }
    // Asked of the static function directly, because the loop never has a single card with
    // collecting off.
    EXPECT_EQ(HandoffBoardView::statusText(1, false), LF("%1$ld captures · add at least %2$ld more", 1, 1));
    EXPECT_EQ(view().dragButton()->text(), L("Drag PNG"));
    ASSERT_EQ(windows->keptAbove.size(), 1u);
    EXPECT_EQ(windows->keptAbove.front(), controller->window()->windowHandle());
    EXPECT_TRUE(windows->floating.empty()) << "the taskbar lists the board";
}

// Follows the owner's notifications: one for each real change of the flag and none for a request
// that changes nothing.
TEST_F(HandoffBoardWindowControllerTest, collectingEndsAtSixAndCannotResumeThere) {
    addCards(5);
    EXPECT_TRUE(controller->isCollecting());
    // Adding cards below the limit only redraws the view.
    EXPECT_TRUE(collectingChanges.empty());
    controller->setCollecting(false);
    controller->setCollecting(true);
    EXPECT_EQ(collectingChanges, (std::vector<bool>{false, true}));
    // The sixth card fills the board, and add() itself switches collecting off.
    addCards(1);
    EXPECT_FALSE(controller->isCollecting());
    // On a full board the request comes down to false, which is already the state, so the list
    // below gains only the false from the sixth card.
    controller->setCollecting(true);
    EXPECT_FALSE(controller->isCollecting());
    EXPECT_EQ(collectingChanges, (std::vector<bool>{false, true, false}));
    EXPECT_FALSE(controller->add(capture()));
    EXPECT_EQ(controller->cardCount(), 6);
}

TEST_F(HandoffBoardWindowControllerTest, copyPutsOnePNGOnTheClipboardAndDelivers) {
    addCards(3);
    controller->showBoard();
    ASSERT_TRUE(controller->handle(HandoffBoardShortcut::copy));
    ASSERT_EQ(clipboard->items().size(), 1u);
    // The item offers PNG and no other type.
    EXPECT_EQ(clipboard->items()[0].types(), QStringList{QStringLiteral("image/png")});
    const QImage copied = QImage::fromData(*clipboard->items()[0].data(QStringLiteral("image/png")));
    // Each 400 × 300 picture makes a card 420 high, so the height is 48 + 3 × 420 + 2 × 32 + 48 =
    // 1420.
    EXPECT_EQ(copied.size(), QSize(1440, 1420));
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(deliveries, 1);
    // Exactly one change, made by delivered() before it closes the panel.
    EXPECT_EQ(collectingChanges, std::vector<bool>{false});
    EXPECT_FALSE(controller->window()->isVisible());
}

// Looks for an exact label text in the visible top-level windows. Hidden ones are skipped, so a
// toast that has already gone does not count.
bool toastShows(const QString& text) {
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (const QLabel* label : window->findChildren<QLabel*>())
            if (label->text() == text) return true;
    }
    return false;
}

TEST_F(HandoffBoardWindowControllerTest, aRefusedCopySaysSoAndKeepsTheBoardOpenWithItsCards) {
    // Replaces the fixture's clipboard for this test; TearDown() clears whichever one is
    // installed.
    platform::Clipboard::setGeneral(std::make_shared<platform::RefusingClipboard>());
    addCards(3);
    controller->showBoard();
    controller->copy();
    // The refusal appears as a toast, whereas a board that cannot be rendered raises an alert with
    // the same words.
    EXPECT_TRUE(toastShows(QStringLiteral("Could not copy Handoff Board")));
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_EQ(controller->cardCount(), 3);
    // A failed copy returns before delivered(), so collecting goes on and neither the export nor
    // the delivery is counted.
    EXPECT_TRUE(controller->isCollecting());
    EXPECT_EQ(exports, 0);
    EXPECT_EQ(deliveries, 0);
    EXPECT_TRUE(collectingChanges.empty());
}

// One card is below the export minimum, so handle() answers false and does nothing. Closing has no
// such minimum.
TEST_F(HandoffBoardWindowControllerTest, fewerThanTwoCardsLeaveCopySaveAndExportUnhandled) {
    addCards(1);
    for (HandoffBoardShortcut shortcut :
         {HandoffBoardShortcut::copy, HandoffBoardShortcut::save, HandoffBoardShortcut::exportGuide})
        EXPECT_FALSE(controller->handle(shortcut));
    EXPECT_TRUE(clipboard->items().empty());
    EXPECT_TRUE(controller->handle(HandoffBoardShortcut::close));
    EXPECT_FALSE(controller->isCollecting());
}

// The modifiers have to match exactly: adding Shift, Option or even Caps Lock to a valid
// combination yields no shortcut.
TEST_F(HandoffBoardWindowControllerTest, shortcutsAreExactlyCtrlWithWCSOrE) {
    using HandoffBoardShortcuts::shortcut;
    EXPECT_EQ(shortcut(Qt::Key_C, command), HandoffBoardShortcut::copy);
    EXPECT_EQ(shortcut(Qt::Key_S, command), HandoffBoardShortcut::save);
    EXPECT_EQ(shortcut(Qt::Key_E, command), HandoffBoardShortcut::exportGuide);
    EXPECT_EQ(shortcut(Qt::Key_W, command), HandoffBoardShortcut::close);
    EXPECT_FALSE(shortcut(Qt::Key_C, command | shift));
    EXPECT_FALSE(shortcut(Qt::Key_S, command | option));
    EXPECT_FALSE(shortcut(Qt::Key_E, control));
    EXPECT_FALSE(shortcut(Qt::Key_E, command | capsLock));
    EXPECT_FALSE(shortcut(Qt::Key_X, command));
}

TEST_F(HandoffBoardWindowControllerTest, escapeEndsACaptionEditFirstThenCloses) {
    addCards(2);
    controller->showBoard();
    // The window has to be on screen before the field can reliably take keyboard focus.
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    HandoffBoardCaptionField* field = view().cardsView()->rows()[0]->captionField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("Login"));
    // The board holds the caption while it is still being edited; no Return or change of focus is
    // needed.
    EXPECT_EQ(controller->board().cards()[0].caption, QStringLiteral("Login"));
    // The first Escape only takes focus from the field; the second, sent to the window, closes the
    // board.
    press(field, Qt::Key_Escape);
    EXPECT_TRUE(controller->window()->isVisible());
    EXPECT_NE(focused(), field);
    press(controller->window(), Qt::Key_Escape);
    EXPECT_FALSE(controller->window()->isVisible());
    // The closing Escape also ends collecting, as the close shortcut does.
    EXPECT_EQ(collectingChanges, std::vector<bool>{false});
}

// The same key has two meanings: with a selection it belongs to the text field, without one it
// reaches the board and delivers it.
TEST_F(HandoffBoardWindowControllerTest, ctrlCWithSelectedCaptionTextCopiesTheText) {
    addCards(2);
    controller->showBoard();
    ASSERT_TRUE(QTest::qWaitForWindowExposed(controller->window()));
    HandoffBoardCaptionField* field = view().cardsView()->rows()[1]->captionField();
    field->setFocus();
    QTest::keyClicks(field, QStringLiteral("abc"));
    field->selectAll();
    press(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(deliveries, 0);
    field->deselect();
    press(field, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(deliveries, 1);
}

TEST_F(HandoffBoardWindowControllerTest, aPasted200CharacterCaptionKeeps120) {
    addCards(2);
    HandoffBoardCaptionField* field = view().cardsView()->rows()[0]->captionField();
    field->insert(QStringLiteral("é").repeated(200));
    // Raised by hand so that the text takes the route of a user's edit.
    emit field->textEdited(field->text());
    // Field and board have to agree; if only the board cut the text, the user would see characters
    // that are not kept.
    EXPECT_EQ(field->text(), QStringLiteral("é").repeated(120));
    EXPECT_EQ(controller->board().cards()[0].caption, QStringLiteral("é").repeated(120));
}

TEST_F(HandoffBoardWindowControllerTest, aSaveWritesAPNGNameAndRemembersTheFolder) {
    addCards(2);
    // The pixels are left unset, since only names and folders matter here.
    const QImage image(8, 8, QImage::Format_RGBA8888_Premultiplied);
    const auto written = controller->writePNG(image, folder.filePath(QStringLiteral("board.jpg")));
    ASSERT_TRUE(written);
    EXPECT_EQ(*written, folder.filePath(QStringLiteral("board.png")));
    EXPECT_TRUE(QFile::exists(*written));
    EXPECT_EQ(defaults->value(QStringLiteral("zentrope.savedOutputFolder")).toString(), folder.path());
    // The folder does not exist, so the write fails and the result holds an error instead of a
    // path.
    EXPECT_FALSE(controller->writePNG(image, folder.filePath(QStringLiteral("missing/board.png"))));
    const auto dotted = controller->writePNG(image, folder.filePath(QStringLiteral("board v1.2")));
    ASSERT_TRUE(dotted);
    EXPECT_EQ(*dotted, folder.filePath(QStringLiteral("board v1.2.png")));
}

// Covers the two other ways out: a drop elsewhere counts as export and delivery, while discarding
// reports neither.
TEST_F(HandoffBoardWindowControllerTest, anAcceptedDragDeliversAndDiscardOnlyDiscards) {
    addCards(2);
    controller->showBoard();
    EditorDragButton* button = view().dragButton();
    QTest::mousePress(button, Qt::LeftButton, {}, QPoint(10, 10));
    // Built by hand so that the move carries the left button as held; 20 pixels of travel start
    // the drag.
    QMouseEvent move(QEvent::MouseMove, QPointF(30, 10), button->mapToGlobal(QPointF(30, 10)), Qt::NoButton,
                     Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(button, &move);
    EXPECT_EQ(drag->items.size(), 1u);
    EXPECT_EQ(exports, 1);
    EXPECT_EQ(deliveries, 1);

    // A second, empty board, because the first has already been delivered.
    auto other = std::make_shared<HandoffBoardWindowController>();
    int discarded = 0;
    other->onDiscard = [&discarded] { ++discarded; };
    other->showBoard();
    other->boardView().discardButton()->click();
    EXPECT_EQ(discarded, 1);
    EXPECT_FALSE(other->window()->isVisible());
    // discard() does not touch the collecting flag.
    EXPECT_TRUE(other->isCollecting());
}

// Destroys the controller from inside its own button's click, which relies on the deferred
// deletion of the panel and on the copied callback.
TEST_F(HandoffBoardWindowControllerTest, theOwnerMayDropTheControllerWhenTheBoardIsDelivered) {
    addCards(2);
    // As the shell does: the callback reads its own captures after dropping the controller.
    controller->onDelivered = [this, marker = std::make_shared<int>(7)] {
        // Drops the last reference. The original onDelivered dies with the controller, so the
        // marker can be read only because delivered() runs a copy.
        controller.reset();
        EXPECT_EQ(*marker, 7);
    };
    controller->showBoard();
    QPushButton* copy = controller->boardView().copyButton();
    copy->click();
    EXPECT_FALSE(controller);
    // Lets queued events run with the controller already gone.
    QCoreApplication::processEvents();
}

} // namespace
} // namespace zentrope

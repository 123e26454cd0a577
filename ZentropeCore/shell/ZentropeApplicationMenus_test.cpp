/*
 * Checks the tray menu through the launched application: its tree, its changing items, its keys,
 * its icon and its reaction to clicks. Each test prepares fakes and services first and then calls
 * launched(), because the menu is built from what is in place at that time; the edit menu alone is
 * built by a direct call. Clicks are played by triggering actions or emitting the tray icon's
 * signal, so no real tray is involved.
 */
#include "ZentropeApplicationTesting.h"

#include "FakeKeyboardLayout.h"
#include "ZentropeShortcut.h"

#include <QMenu>
#include <QPainter>
#include <QSystemTrayIcon>

#include <cstdlib>

namespace zentrope::testing {
namespace {

class StatusMenu : public ShellTest {
protected:
    // Turns a menu into a flat list with "-" for each separator, so that order and grouping can be
    // compared in one step.
    static QStringList titles(const QMenu* menu) {
        QStringList result;
        for (const QAction* item : menu->actions()) result << (item->isSeparator() ? QStringLiteral("-") : item->text());
        return result;
    }
    // Returns null if no title matches, and also if the matching item has no submenu.
    static QMenu* submenu(const QMenu* menu, const QString& title) {
        for (const QAction* item : menu->actions())
            if (item->text() == title) return item->menu();
        return nullptr;
    }
};

TEST_F(StatusMenu, BuildsTheTreeInOrder) {
    launched();
    const QStringList top = titles(app().statusMenu());
    // The header, 15 entries and 5 separators make 21. An updater would add one more entry. The
    // assertion also guards the indexing below.
    ASSERT_EQ(top.size(), 21);
    EXPECT_TRUE(top[0].startsWith(QStringLiteral("Zentrope")));
    EXPECT_FALSE(app().statusMenu()->actions()[0]->isEnabled());
    EXPECT_EQ(top.mid(1),
              (QStringList{"-", "Capture Full Display", "Capture Area", "Repeat Area", "Capture Window",
                           "Capture Scrolling Content", "Record Screen", "-", "Show Preview", "Pin to Screen", "Copy as PDF",
                           "-", "More Captures", "Open and Compose", "After Capture", "-", "Preferences…",
                           // No updater is configured: straight on to the bug report.
                           "Report a Bug…", "-", "Quit Zentrope"}));
    EXPECT_EQ(titles(submenu(app().statusMenu(), "More Captures")),
              (QStringList{"Private Handoff…", "Start Handoff Board", "Compare Area Again", "Copy Table from Area",
                           "Copy Code from Area"}));
    EXPECT_EQ(titles(submenu(app().statusMenu(), "Open and Compose")),
              (QStringList{"Open Image…", "Open Clipboard Image", "Add Image to Composition…",
                           "Add Clipboard Image to Composition", "Add Capture to Composition…"}));
    QMenu* after = submenu(app().statusMenu(), "After Capture");
    ASSERT_TRUE(after);
    EXPECT_EQ(titles(after), (QStringList{"Open New Captures In", "Default workflow: None"}));
    // One item from Private Handoff, two copy items and five from Open and Compose make 8. The
    // handoff board item is not collected.
    EXPECT_EQ(app().workflowMenuItems().size(), 8u);
    EXPECT_FALSE(app().repeatAreaMenuItem()->isEnabled());
    EXPECT_FALSE(app().pinToScreenMenuItem()->isEnabled());
    EXPECT_EQ(app().handoffBoardMenuItem()->toolTip(), QStringLiteral("Collect 2–6 captures into one local PNG"));
}

TEST_F(StatusMenu, CopyAsPDFFollowsTheCurrentCaptureWhenTheMenuOpens) {
    launched();
    app().menuWillOpen();
    EXPECT_FALSE(app().copyAsPDFMenuItem()->isEnabled());
    // Making a capture current leaves the item as it was; only the opening of the menu reads the
    // store again.
    app().activeCaptureStore().setCurrent(ActiveCapture(solidImage(4, 4)));
    EXPECT_FALSE(app().copyAsPDFMenuItem()->isEnabled());
    app().menuWillOpen();
    EXPECT_TRUE(app().copyAsPDFMenuItem()->isEnabled());
}

TEST_F(StatusMenu, ChoosingASurfaceStoresItAndMovesTheCheckMark) {
    launched();
    EXPECT_TRUE(app().tinyPreviewSurfaceItem()->isChecked());
    EXPECT_FALSE(app().editorSurfaceItem()->isChecked());
    // trigger() acts like a click: it toggles the checkable item first and then runs the connected
    // slot, which stores the choice and sets both marks.
    app().editorSurfaceItem()->trigger();
    EXPECT_EQ(defaults->value(postCaptureSurfaceUserDefaultsKey).toString(), QStringLiteral("editor"));
    EXPECT_TRUE(app().editorSurfaceItem()->isChecked());
    EXPECT_FALSE(app().tinyPreviewSurfaceItem()->isChecked());

    // Choosing the checked item again keeps it checked.
    app().editorSurfaceItem()->trigger();
    EXPECT_TRUE(app().editorSurfaceItem()->isChecked());

    // This action belongs to no menu and carries a string that names no surface, so the stored
    // "editor" has to survive.
    QAction unknown;
    unknown.setData(QStringLiteral("sidebar"));
    app().selectPostCaptureSurface(&unknown);
    EXPECT_EQ(defaults->value(postCaptureSurfaceUserDefaultsKey).toString(), QStringLiteral("editor"));
}

TEST_F(StatusMenu, HotKeysShowAsKeysAndFollowChangesOnTheNextOpening) {
    auto layout = std::make_shared<platform::FakeKeyboardLayout>();
    // Maps the key codes of two default shortcuts to the characters "1" and "2", so the expected
    // keys do not depend on the keyboard of the machine running the test.
    layout->characters = {{defaultShortcut(ZentropeShortcutAction::fullDisplay).keyCode, "1"},
                          {defaultShortcut(ZentropeShortcutAction::area).keyCode, "2"}};
    // Has to come before launched(), which already asks the layout for characters while it builds
    // the menu.
    platform::KeyboardLayout::setCurrent(layout);
    launched();
    EXPECT_EQ(app().areaMenuItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    EXPECT_EQ(app().captureMenuItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));

    // The area takes full display's keys: the earlier action keeps them, the later shows none.
    ZentropePreferencesStore::Shortcuts shortcuts = ZentropePreferencesStore::standard().shortcuts();
    shortcuts[ZentropeShortcutAction::area] = shortcuts[ZentropeShortcutAction::fullDisplay];
    ZentropePreferencesStore::standard().setShortcuts(shortcuts);
    // Storing the shortcuts does not touch the menu, so area still shows its old key until
    // menuWillOpen runs.
    EXPECT_EQ(app().areaMenuItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_2));
    app().menuWillOpen();
    EXPECT_EQ(app().captureMenuItem()->shortcut(), QKeySequence(Qt::CTRL | Qt::ALT | Qt::Key_1));
    EXPECT_TRUE(app().areaMenuItem()->shortcut().isEmpty());
    // The layout is set through a static call and would outlast this test, so the fake is taken
    // out again.
    platform::KeyboardLayout::setCurrent(nullptr);
}

TEST_F(StatusMenu, TheWorkflowItemListsTheLibraryWithTheDefaultMarked) {
    const QUuid first = QUuid::createUuid();
    const QUuid second = QUuid::createUuid();
    // The library and the selection are filled before launching, so the first build of the menu
    // already lists them.
    workflows->library = {{first, "Copy and Save", 2}, {second, "Send", 1}};
    workflows->selected = second;
    launched();
    QAction* item = app().workflowMenuItem();
    EXPECT_EQ(item->text(), QStringLiteral("Default workflow: Send"));
    QStringList entries;
    for (QAction* entry : item->menu()->actions())
        entries << (entry->isSeparator() ? QStringLiteral("-") : entry->text() + (entry->isChecked() ? "*" : ""));
    EXPECT_EQ(entries, (QStringList{"Copy and Save", "Send*", "-", "Manage Workflows…"}));

    // Picks "Copy and Save", which is the first store counted below, and the item's title has to
    // follow at once.
    item->menu()->actions()[0]->trigger();
    EXPECT_EQ(workflows->selected, first);
    EXPECT_EQ(item->text(), QStringLiteral("Default workflow: Copy and Save"));

    // A workflow deleted since the menu was filled stores nothing.
    QAction stale;
    // A fresh id matches nothing in the library, so the count stays at the one store made by the
    // trigger above.
    stale.setData(QUuid::createUuid());
    app().chooseDefaultWorkflow(&stale);
    EXPECT_EQ(workflows->stores, 1);

    workflows->library.clear();
    workflows->selected.reset();
    // The item keeps its submenu and only the entries are replaced: four of them before, one with
    // an empty library.
    app().updateWorkflowMenu();
    EXPECT_EQ(item->menu()->actions().size(), 1);
}

TEST_F(StatusMenu, TheEditMenuCarriesItsKeys) {
    // Called without launched(), since the main menu needs nothing from the status menu.
    app().configureMainMenu();
    ASSERT_TRUE(app().mainMenu());
    const QList<QAction*> menus = app().mainMenu()->actions();
    ASSERT_EQ(menus.size(), 2);
    EXPECT_EQ(menus[0]->text(), QStringLiteral("Zentrope"));
    QStringList edit;
    // toString() uses Qt's portable format by default, so the keys read "Ctrl+X" on every
    // platform.
    for (QAction* item : menus[1]->menu()->actions()) edit << item->text() + " " + item->shortcut().toString();
    EXPECT_EQ(edit, (QStringList{"Cut Ctrl+X", "Copy Ctrl+C", "Paste Ctrl+V", "Duplicate Ctrl+D", "Select All Ctrl+A",
                                 "Copy as PDF Ctrl+Shift+C"}));
    // The status menu's Copy as PDF has no key.
    launched();
    EXPECT_TRUE(app().copyAsPDFMenuItem()->shortcut().isEmpty());
}

// How many of the icon's pixels stand out from a panel of that colour, laid over it.
int pixelsStandingOut(const QIcon& icon, QColor panel) {
    // The panel is opaque and the icon is painted over it, so transparent parts keep the panel's
    // colour and add nothing to the count.
    QImage over(18, 18, QImage::Format_RGB32);
    over.fill(panel);
    QPainter painter(&over);
    painter.drawPixmap(0, 0, icon.pixmap(18, 18));
    // Painting has to be finished before the pixels are read.
    painter.end();
    // A pixel counts if its grey value is at least 128 away from the panel's: 128 or more on
    // black, 127 or less on white.
    int count = 0;
    for (int y = 0; y < over.height(); ++y)
        for (int x = 0; x < over.width(); ++x)
            if (std::abs(qGray(over.pixel(x, y)) - qGray(panel.rgb())) >= 128) ++count;
    return count;
}

TEST_F(StatusMenu, TheTrayIconReadsOnBlackAndOnWhitePanels) {
    launched();
    // An icon in a single dark tone would pass on white and score close to nothing on black, so
    // both panels are tried with the same icon.
    const QIcon icon = app().statusItem()->icon();
    // The viewfinder's brackets and square cover about 70 of the 324 pixels.
    EXPECT_GE(pixelsStandingOut(icon, Qt::black), 40);
    EXPECT_GE(pixelsStandingOut(icon, Qt::white), 40);
}

TEST_F(StatusMenu, ALeftClickOnTheTrayIconOpensTheMenu) {
    launched();
    ASSERT_FALSE(app().statusMenu()->isVisible());
    // Emitting the signal by hand runs the same slot a real click would.
    emit app().statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(app().statusMenu()->isVisible());
    app().statusMenu()->hide();
    // A double click is not a second opening.
    emit app().statusItem()->activated(QSystemTrayIcon::DoubleClick);
    EXPECT_FALSE(app().statusMenu()->isVisible());
}

// The recording's indicator stops the recording on that click; a menu would pop up into the
// last frames.
TEST_F(StatusMenu, ALeftClickDuringARecordingOpensNoMenu) {
    // A recording that is already running at launch. finishBeforeQuit calls proceed at once, so
    // quitting never waits for it.
    struct Recording final : ScreenRecordingControlling {
        bool recording = true;
        void toggle() override { recording = !recording; }
        bool isRecording() const override { return recording; }
        bool isReviewWindowVisible() const override { return false; }
        void finishBeforeQuit(std::function<void()> proceed) override { proceed(); }
    };
    auto recording = std::make_shared<Recording>();
    services.recording = recording;
    launched();
    // Stands in for the indicator that stops the recording. It is connected after launched(), so
    // the application's own slot runs first and still sees the recording running.
    QObject::connect(app().statusItem(), &QSystemTrayIcon::activated, [recording](QSystemTrayIcon::ActivationReason) {
        recording->recording = false;
    });
    emit app().statusItem()->activated(QSystemTrayIcon::Trigger);
    // Proves that the click reached the second slot, so the closed menu is not merely the result
    // of a signal that went nowhere.
    EXPECT_FALSE(recording->recording);
    EXPECT_FALSE(app().statusMenu()->isVisible());
    // Once it has stopped, the click opens the menu again.
    emit app().statusItem()->activated(QSystemTrayIcon::Trigger);
    EXPECT_TRUE(app().statusMenu()->isVisible());
    app().statusMenu()->hide();
}

TEST_F(StatusMenu, WithoutASystemTrayAToastNamesTheCaptureKeysOnce) {
    // Set before launching, because the tray is checked once at the end of the menu's build.
    hasSystemTray = false;
    launched();
    // Exactly one toast is expected, and the assertion stops the test before toasts[0] is read
    // from an empty list.
    ASSERT_EQ(toasts.size(), 1u);
    EXPECT_TRUE(toasts[0].first.startsWith(QStringLiteral("No system tray")));
    // These are the default keys for full display, area and window; the streamed key tells which
    // one is absent if the check fails.
    for (const char* key : {"Ctrl+Alt+1", "Ctrl+Alt+2", "Ctrl+Alt+4"}) EXPECT_TRUE(toasts[0].first.contains(key)) << key;
}

} // namespace
} // namespace zentrope::testing

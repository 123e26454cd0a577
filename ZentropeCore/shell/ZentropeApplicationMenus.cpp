/*
 * Builds the tray icon with its menu tree and a second menu of application and editing commands,
 * then keeps titles, icons, check marks and shown keys in step with the application's state.
 * configureStatusItem does the main build and the make helpers fill the submenus, leaving the
 * changing items in member pointers that the update functions later rewrite. Most items lead
 * straight to a member function of the application object, while the editing commands go to
 * whichever widget has the focus. What can go stale between two openings is refreshed by
 * menuWillOpen just before the menu shows.
 */
#include "ZentropeApplication.h"

#include "MenuBarIcon.h"
#include "MenuCascade.h"
#include "ShortcutMenuDisplay.h"
#include "SymbolImage.h"
#include "Updater.h"
#include "ZentropeConfiguration.h"
#include "ZentropeLocalisation.h"
#include "ZentropeLogging.h"
#include "ZentropePreferencesStore.h"

#include <QAction>
#include <QApplication>
#include <QCursor>
#include <QKeySequence>
#include <QMenu>
#include <QPalette>
#include <QSystemTrayIcon>
#include <QWidget>

#include <array>
#include <utility>

namespace zentrope {

namespace {

ZENTROPE_LOGGING_CATEGORY(lcShell, "shell")

QString versionText() {
    // The value is not converted: anything other than a string, an invalid variant included, shows
    // as 0.0.0.
    const QVariant version = ZentropeConfiguration::info().value(ZentropeConfiguration::versionInfoKey);
    return version.typeId() == QMetaType::QString ? version.toString() : QStringLiteral("0.0.0");
}

// Renders the image once for ratio 1.0 and once for 2.0 and puts both pixmaps into one icon, so Qt
// can pick the one that suits the screen's pixel density.
QIcon statusIcon() {
    QIcon icon;
    for (qreal ratio : {1.0, 2.0}) {
        const MenuBarIcon::Image image = MenuBarIcon::image(ZentropeConfiguration::displayName, false, ratio);
        icon.addPixmap(QPixmap::fromImage(MenuBarIcon::forPanel(image.shape)));
    }
    return icon;
}

// Sends a standard edit command to the focused widget or the nearest ancestor that has it,
// the way a menu without a target reaches the first responder.
void sendToFirstResponder(const char* command) {
    // indexOfMethod wants a full signature while invokeMethod wants the bare name, so "copy" is
    // looked up as "copy()" and called as "copy".
    const QByteArray signature = QByteArray(command) + "()";
    for (QWidget* widget = QApplication::focusWidget(); widget; widget = widget->parentWidget()) {
        // Only methods known to the meta-object count, such as slots, inherited ones included. A
        // QLineEdit with the focus takes "copy" itself, but has no "duplicate", so that command
        // moves on to its parent. Without a focused widget, or without a taker up the chain, the
        // command does nothing.
        if (widget->metaObject()->indexOfMethod(signature.constData()) < 0) continue;
        QMetaObject::invokeMethod(widget, command);
        return;
    }
}

} // namespace

QIcon ZentropeApplication::menuIcon(const QString& name, const QString& description) {
    // A Qt icon carries no description of its own: screen readers speak the item's title.
    Q_UNUSED(description);
    // The colour is taken from the palette at the moment of the call, so an icon needs a new call
    // to follow a changed palette.
    return SymbolImage::icon(name, 16, QGuiApplication::palette().color(QPalette::WindowText));
}

// The menu owns the new action. A null action leaves the item unconnected, either because it does
// nothing, like the header, or because the caller connects it, like the update check. An empty
// symbol leaves it without an icon.
QAction* ZentropeApplication::addMenuItem(QMenu* menu, const QString& title, const QString& symbol,
                                          const QString& description, void (ZentropeApplication::*action)()) {
    QAction* item = menu->addAction(title);
    if (!symbol.isEmpty()) item->setIcon(menuIcon(symbol, description));
    if (action) connect(item, &QAction::triggered, this, [this, action] { (this->*action)(); });
    return item;
}

// Items added here are also collected in workflowMenuItems_, which is only appended to, so
// building a submenu twice would list its items twice.
void ZentropeApplication::addWorkflowMenuItems(
    QMenu* menu, const std::vector<std::tuple<QString, QString, void (ZentropeApplication::*)()>>& triples) {
    for (const auto& [title, symbol, action] : triples) {
        QAction* item = addMenuItem(menu, title, symbol, title, action);
        workflowMenuItems_.push_back(item);
        // The two copy items are recognised by the function they call, not by their translated
        // title. Their pointers must be set before makeMoreCapturesMenu updates those items.
        if (action == &ZentropeApplication::captureTable) copyTableMenuItem_ = item;
        if (action == &ZentropeApplication::captureCode) copyCodeMenuItem_ = item;
    }
}

// Builds the icon and the whole menu in one pass. The order of the calls is the order the user
// sees, and each update call comes after the item it works on has been stored.
void ZentropeApplication::configureStatusItem() {
    statusItem_ = new QSystemTrayIcon(this);
    statusItem_->setIcon(statusIcon());
    statusItem_->setToolTip(ZentropeConfiguration::statusName());

    // Created before the submenus because they take statusMenu_ as their parent. The menu itself
    // has no parent, and setContextMenu does not take ownership, so the tray icon will not delete
    // it.
    statusMenu_ = new QMenu;
    MenuCascade::install();
    QMenu* menu = statusMenu_;
    // The first row only shows the name and version: it has no action and is disabled.
    QAction* header = addMenuItem(menu, ZentropeConfiguration::statusName() + QLatin1Char(' ') + versionText(),
                                  QStringLiteral("info.circle"), LF("%1$@ version", ZentropeConfiguration::displayName),
                                  nullptr);
    header->setEnabled(false);
    menu->addSeparator();

    const QString fullDisplay = L("Capture Full Display");
    captureMenuItem_ = addMenuItem(menu, fullDisplay, QStringLiteral("camera.viewfinder"), fullDisplay,
                                   &ZentropeApplication::captureFullDisplay);
    const QString area = L("Capture Area");
    areaMenuItem_ = addMenuItem(menu, area, QStringLiteral("rectangle.dashed"), area, &ZentropeApplication::captureArea);
    const QString repeat = L("Repeat Area");
    repeatAreaMenuItem_ = addMenuItem(menu, repeat, QStringLiteral("arrow.clockwise"), repeat, &ZentropeApplication::repeatArea);
    repeatAreaMenuItem_->setEnabled(false);
    const QString window = L("Capture Window");
    windowMenuItem_ = addMenuItem(menu, window, QStringLiteral("macwindow"), window, &ZentropeApplication::captureWindow);
    const QString scrolling = L("Capture Scrolling Content");
    scrollingMenuItem_ = addMenuItem(menu, scrolling, QStringLiteral("rectangle.and.hand.point.up.left"), scrolling,
                                     &ZentropeApplication::captureScrolling);
    // Title, tooltip, icon and enabled state all depend on whether a recording runs, so the item
    // is added bare and updateRecordingMenuItem fills it in at once.
    recordingMenuItem_ = addMenuItem(menu, L("Record Screen"), {}, {}, &ZentropeApplication::toggleScreenRecording);
    updateRecordingMenuItem();
    menu->addSeparator();

    const QString showPreviewTitle = L("Show Preview");
    showPreviewMenuItem_ = addMenuItem(menu, showPreviewTitle, QStringLiteral("eye"), showPreviewTitle,
                                       &ZentropeApplication::showPreview);
    const QString pin = L("Pin to Screen");
    pinToScreenMenuItem_ = addMenuItem(menu, pin, QStringLiteral("pin"), pin, &ZentropeApplication::pinActiveCapture);
    updatePinToScreenMenuItem();
    const QString pdf = L("Copy as PDF");
    copyAsPDFMenuItem_ = addMenuItem(menu, pdf, QStringLiteral("doc.richtext"), pdf, &ZentropeApplication::copyActiveCaptureAsPDF);
    updateCopyAsPDFMenuItem();
    menu->addSeparator();

    menu->addMenu(makeMoreCapturesMenu());
    menu->addMenu(makeOpenAndComposeMenu());
    menu->addMenu(makeAfterCaptureMenu());
    menu->addSeparator();

    QAction* preferences = addMenuItem(menu, L("Preferences…"), QStringLiteral("gearshape"), L("Preferences"),
                                       &ZentropeApplication::openPreferences);
    preferences->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Comma));
    // The item exists only if the updater was made before this point; one made later would not add
    // it.
    if (updaterController_) {
        QAction* check = addMenuItem(menu, L("Check for Updates…"), QStringLiteral("arrow.triangle.2.circlepath"),
                                     L("Check for Updates"), nullptr);
        // The lambda keeps a plain pointer, so the updater must stay the same object for as long
        // as the item can be chosen.
        platform::Updater* updater = updaterController_.get();
        connect(check, &QAction::triggered, this, [updater] { updater->checkForUpdates(); });
    }
    addMenuItem(menu, L("Report a Bug…"), QStringLiteral("ladybug"), L("Report a Bug"), &ZentropeApplication::reportBug);
    menu->addSeparator();
    const QString quitTitle = LF("Quit %1$@", ZentropeConfiguration::displayName);
    QAction* quitItem = addMenuItem(menu, quitTitle, QStringLiteral("power"), quitTitle, &ZentropeApplication::quit);
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));

    // aboutToShow is emitted before the menu appears, so the refreshed states and keys are already
    // there when it opens.
    connect(menu, &QMenu::aboutToShow, this, &ZentropeApplication::menuWillOpen);
    statusItem_->setContextMenu(menu);
    // A left click opens the menu too, as a click on a status item does; while a recording runs
    // it belongs to the recording's indicator alone, which stops it, and no menu ends up in the video.
    connect(statusItem_, &QSystemTrayIcon::activated, this, [this, menu](QSystemTrayIcon::ActivationReason reason) {
        // Trigger is the single click; a double click or a context request is ignored here. The
        // visibility check keeps a click from popping up a menu that is already open.
        if (reason != QSystemTrayIcon::Trigger || menu->isVisible()) return;
        // Qt runs slots in the order they were connected. This one is connected during the build,
        // so a slot connected later that stops the recording on the same click runs after this
        // check, and the menu stays closed for that click.
        if (services_.recording && services_.recording->isRecording()) return;
        menu->popup(QCursor::pos());
    });
    // Must follow the creation of the items above, since it passes seven of their pointers on.
    refreshShortcutKeys();
    statusItem_->show();
    announceMissingTray();
}

// Asks the injected check if there is one, otherwise Qt. Without a tray the menu cannot be
// reached, so a toast shows the stored keys for display, area and window captures for 8 seconds.
void ZentropeApplication::announceMissingTray() {
    const bool hasTray = services_.hasSystemTray ? services_.hasSystemTray() : QSystemTrayIcon::isSystemTrayAvailable();
    if (hasTray) return;
    qCWarning(lcShell) << "No system tray is running; the status menu cannot be shown";
    const ZentropePreferencesStore::Shortcuts keys = ZentropePreferencesStore::standard().shortcuts();
    showToast(LF("No system tray – display: %1$@, area: %2$@, window: %3$@",
                 keys.at(ZentropeShortcutAction::fullDisplay).displayName(),
                 keys.at(ZentropeShortcutAction::area).displayName(), keys.at(ZentropeShortcutAction::window).displayName()),
              8);
}

QMenu* ZentropeApplication::makeMoreCapturesMenu() {
    // addMenu with an existing menu does not take ownership; the parent given here is what ties
    // the submenu's life to the status menu.
    auto* menu = new QMenu(L("More Captures"), statusMenu_);
    menu->setIcon(menuIcon(QStringLiteral("plus.viewfinder"), menu->title()));
    addWorkflowMenuItems(menu, {{L("Private Handoff…"), QStringLiteral("lock.shield"), &ZentropeApplication::capturePrivateHandoff}});
    // Added with addMenuItem, so unlike its neighbours it does not join workflowMenuItems_. Its
    // pointer is needed by the update call that follows.
    handoffBoardMenuItem_ = addMenuItem(menu, L("Start Handoff Board"), QStringLiteral("square.grid.2x2"),
                                        L("Handoff Board"), &ZentropeApplication::showHandoffBoard);
    updateHandoffBoardMenuItem();
    menu->addAction(makeCompareMenuItem());
    addWorkflowMenuItems(menu, {{L("Copy Table from Area"), QStringLiteral("tablecells"), &ZentropeApplication::captureTable},
                                {L("Copy Code from Area"), QStringLiteral("chevron.left.forwardslash.chevron.right"),
                                 &ZentropeApplication::captureCode}});
    updateCopyTableMenuItem();
    updateCopyCodeMenuItem();
    return menu;
}

// Every item here goes through addWorkflowMenuItems and so can be handled together with the other
// collected items.
QMenu* ZentropeApplication::makeOpenAndComposeMenu() {
    auto* menu = new QMenu(L("Open and Compose"), statusMenu_);
    menu->setIcon(menuIcon(QStringLiteral("photo.on.rectangle"), menu->title()));
    addWorkflowMenuItems(menu, {
                                   {L("Open Image…"), QStringLiteral("folder"), &ZentropeApplication::openImageFile},
                                   {L("Open Clipboard Image"), QStringLiteral("clipboard"), &ZentropeApplication::openClipboardImage},
                                   {L("Add Image to Composition…"), QStringLiteral("photo.badge.plus"),
                                    &ZentropeApplication::appendImageFile},
                                   {L("Add Clipboard Image to Composition"), QStringLiteral("plus.square.on.square"),
                                    &ZentropeApplication::appendClipboardImage},
                                   {L("Add Capture to Composition…"), QStringLiteral("camera.badge.ellipsis"),
                                    &ZentropeApplication::captureForComposition},
                               });
    return menu;
}

QMenu* ZentropeApplication::makeAfterCaptureMenu() {
    auto* menu = new QMenu(L("After Capture"), statusMenu_);
    menu->setIcon(menuIcon(QStringLiteral("slider.horizontal.3"), menu->title()));
    QMenu* surfaces = menu->addMenu(L("Open New Captures In"));
    // Each choice carries its surface as a raw string in the action's data, which
    // selectPostCaptureSurface turns back into the enum. No action group makes the two exclusive:
    // updatePostCaptureSurfaceMenu sets both marks from the setting.
    auto addSurface = [this, surfaces](const QString& title, PostCaptureSurface surface) {
        QAction* item = surfaces->addAction(title);
        item->setCheckable(true);
        item->setData(rawValue(surface));
        connect(item, &QAction::triggered, this, [this, item] { selectPostCaptureSurface(item); });
        return item;
    };
    tinyPreviewSurfaceItem_ = addSurface(L("Tiny Preview"), PostCaptureSurface::tinyPreview);
    editorSurfaceItem_ = addSurface(L("Editor"), PostCaptureSurface::editor);
    menu->addAction(makeWorkflowMenuItem());
    // Runs after both surface items are stored, because it skips null pointers and would leave
    // them unmarked.
    updatePostCaptureSurfaceMenu();
    return menu;
}

void ZentropeApplication::configureMainMenu() {
    mainMenu_ = new QMenu;
    QMenu* application = mainMenu_->addMenu(ZentropeConfiguration::displayName);
    QAction* quitItem = application->addAction(L("Quit Zentrope"));
    quitItem->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_Q));
    connect(quitItem, &QAction::triggered, this, &ZentropeApplication::quit);

    QMenu* edit = mainMenu_->addMenu(L("Edit"));
    // Each row holds the title to translate, the method name to look for on the focused widget,
    // and the key. The method name has to match the slot exactly, as in "selectAll".
    const std::array<std::tuple<const char*, const char*, QKeySequence>, 6> commands{{
        {"Cut", "cut", QKeySequence(Qt::CTRL | Qt::Key_X)},
        {"Copy", "copy", QKeySequence(Qt::CTRL | Qt::Key_C)},
        {"Paste", "paste", QKeySequence(Qt::CTRL | Qt::Key_V)},
        {"Duplicate", "duplicate", QKeySequence(Qt::CTRL | Qt::Key_D)},
        {"Select All", "selectAll", QKeySequence(Qt::CTRL | Qt::Key_A)},
        {"Copy as PDF", "copyAsPDF", QKeySequence(Qt::CTRL | Qt::SHIFT | Qt::Key_C)},
    }};
    for (const auto& [title, command, key] : commands) {
        QAction* item = edit->addAction(L(QString::fromUtf8(title)));
        item->setShortcut(key);
        // The lambda keeps only the pointer to the name. That holds after the local array is gone
        // because it points to a string literal.
        connect(item, &QAction::triggered, this, [command] { sendToFirstResponder(command); });
    }
}

// Setting a current capture or storing new shortcuts does not by itself change these items, so
// both are read again on each opening.
void ZentropeApplication::menuWillOpen() {
    updateCopyAsPDFMenuItem();
    refreshShortcutKeys();
}

void ZentropeApplication::refreshShortcutKeys() {
    // The order of the list decides who shows a key that two actions share. If area is given the
    // keys of full display, full display still shows them and area shows none, because it comes
    // later.
    ShortcutMenuDisplay::refresh(
        {
            {ZentropeShortcutAction::fullDisplay, captureMenuItem_},
            {ZentropeShortcutAction::area, areaMenuItem_},
            {ZentropeShortcutAction::window, windowMenuItem_},
            {ZentropeShortcutAction::scrolling, scrollingMenuItem_},
            {ZentropeShortcutAction::recording, recordingMenuItem_},
            {ZentropeShortcutAction::repeatArea, repeatAreaMenuItem_},
            {ZentropeShortcutAction::showPreview, showPreviewMenuItem_},
        },
        ZentropePreferencesStore::standard().shortcuts(), ShortcutMenuDisplay::currentLayoutCharacter);
}

// The stored setting alone decides the marks. The null checks allow a call before the submenu has
// been built.
void ZentropeApplication::updatePostCaptureSurfaceMenu() {
    const PostCaptureSurface surface = currentPostCaptureSurface();
    if (tinyPreviewSurfaceItem_) tinyPreviewSurfaceItem_->setChecked(surface == PostCaptureSurface::tinyPreview);
    if (editorSurfaceItem_) editorSurfaceItem_->setChecked(surface == PostCaptureSurface::editor);
}

// A null item or data that is not a string is ignored. A string that names no surface stores
// nothing, but the marks are still set again.
void ZentropeApplication::selectPostCaptureSurface(QAction* item) {
    if (!item || item->data().typeId() != QMetaType::QString) return;
    const std::optional<PostCaptureSurface> surface = fromRawValue<PostCaptureSurface>(item->data().toString());
    if (surface) select(*surface);
    // A checkable item toggles itself when chosen; the marks always follow the setting.
    updatePostCaptureSurfaceMenu();
}

// The process is not ended directly: the real quit is handed over as a callback, and the event
// loop is told to stop only when that callback runs.
void ZentropeApplication::quit() {
    applicationShouldTerminate([] { QCoreApplication::quit(); });
}

// A missing recording service counts as not recording, and a call before the item exists does
// nothing.
void ZentropeApplication::updateRecordingMenuItem() {
    if (!recordingMenuItem_) return;
    const bool recording = services_.recording && services_.recording->isRecording();
    const QString title = recording ? L("Stop Recording") : L("Record Screen");
    recordingMenuItem_->setText(title);
    recordingMenuItem_->setToolTip(title);
    // A running recording keeps the item enabled even while capture actions are disabled, so it
    // can still be stopped. With nothing running, the item follows captureActionsEnabled_.
    recordingMenuItem_->setEnabled(recording || captureActionsEnabled_);
    recordingMenuItem_->setIcon(menuIcon(recording ? QStringLiteral("stop.circle") : QStringLiteral("record.circle"), title));
}

} // namespace zentrope

// The Hotkeys pane of the preferences window: one recorder per global shortcut, a button that
// restores the defaults and a line saying whether every shortcut is registered.

#include "PreferencesForm.h"
#include "PreferencesWindowController.h"
#include "ZentropeLocalisation.h"

#include <QApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QPointer>
#include <QPushButton>

namespace zentrope {

namespace {

const QColor systemOrange(255, 149, 0);

// An action missing from the stored map counts as having its default. Display and conflict checks
// both use this, so a default that was never stored still blocks another action from taking it.
ZentropeShortcut storedShortcut(const ZentropePreferencesStore::Shortcuts& shortcuts, ZentropeShortcutAction action) {
    const auto found = shortcuts.find(action);
    return found != shortcuts.end() ? found->second : defaultShortcut(action);
}

} // namespace

// Builds the recorder rows first, then the status line and the Restore button, and registers them
// in recorderButtons_ and controls_ for the other methods. The status label must be in controls_
// before refreshShortcutStatus runs, because setShortcutStatus writes to it without a null check.
QWidget* PreferencesWindowController::makeHotkeysView() {
    const ZentropePreferencesStore::Shortcuts shortcuts = preferences_.shortcuts();
    QList<QWidget*> rows;
    for (ZentropeShortcutAction action : allCases<ZentropeShortcutAction>()) {
        auto* button = new ShortcutRecorderButton(storedShortcut(shortcuts, action),
                                                  LF(QStringLiteral("%1$@ shortcut"), title(action)));
        // The callback is stored in the button it refers to; the guarded pointer turns null once
        // the button is deleted, and shortcutChanged accepts null.
        QPointer<ShortcutRecorderButton> weakButton(button);
        button->onShortcutChanged = [this, action, weakButton](std::optional<ZentropeShortcut> shortcut) {
            shortcutChanged(action, shortcut, weakButton.data());
        };
        button->onRecordingChanged = [this](bool recording) {
            // The callback is looked up at each change, so it may be set after the pane is built
            // or left empty.
            if (onShortcutRecordingChanged) onShortcutRecordingChanged(recording);
        };
        button->onRefused = [this](const QString& reason) {
            setShortcutStatus(reason, true);
            // The reason can wrap to a different number of lines, so the pane is fitted after the
            // text is set.
            fitPane(PreferencesPane::hotkeys);
        };
        recorderButtons_[action] = button;
        rows.append(PreferencesForm::row(title(action), std::nullopt, nullptr, button));
    }

    auto* restore = new QPushButton(L(QStringLiteral("Restore defaults")));
    restore->setAccessibleName(L(QStringLiteral("Restore default shortcuts")));
    restore->setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    QObject::connect(restore, &QPushButton::clicked, this, [this] { resetShortcuts(); });
    controls_.restoreDefaultsButton = restore;

    auto* status = new QLabel;
    status->setWordWrap(true);
    QFont font = status->font();
    font.setPointSizeF(11);
    status->setFont(font);
    // Takes what the Restore button leaves of the row, which a longer translation of the button
    // makes narrower; a fixed width ran the text into it.
    QSizePolicy policy(QSizePolicy::Ignored, QSizePolicy::Minimum);
    // A newly made policy has height-for-width off; without it the layout wouldn't ask how tall
    // the wrapped text is at the width it gets.
    policy.setHeightForWidth(true);
    status->setSizePolicy(policy);
    controls_.shortcutStatusLabel = status;

    auto* stack = new QWidget;
    auto* layout = new QHBoxLayout(stack);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(16);
    // Stretch 1 against 0 gives the spare width to the status text and leaves the button at its
    // own size.
    layout->addWidget(status, 1, Qt::AlignVCenter);
    layout->addWidget(restore, 0, Qt::AlignVCenter);
    stack->setFixedWidth(PreferencesForm::groupWidth);

    // Passes the stored shortcuts to onShortcutsChanged if it is set, so building the pane already
    // calls it.
    refreshShortcutStatus();
    QWidget* section = PreferencesForm::section(
        L(QStringLiteral("Global shortcuts")), rows,
        PreferencesForm::footnote(L(QStringLiteral("Click a shortcut, then press the new key combination. Zentrope never "
                                                   "replaces a shortcut owned by another app or macOS."))));
    return PreferencesForm::pane({section, stack});
}

void PreferencesWindowController::setShortcutStatus(const QString& text, bool warning) {
    QLabel* label = controls_.shortcutStatusLabel;
    label->setText(text);
    QPalette palette = label->palette();
    // Changes one colour in the label's own palette. Ordinary text takes the application's
    // disabled text colour, which makes it quieter than a warning.
    palette.setColor(QPalette::WindowText,
                     warning ? systemOrange : QApplication::palette().color(QPalette::Disabled, QPalette::WindowText));
    label->setPalette(palette);
}

void PreferencesWindowController::shortcutChanged(ZentropeShortcutAction action,
                                                  const std::optional<ZentropeShortcut>& shortcut,
                                                  ShortcutRecorderButton* button) {
    ZentropePreferencesStore::Shortcuts shortcuts = preferences_.shortcuts();
    // Read before anything changes, so the button can be put back to this value when the recording
    // is empty or conflicts.
    const ZentropeShortcut stored = storedShortcut(shortcuts, action);
    if (!shortcut) {
        if (button) button->setShortcut(stored);
        return;
    }
    for (ZentropeShortcutAction other : allCases<ZentropeShortcutAction>()) {
        // The action itself is skipped, so recording its present shortcut again is accepted. The
        // first other action with the same shortcut is the one named in the message.
        if (other == action || storedShortcut(shortcuts, other) != *shortcut) continue;
        if (button) button->setShortcut(stored);
        setShortcutStatus(LF(QStringLiteral("%1$@ conflicts with %2$@. Choose a different shortcut."), title(action),
                             title(other)),
                          true);
        QApplication::beep();
        fitPane(PreferencesPane::hotkeys);
        // Leaves before the save, so a conflicting shortcut reaches neither the preferences nor
        // onShortcutsChanged.
        return;
    }
    shortcuts[action] = *shortcut;
    // Must come before refreshShortcutStatus, which reads the shortcuts back from the preferences.
    preferences_.setShortcuts(shortcuts);
    if (onShortcutsChanged) onShortcutsChanged(shortcuts);
    refreshShortcutStatus();
}

void PreferencesWindowController::resetShortcuts() {
    // Recordings end before the buttons are given their restored shortcuts.
    cancelActiveRecordings();
    preferences_.resetShortcuts();
    const ZentropePreferencesStore::Shortcuts shortcuts = preferences_.shortcuts();
    for (ZentropeShortcutAction action : allCases<ZentropeShortcutAction>()) {
        // Looks the button up instead of indexing the map, which would insert an empty entry for
        // an action without a button.
        if (const auto button = recorderButtons_.find(action); button != recorderButtons_.end()) {
            button->second->setShortcut(storedShortcut(shortcuts, action));
        }
    }
    if (onShortcutsChanged) onShortcutsChanged(shortcuts);
    refreshShortcutStatus();
}

// The text depends on the callback's answer: no callback means registration is still to come, an
// empty list means success, and otherwise each issue gets its own line, so a duplicate and a
// refusal give two lines before wrapping.
void PreferencesWindowController::refreshShortcutStatus() {
    if (!onShortcutsChanged) {
        setShortcutStatus(L(QStringLiteral("Shortcuts will register when Zentrope starts.")), false);
        return;
    }
    const std::vector<ShortcutRegistrationIssue> issues = onShortcutsChanged(preferences_.shortcuts());
    if (issues.empty()) {
        setShortcutStatus(L(QStringLiteral("All global shortcuts are registered.")), false);
    } else {
        QStringList lines;
        for (const ShortcutRegistrationIssue& issue : issues) lines.append(issue.message());
        setShortcutStatus(lines.join(QLatin1Char('\n')), true);
    }
    fitPane(PreferencesPane::hotkeys);
}

} // namespace zentrope

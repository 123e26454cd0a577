/*
 * Builds the find strip, turns what the user does in it into three callbacks, and shows whatever
 * status it is given. Typing leaves through onQueryChanged, the action buttons and Return through
 * onApply, the close button and Escape through onClose; each is tested before the call, so an
 * unwired bar does nothing. The last status set is kept, since it decides both which buttons are
 * enabled and whether Return acts. Colours are set again on each appearance change.
 */
#include "EditorFindBar.h"

#include "Appearance.h"
#include "ChromeButton.h"
#include "NamedColor.h"
#include "ZentropeLocalisation.h"

#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>

namespace zentrope {

EditorFindBar::EditorFindBar(QWidget* parent) : QFrame(parent) {
    // The style sheet in updateAppearance selects by this name, which keeps the border and
    // background off the child widgets.
    setObjectName(QStringLiteral("EditorFindBar"));
    setAccessibleName(L("Find and Highlight"));
    setAutoFillBackground(true);

    searchField_ = new QLineEdit(this);
    searchField_->setPlaceholderText(L("Find text"));
    searchField_->setAccessibleName(L("Find text"));
    searchField_->setFixedWidth(190);
    searchField_->installEventFilter(this);
    // textEdited reports user edits only, never clear() or other programmatic changes.
    connect(searchField_, &QLineEdit::textEdited, this, [this](const QString& text) {
        if (onQueryChanged) onQueryChanged(text);
    });

    statusLabel_ = new QLabel(this);
    QFont statusFont = statusLabel_->font();
    statusFont.setPixelSize(11);
    statusFont.setWeight(QFont::Medium);
    statusFont.setStyleHint(QFont::Monospace);
    statusLabel_->setFont(statusFont);
    // Keeps room for short texts, so an empty status does not pull the buttons to the left.
    statusLabel_->setMinimumWidth(72);

    divider_ = new QFrame(this);
    divider_->setFixedSize(1, 16);
    divider_->setAutoFillBackground(true);

    auto* stack = new QHBoxLayout(this);
    stack->setContentsMargins(6, 4, 4, 4);
    stack->setSpacing(2);
    stack->addWidget(searchField_);
    stack->addSpacing(6);
    stack->addWidget(statusLabel_);
    stack->addSpacing(6);
    stack->addWidget(divider_);
    stack->addSpacing(4);
    for (EditorFindAction action : EditorFindActions::allCases) {
        auto* button = new ChromeButton(EditorFindActions::symbolName(action), EditorFindActions::title(action), 12, this);
        button->setFixedSize(26, 24);
        connect(button, &QAbstractButton::clicked, this, [this, action] {
            if (onApply) onApply(action);
        });
        stack->addWidget(button);
        // Stored in allCases order, so index 2 is redact; setStatus walks this list to enable or
        // disable the buttons.
        actionButtons_.emplace_back(action, button);
    }
    stack->addSpacing(4);
    closeButton_ = new ChromeButton(QStringLiteral("xmark"), L("Close Find"), 11, this);
    closeButton_->setFixedSize(24, 24);
    connect(closeButton_, &QAbstractButton::clicked, this, [this] {
        if (onClose) onClose();
    });
    stack->addWidget(closeButton_);

    // Has to follow the button loop: it is this call that disables the buttons at the start.
    setStatus(Status::idle());
    updateAppearance();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { updateAppearance(); });
}

QString EditorFindBar::query() const { return searchField_->text(); }

// The buttons are enabled only for a matches status with a count above zero: matches(3) shows
// "Matches: 3" and enables them, matches(0) shows "No matches" and disables them. Idle leaves the
// label empty.
void EditorFindBar::setStatus(const Status& status) {
    status_ = status;
    QString text;
    bool enabled = false;
    switch (status.kind) {
    case Status::Kind::idle: break;
    case Status::Kind::reading: text = L("Reading text…"); break;
    case Status::Kind::unavailable: text = L("Text unavailable"); break;
    case Status::Kind::matches:
        enabled = status.count > 0;
        text = enabled ? LF("Matches: %1$ld", status.count) : L("No matches");
        break;
    }
    statusLabel_->setText(text);
    statusLabel_->setAccessibleName(text);
    for (auto& [action, button] : actionButtons_) button->setEnabled(enabled);
}

void EditorFindBar::focus() {
    searchField_->setFocus(Qt::OtherFocusReason);
    // Selecting the old query lets the next keystroke replace it.
    searchField_->selectAll();
}

// Sends no onQueryChanged, so the owner has to drop its own matches.
void EditorFindBar::clear() {
    searchField_->clear();
    setStatus(Status::idle());
}

void EditorFindBar::showEvent(QShowEvent* event) {
    // The style looks its clear icon up in the icon themes, a sixth of the time the first
    // editor takes to build: only a bar that is shown needs it.
    searchField_->setClearButtonEnabled(true);
    QFrame::showEvent(event);
}

// Sees the field's keys before the field does. Return and Escape are consumed even when they lead
// to nothing, so neither travels on to the field or its parents.
bool EditorFindBar::eventFilter(QObject* watched, QEvent* event) {
    if (watched == searchField_ && event->type() == QEvent::KeyPress) {
        const auto* key = static_cast<QKeyEvent*>(event);
        if (key->key() == Qt::Key_Return || key->key() == Qt::Key_Enter) {
            // Disabled buttons do not stop the keyboard, so the status is checked again here.
            if (status_.kind == Status::Kind::matches && status_.count > 0 && onApply)
                onApply(EditorFindAction::highlight);
            return true;
        }
        if (key->key() == Qt::Key_Escape) {
            if (onClose) onClose();
            return true;
        }
    }
    return QFrame::eventFilter(watched, event);
}

void EditorFindBar::updateAppearance() {
    QColor border = namedColor(NamedColor::label);
    border.setAlphaF(0.1f);
    const QColor background = namedColor(NamedColor::windowBackground);
    // HexArgb keeps the alpha in the colour text; the default format would drop it and make the 10
    // % border opaque.
    setStyleSheet(QStringLiteral("#EditorFindBar { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(background.name(QColor::HexArgb), border.name(QColor::HexArgb)));
    // The divider paints itself by filling its background, so its colour is the palette's Window
    // role.
    QPalette palette = divider_->palette();
    palette.setColor(QPalette::Window, namedColor(NamedColor::separator));
    divider_->setPalette(palette);
    QPalette labelPalette = statusLabel_->palette();
    labelPalette.setColor(QPalette::WindowText, namedColor(NamedColor::secondaryLabel));
    statusLabel_->setPalette(labelPalette);
}

} // namespace zentrope

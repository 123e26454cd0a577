/*
 * Builds a row of buttons and joins each to a callback, a shortcut and a hint text. The
 * constructor passes all but the run button through configure, which also records the key that
 * buttonForKey later looks up. Hover reports from every button meet in reportHover, which keeps
 * the current one and sends its description to onActionHint. Presses on the strip itself are
 * remembered until release, so that a move can start from them.
 */
#include "PreviewFooterView.h"

#include "ChromeButton.h"
#include "NamedColor.h"
#include "PreviewMoveOnDrag.h"
#include "ShortcutText.h"
#include "ZentropeLocalisation.h"

#include <QMouseEvent>

namespace zentrope {

namespace {
constexpr int kButtonSize = 28;
constexpr double kPointSize = 16;
} // namespace

QString PreviewFooterView::keyText(QChar key, bool shift) {
    return ctrlShortcutText(key, shift);
}

PreviewFooterView::PreviewFooterView(QWidget* parent) : QWidget(parent) {
    copyButton_ = configure(QStringLiteral("doc.on.doc"), L("Copy"), QLatin1Char('c'), false, &PreviewFooterView::onCopy);
    pdfButton_ = configure(QStringLiteral("doc.richtext"), L("Copy as PDF"), QLatin1Char('c'), true, &PreviewFooterView::onCopyPDF);
    saveButton_ = configure(QStringLiteral("square.and.arrow.down"), L("Save"), QLatin1Char('s'), false, &PreviewFooterView::onSave);
    editButton_ = configure(QStringLiteral("pencil.tip.crop.circle"), L("Edit"), QLatin1Char('e'), false, &PreviewFooterView::onEdit);
    ChromeButton* run = workflowControl_.button();
    run->setParent(this);
    run->setBezelColor(namedColor(NamedColor::systemGreen));
    pinButton_ = configure(QStringLiteral("pin"), L("Pin to Screen"), QLatin1Char('p'), false, &PreviewFooterView::onPin);
    actionButtons_ = {copyButton_, pdfButton_, saveButton_, run, editButton_, pinButton_};
    // Weak pointers turn a hover report into a no-op once the footer or the button is gone.
    QPointer<PreviewFooterView> self(this);
    for (ChromeButton* button : actionButtons_) {
        // The hint replaces the tool tip.
        button->setToolTip(QString());
        QPointer<ChromeButton> weakButton(button);
        button->onHoverChanged = [self, weakButton](bool hovering) {
            if (self && weakButton) self->reportHover(weakButton, hovering);
        };
    }
}

// The callback is passed as a pointer to member and read at each click, so the owner may set or
// replace it after construction; an empty one is skipped.
ChromeButton* PreviewFooterView::configure(const QString& symbol, const QString& label, QChar key, bool shift,
                                           std::function<void()> PreviewFooterView::*callback) {
    auto* button = new ChromeButton(symbol, label, kPointSize, this);
    // This text serves screen readers and the hover hint alike, for example "Copy (Ctrl+C)".
    button->setAccessibleDescription(LF("%1$@ (%2$@)", label, keyText(key, shift)));
    // Tab reaches the button, but a mouse click leaves the keyboard focus where it was.
    button->setFocusPolicy(Qt::TabFocus);
    connect(button, &QAbstractButton::clicked, this, [this, callback] {
        if (this->*callback) (this->*callback)();
    });
    // Works for the letters A to Z only: 'c' becomes 'C', 2 past 'A', which gives Qt::Key_C.
    keys_.push_back({button, static_cast<Qt::Key>(Qt::Key_A + (key.toUpper().unicode() - 'A')), shift});
    return button;
}

ChromeButton* PreviewFooterView::buttonForKey(int key, Qt::KeyboardModifiers modifiers) const {
    // Other modifiers, such as the keypad flag, are masked out. The four kept must match exactly,
    // so Ctrl+Alt+C finds nothing and Shift decides between the two C entries.
    const Qt::KeyboardModifiers counted = modifiers & (Qt::ShiftModifier | Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier);
    for (const Key& entry : keys_) {
        const Qt::KeyboardModifiers wanted = Qt::ControlModifier | (entry.shift ? Qt::ShiftModifier : Qt::NoModifier);
        if (entry.key == key && counted == wanted) return entry.button;
    }
    return nullptr;
}

// An exit counts only for the button held as hovered. If the next button's enter arrives before
// the previous one's exit, that late exit returns early and the new hint stays.
void PreviewFooterView::reportHover(ChromeButton* button, bool hovering) {
    if (hovering) hoveredButton_ = button;
    else if (hoveredButton_ == button) hoveredButton_ = nullptr;
    else return;
    if (onActionHint)
        onActionHint(hoveredButton_ ? std::optional<QString>(hoveredButton_->accessibleDescription()) : std::nullopt);
}

void PreviewFooterView::resizeEvent(QResizeEvent*) {
    const int h = height();
    // With a height of 48 this is 48 - 9 - 28 = 11, one pixel below the exact centre.
    const int y = h - ((h - kButtonSize) / 2 - 1) - kButtonSize;
    copyButton_->setGeometry(8, y, kButtonSize, kButtonSize);
    pdfButton_->setGeometry(38, y, kButtonSize, kButtonSize);
    saveButton_->setGeometry(68, y, kButtonSize, kButtonSize);
    pinButton_->setGeometry(width() - 8 - kButtonSize, y, kButtonSize, kButtonSize);
    // Placed relative to the pin button, whose geometry must therefore be set first.
    editButton_->setGeometry(pinButton_->geometry().translated(-30, 0));
    workflowControl_.button()->setGeometry(width() / 2 - 21, h - ((h - 36) / 2 - 1) - 36, 42, 36);
}

void PreviewFooterView::mousePressEvent(QMouseEvent* event) {
    if (event->button() == Qt::LeftButton) pressedAt_ = event->globalPosition();
}

void PreviewFooterView::mouseMoveEvent(QMouseEvent* event) { beginMoveOnceDragged(*this, pressedAt_, *event); }

// The release of any button clears the start point, not only that of the left one.
void PreviewFooterView::mouseReleaseEvent(QMouseEvent*) { pressedAt_.reset(); }

} // namespace zentrope

/*
 * A small panel that shows a found link's address with buttons to open and copy it. show() stores
 * the link and fills the widgets, fittingSize() tells the caller how large to make the panel, and
 * each resize places the children again. The buttons act on the stored link at the time of the
 * click, and only when mayLeave() agrees.
 */
#include "EditorLinkBubble.h"

#include "Appearance.h"
#include "FoundLinkActions.h"
#include "NamedColor.h"
#include "SelectableTextView.h"
#include "ZentropeLocalisation.h"

#include <QFontDatabase>
#include <QTextEdit>
#include <QPushButton>
#include <QTextDocument>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

// Must agree with the width layOut() gives the address, or the height is measured for a different
// wrapping.
constexpr int textWidth = 280;
// With both scroll bars off, lines beyond this height are cut off from view, though they can still
// be selected and copied.
constexpr int maximumTextHeight = 48;

} // namespace

EditorLinkBubble::EditorLinkBubble(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("EditorLinkBubble"));
    QFrame::hide();
    // A read-only text view, not a label: it wraps an address without spaces anywhere, and what
    // the user selects and copies is exactly the address.
    addressView_ = new SelectableTextView(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    addressView_->setFont(font);
    addressView_->setWordWrapMode(QTextOption::WrapAnywhere);
    addressView_->setFrameShape(QFrame::NoFrame);
    addressView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addressView_->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    addressView_->document()->setDocumentMargin(0);
    addressView_->viewport()->setAutoFillBackground(false);
    addressView_->setStyleSheet(QStringLiteral("QTextEdit { background: transparent; }"));
    openButton_ = new QPushButton(L("Open"), this);
    copyButton_ = new QPushButton(L("Copy"), this);
    connect(openButton_, &QPushButton::clicked, this, [this] {
        if (link_ && FoundLinkActions::isOpenable(link_->url) && mayLeave()) FoundLinkActions::open(link_->url);
    });
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        if (link_ && mayLeave()) FoundLinkActions::copy({*link_});
    });
    addressView_->mayCopy = [this] { return mayLeave(); };
    // Looks up the bubble's own callback at each call, so it may be set after construction; while
    // unset, nothing is withheld.
    addressView_->isWithheld = [this] { return isWithheld && isWithheld(); };
    updateAppearance();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { updateAppearance(); });
}

// Hides QWidget::show() and only fills the bubble: making it visible is up to the caller.
void EditorLinkBubble::show(const FoundLink& link) {
    link_ = link;
    const QString address = link.address();
    addressView_->setPlainText(address);
    openButton_->setText(link.kind == FoundLink::Kind::email ? L("Write Email") : L("Open"));
    openButton_->setToolTip(address);
    setAccessibleName(address);
    // A new button label can change the widths without a resize, so the layout is redone here.
    layOut();
}

QString EditorLinkBubble::address() const { return link_ ? link_->address() : QString(); }

QSize EditorLinkBubble::fittingSize() const {
    QTextDocument* document = addressView_->document();
    document->setTextWidth(textWidth);
    const int text = std::min(maximumTextHeight, int(std::ceil(document->size().height())));
    // The fixed part is 52: margins of 10, a gap of 8 and buttons of 24. Text 15 high gives 67,
    // and the cap of 48 gives 100.
    return QSize(width, std::max(text, 0) + 10 + 8 + 24 + 10);
}

void EditorLinkBubble::resizeEvent(QResizeEvent* event) {
    QFrame::resizeEvent(event);
    layOut();
}

void EditorLinkBubble::layOut() {
    // Bottom-left layout of the buttons, turned into Qt's top-left rows.
    const int open = std::max(64, openButton_->sizeHint().width());
    const int copy = std::max(64, copyButton_->sizeHint().width());
    openButton_->setGeometry(10, height() - 10 - 24, open, 24);
    copyButton_->setGeometry(10 + open + 6, height() - 10 - 24, copy, 24);
    addressView_->setGeometry(10, 10, width - 20, std::max(0, height() - 10 - 24 - 8 - 10));
}

void EditorLinkBubble::updateAppearance() {
    // The selector uses the object name set in the constructor, which keeps border and background
    // off the child widgets.
    setStyleSheet(QStringLiteral("#EditorLinkBubble { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(namedColor(NamedColor::windowBackground).name(QColor::HexArgb),
                           namedColor(NamedColor::separator).name(QColor::HexArgb)));
}

} // namespace zentrope

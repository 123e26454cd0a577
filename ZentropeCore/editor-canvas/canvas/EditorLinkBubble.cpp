#include "EditorLinkBubble.h"

#include "Appearance.h"
#include "FoundLinkActions.h"
#include "NamedColor.h"
#include "ZentropeLocalisation.h"

#include <QFontDatabase>
#include <QLabel>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zentrope {

namespace {

constexpr int textWidth = 280;
constexpr int maximumTextHeight = 48;

// Breaks after every character, so that an address without spaces wraps anywhere.
QString breakable(const QString& text) {
    QString result;
    for (QChar c : text) result += c, result += QChar(0x200B);
    return result;
}

} // namespace

EditorLinkBubble::EditorLinkBubble(QWidget* parent) : QFrame(parent) {
    setObjectName(QStringLiteral("EditorLinkBubble"));
    QFrame::hide();
    addressLabel_ = new QLabel(this);
    QFont font = QFontDatabase::systemFont(QFontDatabase::FixedFont);
    font.setPixelSize(12);
    addressLabel_->setFont(font);
    addressLabel_->setWordWrap(true);
    addressLabel_->setTextInteractionFlags(Qt::TextSelectableByMouse);
    addressLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    openButton_ = new QPushButton(L("Open"), this);
    copyButton_ = new QPushButton(L("Copy"), this);
    connect(openButton_, &QPushButton::clicked, this, [this] {
        if (link_ && FoundLinkActions::isOpenable(link_->url)) FoundLinkActions::open(link_->url);
    });
    connect(copyButton_, &QPushButton::clicked, this, [this] {
        if (link_) FoundLinkActions::copy({*link_});
    });
    updateAppearance();
    connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { updateAppearance(); });
}

void EditorLinkBubble::show(const FoundLink& link) {
    link_ = link;
    const QString address = link.address();
    addressLabel_->setText(breakable(address));
    addressLabel_->setProperty("address", address);
    openButton_->setText(link.kind == FoundLink::Kind::email ? L("Write Email") : L("Open"));
    openButton_->setToolTip(address);
    setAccessibleName(address);
    layOut();
}

QString EditorLinkBubble::address() const { return addressLabel_->property("address").toString(); }

QSize EditorLinkBubble::fittingSize() const {
    const int text = std::min(maximumTextHeight, addressLabel_->heightForWidth(textWidth));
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
    addressLabel_->setGeometry(10, 10, width - 20, std::max(0, height() - 10 - 24 - 8 - 10));
}

void EditorLinkBubble::updateAppearance() {
    setStyleSheet(QStringLiteral("#EditorLinkBubble { background: %1; border: 1px solid %2; border-radius: 10px; }")
                      .arg(namedColor(NamedColor::windowBackground).name(QColor::HexArgb),
                           namedColor(NamedColor::separator).name(QColor::HexArgb)));
}

} // namespace zentrope

/*
 * Shows one found link on a card and turns its two buttons into actions: opening asks mayOpen
 * first, copying hands the address to onCopy. The link's kind picks the symbol and the open
 * button's title once, in the constructor. Positions are worked out from the right edge at each
 * resize, and the address gets what is left.
 */
#include "RecognitionLinkRow.h"

#include "ChromeButton.h"
#include "FoundLinkActions.h"
#include "NamedColor.h"
#include "RecognitionPanelStyle.h"
#include "RecognitionValueLabel.h"
#include "ZentropeLocalisation.h"

#include <QLabel>
#include <QPointer>
#include <QPushButton>

#include <algorithm>
#include <cmath>

namespace zentrope {

RecognitionLinkRow::RecognitionLinkRow(const FoundLink& link, QWidget* parent)
    : RecognitionCardView(parent, rowHeight), link_(link),
      symbolName_(link.kind == FoundLink::Kind::email ? QStringLiteral("envelope") : QStringLiteral("link")),
      iconView_(new QLabel(this)), addressLabel_(new RecognitionValueLabel(link.address(), this)),
      openButton_(new QPushButton(link.kind == FoundLink::Kind::email ? L("Write Email") : L("Open"), this)),
      copyButton_(new ChromeButton(QStringLiteral("doc.on.doc"), L("Copy Link"), 13, this)) {
    iconView_->setAlignment(Qt::AlignCenter);
    iconView_->setPixmap(RecognitionPanelStyle::symbol(symbolName_, 16, namedColor(NamedColor::controlAccent), this));
    openButton_->setFont(RecognitionPanelStyle::font(11));
    // The address label may be cut, so the button tells in full what it will open.
    openButton_->setToolTip(link.address());
    QPointer<RecognitionLinkRow> row(this);
    connect(openButton_, &QPushButton::clicked, this, [row] {
        if (row) row->openClicked();
    });
    connect(copyButton_, &QAbstractButton::clicked, this, [row] {
        if (row) row->copyClicked();
    });
}

void RecognitionLinkRow::openClicked() {
    if (!mayOpen || mayOpen()) FoundLinkActions::open(link_.url);
}

void RecognitionLinkRow::copyClicked() {
    if (onCopy) onCopy(link_.address());
}

void RecognitionLinkRow::resizeEvent(QResizeEvent* event) {
    RecognitionCardView::resizeEvent(event);
    const double w = width();
    const double h = height();
    const double middle = h / 2;
    using RecognitionPanelStyle::place;
    place(iconView_, Rect(12, std::max(0.0, middle - 10), 20, 20));
    place(copyButton_, Rect(w - 34, std::max(0.0, middle - 12), 24, 24));
    const double openWidth = std::max(56.0, std::ceil(openButton_->sizeHint().width()));
    // At a width of 360 and the smallest button of 56, openX is 360 - 34 - 4 - 56 = 266.
    const double openX = w - 34 - 4 - openWidth;
    place(openButton_, Rect(openX, std::max(0.0, middle - 12), openWidth, 24));
    // The address starts at 42 and stops 8 before the button: 266 - 50 = 216 wide, ending at 258.
    // A narrow row gives it no width rather than a negative one.
    const double addressWidth = std::max(0.0, openX - 50);
    const double addressHeight = std::min(addressLabel_->fittingHeight(addressWidth), std::max(0.0, h - 12));
    place(addressLabel_, Rect(42, (h - addressHeight) / 2, addressWidth, addressHeight));
}

} // namespace zentrope

/*
 * Shows the value read from a QR code, with a copy button and, when the value yields a web URL, an
 * open button. That URL is worked out once at construction and decides both whether the open
 * button exists and how much width the value gets. Copying hands the value to the owner, while
 * opening is done here once mayOpen agrees.
 */
#include "RecognitionQRRow.h"

#include "ChromeButton.h"
#include "FoundLinkActions.h"
#include "FoundLinkDetector.h"
#include "RecognitionMiniIconTile.h"
#include "RecognitionPanelStyle.h"
#include "RecognitionValueLabel.h"
#include "ZentropeLocalisation.h"

#include <QPointer>

#include <algorithm>

namespace zentrope {

RecognitionQRRow::RecognitionQRRow(const QString& value, QWidget* parent)
    : RecognitionCardView(parent, rowHeight), value_(value), webURL_(FoundLinkDetector::webURL(value)),
      iconTile_(new RecognitionMiniIconTile(this)), valueLabel_(new RecognitionValueLabel(value, this)),
      copyButton_(new ChromeButton(QStringLiteral("doc.on.doc"), L("Copy QR code"), 13, this)) {
    QPointer<RecognitionQRRow> row(this);
    connect(copyButton_, &QAbstractButton::clicked, this, [row] {
        if (row) row->copyClicked();
    });
    // Has to follow the copy connection, which a value without a URL needs too.
    if (!webURL_) return;
    openButton_ = new ChromeButton(QStringLiteral("safari"), L("Open link"), 13, this);
    openButton_->setToolTip(LF("Open %1$@", value_));
    connect(openButton_, &QAbstractButton::clicked, this, [row] {
        if (row) row->openClicked();
    });
}

void RecognitionQRRow::copyClicked() {
    if (onCopy) onCopy(value_);
}

void RecognitionQRRow::openClicked() {
    // The URL is tested first, so mayOpen isn't asked when there is nothing to open.
    if (webURL_ && (!mayOpen || mayOpen())) FoundLinkActions::open(*webURL_);
}

void RecognitionQRRow::resizeEvent(QResizeEvent* event) {
    RecognitionCardView::resizeEvent(event);
    const double w = width();
    const double h = height();
    const double middle = h / 2;
    using RecognitionPanelStyle::place;
    place(iconTile_, Rect(10, std::max(0.0, middle - 14), 28, 28));
    place(copyButton_, Rect(w - 34, std::max(0.0, middle - 12), 24, 24));
    if (openButton_) place(openButton_, Rect(w - 62, std::max(0.0, middle - 12), 24, 24));
    // The label ends 10 before the first button. At width 360 it spans 48 to 288 with the open
    // button at 298, or 48 to 316 with just the copy button at 326.
    place(valueLabel_, Rect(48, 6, std::max(0.0, w - (webURL_ ? 120 : 92)), std::max(0.0, h - 12)));
}

} // namespace zentrope

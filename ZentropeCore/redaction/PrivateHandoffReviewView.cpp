/*
 * Presents a review as scanning, results or error, each set by its own show function that fills
 * the preview, the status text and the suggestion list and then lays the controls out again. The
 * view takes no decision itself: clicks and keys go out through callbacks, and whether copying is
 * allowed comes in as an argument to showResults. Positions are computed by hand in
 * layoutControls, which also runs on each resize, and applyColors renews palette and icons when
 * the appearance changes.
 */
#include "PrivateHandoffReviewView.h"

#include "Appearance.h"
#include "BottomLeftFrame.h"
#include "NamedColor.h"
#include "PrivateHandoffImagePreview.h"
#include "PrivateHandoffSuggestionsView.h"
#include "ProgressSpinner.h"
#include "SymbolImage.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QLabel>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QShortcut>
#include <QStyle>

#include <algorithm>

namespace zentrope {
namespace {

QLabel* makeLabel(QWidget* parent, const QString& text, int pixelSize, QFont::Weight weight, bool wraps) {
    auto* label = new QLabel(text, parent);
    // Scan failures name the person's own rules.
    label->setTextFormat(Qt::PlainText);
    QFont font = label->font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    label->setFont(font);
    label->setWordWrap(wraps);
    label->setAlignment(Qt::AlignLeft | (wraps ? Qt::AlignTop : Qt::AlignVCenter));
    return label;
}

} // namespace

// makeSymbolButton runs inside the initialiser list, so it may rely on the QWidget base but not on
// members that are still to be initialised. The suggestions view starts without a parent and
// belongs to the scroll area once setWidget takes it.
PrivateHandoffReviewView::PrivateHandoffReviewView(QWidget* parent)
    : QWidget(parent), titleLabel_(makeLabel(this, L("Private Handoff"), 21, QFont::DemiBold, false)),
      warningLabel_(makeLabel(
          this, L("Sensitive-data detection is not exhaustive. Inspect the image yourself before copying."), 12,
          QFont::Normal, true)),
      statusLabel_(makeLabel(this, QString(), 13, QFont::Medium, true)), progressIndicator_(new ProgressSpinner(this)),
      retryButton_(makeSymbolButton(L("Retry scan"), QStringLiteral("arrow.clockwise"), &PrivateHandoffReviewView::retryClicked)),
      imagePreview_(new PrivateHandoffImagePreview(this)),
      suggestionsTitleLabel_(makeLabel(this, L("Review suggestions"), 15, QFont::DemiBold, false)),
      suggestionsScrollView_(new QScrollArea(this)), suggestionsView_(new PrivateHandoffSuggestionsView),
      acknowledgementButton_(new QCheckBox(L("I inspected the image and am ready to copy."), this)),
      copyButton_(makeSymbolButton(L("Copy reviewed output"), QStringLiteral("doc.on.doc"), &PrivateHandoffReviewView::copyClicked)),
      cancelButton_(makeSymbolButton(L("Cancel"), QStringLiteral("xmark"), &PrivateHandoffReviewView::cancelClicked)) {
    setObjectName(QStringLiteral("privateHandoff.review"));
    setAutoFillBackground(true);
    progressIndicator_->setAccessibleName(L("Scanning on this Mac…"));
    suggestionsScrollView_->setFrameShape(QFrame::NoFrame);
    suggestionsScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    suggestionsScrollView_->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    // The list's size is set in layoutControls, so the scroll area must not resize it.
    suggestionsScrollView_->setWidgetResizable(false);
    suggestionsScrollView_->setWidget(suggestionsView_);
    suggestionsScrollView_->viewport()->setAutoFillBackground(false);
    suggestionsView_->setAutoFillBackground(false);
    QFont small = acknowledgementButton_->font();
    small.setPixelSize(12);
    acknowledgementButton_->setFont(small);
    // Keeps the full sentence where layoutControls can read it, since the visible text may be
    // shortened; it must be set before the first layout.
    acknowledgementButton_->setAccessibleName(acknowledgementButton_->text());
    acknowledgementButton_->setToolTip(L("A scan with no suggestions still requires a manual image review"));
    acknowledgementButton_->setObjectName(QStringLiteral("privateHandoff.acknowledgement"));
    // clicked is not emitted by setChecked, so showing a state does not report an acknowledgement
    // back through the callback.
    QObject::connect(acknowledgementButton_, &QCheckBox::clicked, this, [this] { acknowledgementClicked(); });

    // These callbacks are stored in another object, so they hold a pointer that turns null when
    // this view is destroyed.
    QPointer<PrivateHandoffReviewView> weak(this);
    suggestionsView_->onAccept = [weak](const PrivateHandoffSuggestion& suggestion) {
        if (weak && weak->onAccept) weak->onAccept(suggestion);
    };
    suggestionsView_->onReject = [weak](const PrivateHandoffSuggestion& suggestion) {
        if (weak && weak->onReject) weak->onReject(suggestion);
    };
    // The buttons' keys: Return copies when Copy is enabled, Escape cancels.
    for (const QKeySequence& key : {QKeySequence(Qt::Key_Return), QKeySequence(Qt::Key_Enter)}) {
        QObject::connect(new QShortcut(key, this), &QShortcut::activated, this, [this] {
            // A shortcut bypasses the button, so its enabled state has to be tested here;
            // otherwise Return could copy during a scan.
            if (copyButton_->isEnabled() && copyButton_->isVisible()) copyClicked();
        });
    }
    QObject::connect(new QShortcut(QKeySequence(Qt::Key_Escape), this), &QShortcut::activated, this, [this] { cancelClicked(); });

    // Stacking order: the later a control, the higher.
    for (QWidget* control : std::initializer_list<QWidget*>{titleLabel_, warningLabel_, statusLabel_, progressIndicator_,
                                                            retryButton_, imagePreview_, suggestionsTitleLabel_,
                                                            suggestionsScrollView_, acknowledgementButton_, copyButton_,
                                                            cancelButton_})
        control->raise();
    QObject::connect(&platform::Appearance::current(), &platform::Appearance::changed, this, [this] { applyColors(); });
    applyColors();
}

// Stores the symbol's name as a property instead of setting an icon: applyColors reads it back and
// draws the icon in the current colour. A button made here must therefore also be in that
// function's list.
QPushButton* PrivateHandoffReviewView::makeSymbolButton(const QString& title, const QString& symbol,
                                                        void (PrivateHandoffReviewView::*action)()) {
    auto* button = new QPushButton(title, this);
    button->setObjectName(QStringLiteral("privateHandoff.") + symbol);
    button->setProperty("symbol", symbol);
    button->setAutoDefault(false);
    QObject::connect(button, &QPushButton::clicked, this, [this, action] { (this->*action)(); });
    return button;
}

void PrivateHandoffReviewView::applyColors() {
    QPalette colors = palette();
    colors.setColor(QPalette::Window, namedColor(NamedColor::windowBackground));
    setPalette(colors);
    setTextColor(titleLabel_, NamedColor::label);
    setTextColor(suggestionsTitleLabel_, NamedColor::label);
    setTextColor(warningLabel_, NamedColor::secondaryLabel);
    setTextColor(statusLabel_, NamedColor::secondaryLabel);
    setTextColor(acknowledgementButton_, NamedColor::label);
    for (QPushButton* button : {retryButton_, copyButton_, cancelButton_}) {
        setTextColor(button, NamedColor::label);
        // The icon is a pixmap with its colour drawn in, so it is made anew on each call; when no
        // image is found the button keeps its title alone.
        const std::optional<SymbolImage> image = SymbolImage::named(button->property("symbol").toString(), button->text());
        button->setIcon(image ? QIcon(image->pixmap(16, namedColor(NamedColor::label), devicePixelRatioF())) : QIcon());
    }
}

// Empties the list and disables copying so that nothing from an earlier scan can be acted on while
// this one runs.
void PrivateHandoffReviewView::showScanning(const ImageRef& image, RedactionStyle style) {
    imagePreview_->update(image, {}, {}, style);
    statusLabel_->setText(L("Scanning on this Mac…"));
    progressIndicator_->start();
    retryButton_->hide();
    suggestionsTitleLabel_->setText(L("Review suggestions"));
    suggestionsView_->reload({}, {});
    acknowledgementButton_->hide();
    acknowledgementButton_->setChecked(false);
    copyButton_->setEnabled(false);
    layoutControls();
}

// Serves both outcomes: with suggestions the user decides them in the list, with none the
// acknowledgement box appears as the way to allow copying.
void PrivateHandoffReviewView::showResults(const ImageRef& image, const std::vector<PrivateHandoffSuggestion>& suggestions,
                                           const PrivateHandoffRenderer::Decisions& decisions, bool canCopy,
                                           RedactionStyle style) {
    const bool found = !suggestions.empty();
    imagePreview_->update(image, suggestions, decisions, style);
    statusLabel_->setText(found ? L("Choose Accept or Reject for every suggestion.")
                                : L("No suggestions found. Review the full image before copying."));
    progressIndicator_->stop();
    retryButton_->hide();
    suggestionsTitleLabel_->setText(found ? LF("Review suggestions (%1$ld)", qlonglong(suggestions.size()))
                                          : L("No suggestions"));
    suggestionsView_->reload(suggestions, decisions);
    acknowledgementButton_->setVisible(!found);
    // With an empty list PrivateHandoffReviewState::canCopy is the acknowledgement itself, so the
    // box can be restored from it; with suggestions the box is hidden and cleared.
    acknowledgementButton_->setChecked(!found && canCopy);
    copyButton_->setEnabled(canCopy);
    layoutControls();
}

void PrivateHandoffReviewView::showError(const ImageRef& image, const QString& message, RedactionStyle style) {
    imagePreview_->update(image, {}, {}, style);
    statusLabel_->setText(message);
    progressIndicator_->stop();
    // Shown before the layout below, which narrows the status text to make room for it.
    retryButton_->show();
    suggestionsTitleLabel_->setText(L("Scan unavailable"));
    suggestionsView_->reload({}, {});
    acknowledgementButton_->hide();
    copyButton_->setEnabled(false);
    layoutControls();
}

// Passes a null image to the preview and empties the list; labels keep their last text until one
// of the show functions runs.
void PrivateHandoffReviewView::clearImage() {
    imagePreview_->update(nullptr, {}, {}, RedactionStyle::opaque);
    progressIndicator_->stop();
    suggestionsView_->reload({}, {});
    copyButton_->setEnabled(false);
}

void PrivateHandoffReviewView::retryClicked() {
    if (onRetry) onRetry();
}

void PrivateHandoffReviewView::acknowledgementClicked() {
    if (onAcknowledgeReview) onAcknowledgeReview(acknowledgementButton_->isChecked());
}

// The local copy keeps the function object alive through the call even if onCopy is destroyed by
// it, so nothing after the call may use a member.
void PrivateHandoffReviewView::copyClicked() {
    // The callback may end the review and with it this view's owner.
    if (const std::function<void()> callback = onCopy) callback();
}

void PrivateHandoffReviewView::cancelClicked() {
    if (const std::function<void()> callback = onCancel) callback();
}

void PrivateHandoffReviewView::resizeEvent(QResizeEvent*) { layoutControls(); }

// Heights are measured from the bottom edge. At 1000 by 700 the preview is 560 wide (0.57 gives
// 570, capped) and 550 high, the right column starts at 600 and is 378 wide, ending 22 short of
// the edge, and the list is 410 high. In a small window the minimums win over the margins.
void PrivateHandoffReviewView::layoutControls() {
    const double w = width();
    const double h = height();
    const double pw = std::min(560.0, std::max(0.57 * w, 300.0));
    const double ph = std::max(120.0, h - 150);
    const double cx = pw + 40;
    const double cw = std::max(w - pw - 62, 260.0);
    const double lh = std::max(ph - 140, 60.0);
    const auto place = [h](QWidget* view, double x, double y, double fw, double fh) { setBottomLeftFrame(view, h, x, y, fw, fh); };
    place(titleLabel_, 22, h - 38, w - 44, 26);
    place(warningLabel_, 22, h - 74, w - 44, 32);
    place(imagePreview_, 22, 58, pw, ph);
    // isHidden follows the button's own hide and show, while isVisible is also false as long as
    // the window is not shown.
    const bool retries = !retryButton_->isHidden();
    place(statusLabel_, cx, ph + 4, retries ? cw - 100 : cw, 50);
    const QSize retry = retryButton_->sizeHint();
    place(retryButton_, cx + cw - retry.width(), ph + 20, retry.width(), retry.height());
    place(suggestionsTitleLabel_, cx, ph - 22, cw, 22);
    // The spinner sits at the end of the list's title, where no title reaches.
    place(progressIndicator_, cx + cw - ProgressSpinner::side, ph - 22 + (22 - ProgressSpinner::side) / 2.0,
          ProgressSpinner::side, ProgressSpinner::side);
    place(suggestionsScrollView_, cx, 106, cw, lh);
    // The scroller takes its width from the rows only when they are taller than the list.
    const int content = suggestionsView_->contentHeight();
    const int scroller = content > suggestionsScrollView_->height() ? suggestionsScrollView_->verticalScrollBar()->sizeHint().width() : 0;
    suggestionsView_->resize(std::max(suggestionsScrollView_->width() - scroller, 1), content);
    place(acknowledgementButton_, cx, 72, cw, 28);
    // A narrow column cuts the sentence with an ellipsis rather than mid-word; the full text
    // stays its accessible name.
    const QString acknowledgement = acknowledgementButton_->accessibleName();
    // The text's room is the width less the check mark, its spacing and 4 pixels. The cut starts
    // from the full sentence each time, so a wider column brings the words back.
    const int indicator = acknowledgementButton_->style()->pixelMetric(QStyle::PM_IndicatorWidth, nullptr, acknowledgementButton_) +
                          acknowledgementButton_->style()->pixelMetric(QStyle::PM_CheckBoxLabelSpacing, nullptr, acknowledgementButton_) + 4;
    acknowledgementButton_->setText(
        acknowledgementButton_->fontMetrics().elidedText(acknowledgement, Qt::ElideRight, acknowledgementButton_->width() - indicator));
    const QSize copy = copyButton_->sizeHint();
    place(copyButton_, 22, 16, copy.width(), copy.height());
    const QSize cancel = cancelButton_->sizeHint();
    place(cancelButton_, w - 22 - cancel.width(), 16, cancel.width(), cancel.height());
}

} // namespace zentrope

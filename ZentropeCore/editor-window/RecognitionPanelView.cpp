/*
 * Shows one of four states (ready, loading, failed or a result) in a header, a scrolling body and
 * a footer. Each state replaces the old content, sets texts, visibility and buttons, and asks for
 * a deferred layout, which places the widgets by hand according to which sections are hidden. A
 * result is kept after it is shown, because revealing a card number rebuilds the transcript from
 * it and Copy all takes its text from it. Rows and buttons report through the panel's callbacks,
 * which are looked up when the action happens.
 */
#include "RecognitionPanelView.h"

#include "ChromeButton.h"
#include "FoundLinkDetector.h"
#include "NamedColor.h"
#include "ProgressSpinner.h"
#include "RecognitionCardView.h"
#include "RecognitionCountPill.h"
#include "RecognitionIconTile.h"
#include "RecognitionLinkRow.h"
#include "RecognitionPanelStyle.h"
#include "RecognitionPaymentCardRow.h"
#include "RecognitionPrimaryButton.h"
#include "RecognitionQRRow.h"
#include "RecognitionElidingLabel.h"
#include "SelectableTextView.h"
#include "ZentropeLocalisation.h"

#include <QCoreApplication>
#include <QEvent>
#include <QFontMetricsF>
#include <QLabel>
#include <QPainter>
#include <QPointer>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QStyle>
#include <QTextBlock>
#include <QTextCursor>
#include <QTextEdit>
#include <QVBoxLayout>

#include <algorithm>
#include <cmath>

namespace zentrope {

using RecognitionPanelStyle::place;

namespace {

const QString summarySeparator = QStringLiteral("  \u00B7  ");

// The counts of a summary on as few lines as the width takes, the separator only between two
// counts of one line: a line never ends on it ("18 Zeilen Text ·"). Any other text as it is.
QString linesOfCounts(const QString& summary, const QFontMetricsF& metrics, double width) {
    QStringList lines;
    for (const QString& part : summary.split(summarySeparator)) {
        // The separator is measured along with the new count. A count that starts a line is not
        // measured, so one that is too wide still gets a line to itself. If two of three counts
        // fit together, the result is two lines: "a  ·  b" and "c".
        if (!lines.isEmpty() && metrics.horizontalAdvance(lines.back() + summarySeparator + part) <= width)
            lines.back() += summarySeparator + part;
        else
            lines << part;
    }
    return lines.join(QLatin1Char('\n'));
}

QWidget* makeStack(QWidget* parent) {
    auto* stack = new QWidget(parent);
    auto* layout = new QVBoxLayout(stack);
    // Without margins the stack's size hint is just its rows and the gaps: two link rows of 52
    // give 52 + 8 + 52 = 112.
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);
    return stack;
}

void removeRows(QWidget* stack) {
    QLayout* layout = stack->layout();
    // Taking the items empties the layout at once, so its count covers only new rows when show()
    // reads it, even while the old widgets await deletion. A taken item no longer belongs to the
    // layout and is deleted here.
    while (QLayoutItem* item = layout->takeAt(0)) {
        if (QWidget* row = item->widget()) {
            // A row may be the sender of the call that got here, so it goes at the next turn.
            row->hide();
            row->setParent(nullptr);
            row->deleteLater();
        }
        delete item;
    }
}

void addRow(QWidget* stack, QWidget* row) { stack->layout()->addWidget(row); }

double stackHeight(const QWidget* stack) { return stack->layout()->sizeHint().height(); }

void makeTransparent(QAbstractScrollArea* view) {
    view->setFrameShape(QFrame::NoFrame);
    view->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    view->setVerticalScrollBarPolicy(Qt::ScrollBarAsNeeded);
    view->viewport()->setAutoFillBackground(false);
    view->setStyleSheet(QStringLiteral("QAbstractScrollArea { background: transparent; }"));
}

QString countWord(qsizetype count, const char* singular, const char* plural) {
    return L(QString::fromLatin1(count == 1 ? singular : plural));
}

} // namespace

RecognitionPanelView::RecognitionPanelView(QWidget* parent) : QWidget(parent) { configure(); }

RecognitionPanelView::~RecognitionPanelView() = default;

void RecognitionPanelView::configure() {
    using RecognitionPanelStyle::label;
    setAutoFillBackground(false);

    iconTile_ = new RecognitionIconTile(this);
    titleLabel_ = label(this, L("Recognition"), 15, QFont::DemiBold, NamedColor::label);
    // Two lines rather than an ellipsis: a longer language's counts ("1 Zahlungskarte") stay whole.
    statusLabel_ = RecognitionPanelStyle::wrappingLabel(this, L("Ready to scan"), 11, QFont::Normal, NamedColor::secondaryLabel);
    statusLabel_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    closeButton_ = new ChromeButton(QStringLiteral("xmark"), L("Close recognition"), 12, this);
    retryButton_ = new ChromeButton(QStringLiteral("arrow.clockwise"), L("Scan again"), 12, this);
    bodyScrollView_ = new QScrollArea(this);
    makeTransparent(bodyScrollView_);
    // layoutBody() sets the document's size itself; a resizable scroll area would overrule it.
    bodyScrollView_->setWidgetResizable(false);
    bodyScrollView_->setAlignment(Qt::AlignLeft | Qt::AlignTop);
    footerBackground_ = new QWidget(this);
    footerBackground_->setAutoFillBackground(true);
    QPalette footerPalette = footerBackground_->palette();
    footerPalette.setColor(QPalette::Window, namedColor(NamedColor::controlBackground));
    footerBackground_->setPalette(footerPalette);

    bodyView_ = new QWidget;
    transcriptCard_ = new RecognitionCardView(bodyView_);
    cardTitleLabel_ = label(bodyView_, L("Payment cards"), 11, QFont::DemiBold, NamedColor::secondaryLabel);
    cardStack_ = makeStack(bodyView_);
    linkTitleLabel_ = label(bodyView_, L("Links"), 11, QFont::DemiBold, NamedColor::secondaryLabel);
    linkStack_ = makeStack(bodyView_);
    qrTitleLabel_ = label(bodyView_, L("QR codes"), 11, QFont::DemiBold, NamedColor::secondaryLabel);
    qrStack_ = makeStack(bodyView_);
    emptyCard_ = new RecognitionCardView(bodyView_);
    // The scroll area takes ownership of the body here and switches its background fill on, so the
    // call that switches it off has to come after this one.
    bodyScrollView_->setWidget(bodyView_);
    // The scroll area fills its document with Qt's window colour; the panel paints its own.
    bodyView_->setAutoFillBackground(false);

    transcriptTitleLabel_ = label(transcriptCard_, L("Transcript"), 12, QFont::DemiBold, NamedColor::label);
    transcriptCountPill_ = new RecognitionCountPill(transcriptCard_);
    transcriptView_ = new SelectableTextView(transcriptCard_);
    makeTransparent(transcriptView_);
    transcriptView_->setLineWrapMode(QTextEdit::WidgetWidth);
    transcriptView_->document()->setDocumentMargin(8);
    transcriptView_->setAccessibleName(L("Transcript"));

    emptyIcon_ = new QLabel(emptyCard_);
    emptyIcon_->setAlignment(Qt::AlignCenter);
    progressIndicator_ = new ProgressSpinner(emptyCard_);
    progressIndicator_->setAccessibleName(L("Scanning capture…"));
    emptyTitleLabel_ = label(emptyCard_, L("Ready when you are"), 14, QFont::DemiBold, NamedColor::label);
    emptyTitleLabel_->setAlignment(Qt::AlignCenter);
    emptyMessageLabel_ = RecognitionPanelStyle::wrappingLabel(emptyCard_, {}, 12, QFont::Normal, NamedColor::secondaryLabel);
    emptyMessageLabel_->setAlignment(Qt::AlignHCenter | Qt::AlignTop);

    // Wraps beside a wide button rather than losing its end ("Zum Kopieren Text aus…").
    selectionHintLabel_ = RecognitionPanelStyle::wrappingLabel(footerBackground_, L("Select text to copy part of it"), 11,
                                                               QFont::Normal, NamedColor::tertiaryLabel);
    selectionHintLabel_->setAlignment(Qt::AlignLeft | Qt::AlignVCenter);
    copySelectionButton_ = new QPushButton(L("Copy selection"), footerBackground_);
    copyAllButton_ = new RecognitionPrimaryButton(footerBackground_);
    copyAllButton_->configure(L("Copy all"));

    // The pointer turns null when the panel is destroyed, so a late signal from a child does
    // nothing.
    QPointer<RecognitionPanelView> panel(this);
    // Wraps a method without arguments as a slot that first checks that the panel still exists.
    const auto action = [panel](void (RecognitionPanelView::*method)()) {
        return [panel, method] {
            if (panel) (panel->*method)();
        };
    };
    connect(closeButton_, &QAbstractButton::clicked, this, action(&RecognitionPanelView::closeClicked));
    connect(retryButton_, &QAbstractButton::clicked, this, action(&RecognitionPanelView::retryClicked));
    connect(copySelectionButton_, &QPushButton::clicked, this, action(&RecognitionPanelView::copySelectionClicked));
    connect(copyAllButton_, &QPushButton::clicked, this, action(&RecognitionPanelView::copyAllClicked));
    connect(transcriptView_, &QTextEdit::selectionChanged, this, action(&RecognitionPanelView::selectionChanged));
    // Both answers turn strict when the panel is gone: no copying, and the text counts as
    // withheld. While it lives, an unset isWithheld means not withheld.
    transcriptView_->mayCopy = [panel] { return panel && panel->mayLeave(); };
    transcriptView_->isWithheld = [panel] { return !panel || (panel->isWithheld && panel->isWithheld()); };

    border_ = namedColor(NamedColor::separator);
    background_ = namedColor(NamedColor::windowBackground);
    // Has to come last: it writes to the labels, stacks, buttons and transcript made above.
    reset();
}

// MARK: States

void RecognitionPanelView::clearContent() {
    // From here until the next result, a late reveal and Copy all both return without doing
    // anything.
    result_.reset();
    revealedPaymentCardNumbers_.clear();
    setTranscript({});
    removeRows(cardStack_);
    removeRows(linkStack_);
    removeRows(qrStack_);
}

// A title and its stack are switched together, because layoutBody() asks only the stack whether
// the section is shown.
void RecognitionPanelView::setSectionsVisible(bool transcript, bool cards, bool links, bool codes) {
    transcriptCard_->setVisible(transcript);
    cardTitleLabel_->setVisible(cards);
    cardStack_->setVisible(cards);
    linkTitleLabel_->setVisible(links);
    linkStack_->setVisible(links);
    qrTitleLabel_->setVisible(codes);
    qrStack_->setVisible(codes);
}

void RecognitionPanelView::setEmptyState(const QString& symbol, const QString& description, const QString& title,
                                         const QString& message) {
    // An empty symbol clears the picture. The loading state uses this, since the spinner sits on
    // the same spot as the icon.
    emptyIcon_->setPixmap(symbol.isEmpty() ? QPixmap()
                                           : RecognitionPanelStyle::symbol(symbol, 28, namedColor(NamedColor::systemBlue),
                                                                           this));
    emptyIcon_->setAccessibleName(description);
    emptyTitleLabel_->setText(title);
    emptyMessageLabel_->setText(message);
}

void RecognitionPanelView::setProgressRunning(bool running) {
    if (running)
        progressIndicator_->start();
    else
        progressIndicator_->stop();
}

void RecognitionPanelView::reset() {
    clearContent();
    // Only this and a new result change the setting; loading and failure leave it as it was.
    removeLineBreaks_ = false;
    setStatus(L("Ready to scan"));
    setEmptyState(QStringLiteral("text.viewfinder"), L("Recognition"), L("Ready when you are"),
                  L("Click the recognition button to read text, QR codes, and payment cards on this Mac."));
    setProgressRunning(false);
    setSectionsVisible(false, false, false, false);
    emptyCard_->setVisible(true);
    selectionHintLabel_->setVisible(true);
    copySelectionButton_->setVisible(false);
    copyAllButton_->setEnabled(false);
    retryButton_->setEnabled(true);
    setNeedsLayout();
}

void RecognitionPanelView::showLoading() {
    clearContent();
    setStatus(L("Scanning capture…"));
    setEmptyState({}, {}, L("Reading the image"), L("Finding text, QR codes, and payment cards on this Mac."));
    setProgressRunning(true);
    setSectionsVisible(false, false, false, false);
    emptyCard_->setVisible(true);
    selectionHintLabel_->setVisible(true);
    copySelectionButton_->setVisible(false);
    copyAllButton_->setEnabled(false);
    // Scan again stays off until a result, an error or reset() turns it back on, so it can't be
    // clicked during a scan.
    retryButton_->setEnabled(false);
    setNeedsLayout();
}

void RecognitionPanelView::show(const RecognitionError& error) {
    clearContent();
    setStatus(L("Scan failed"));
    setEmptyState(QStringLiteral("exclamationmark.triangle"), L("Recognition failed"), L("Couldn’t read this capture"),
                  error.localizedDescription());
    setProgressRunning(false);
    setSectionsVisible(false, false, false, false);
    emptyCard_->setVisible(true);
    // There is no text to select after a failure, so the footer keeps only the disabled Copy all.
    selectionHintLabel_->setVisible(false);
    copySelectionButton_->setVisible(false);
    copyAllButton_->setEnabled(false);
    retryButton_->setEnabled(true);
    setNeedsLayout();
}

// Three text lines and one link give "3 text lines  ·  1 link" in English; kinds with a count of
// zero are left out. The link count is passed in because links are detected while the rows are
// built and are not read from the result here.
QString RecognitionPanelView::summary(const RecognitionResult& result, qsizetype linkCount) {
    QStringList parts;
    const qsizetype lines = result.textLines().size();
    const qsizetype cards = static_cast<qsizetype>(result.paymentCards().size());
    const qsizetype codes = result.qrCodes().size();
    if (lines > 0) parts << LF("%1$ld text %2$@", lines, countWord(lines, "line", "lines"));
    if (linkCount > 0) parts << LF("%1$ld %2$@", linkCount, countWord(linkCount, "link", "links"));
    if (cards > 0) parts << LF("%1$ld %2$@", cards, countWord(cards, "payment card", "payment cards"));
    if (codes > 0) parts << LF("%1$ld QR %2$@", codes, countWord(codes, "code", "codes"));
    if (result.isEmpty()) return L("Nothing found");
    // A count never breaks from its word; lines break only between counts.
    for (QString& part : parts) part.replace(QLatin1Char(' '), QChar(0x00A0));
    // The separator is added after the replacement and so keeps its ordinary spaces.
    // linesOfCounts() relies on this: it splits the status on exactly that string.
    return parts.join(summarySeparator);
}

void RecognitionPanelView::setStatus(const QString& text) {
    // The unbroken text is kept apart from the label, whose own text layoutNow() rewrites with
    // line breaks for each new width.
    status_ = text;
    statusLabel_->setText(text);
    // Assistive technologies read the summary as one line, wherever the layout breaks it.
    statusLabel_->setAccessibleName(text);
    setNeedsLayout();
}

// The order matters: the rows come before the status and the visibility, which both take the
// number of links from the stack, and the transcript comes before the footer's buttons and hint.
void RecognitionPanelView::show(const RecognitionResult& result, bool removeLineBreaks) {
    result_ = result;
    removeLineBreaks_ = removeLineBreaks;
    // A number revealed in the previous result must not be treated as revealed in this one.
    revealedPaymentCardNumbers_.clear();
    setTranscript(result.transcript());
    rebuildRows(result);
    const qsizetype lines = result.textLines().size();
    transcriptCountPill_->label()->setText(LF("%1$ld %2$@", lines, countWord(lines, "line", "lines")));
    setStatus(summary(result, linkStack_->layout()->count()));
    setEmptyState(QStringLiteral("text.magnifyingglass"), L("No text found"), L("Nothing recognised"),
                  L("Try a sharper image, a larger zoom, or another OCR language in Preferences."));
    setProgressRunning(false);
    const bool found = !result.isEmpty();
    setSectionsVisible(lines > 0, !result.paymentCards().empty(), linkStack_->layout()->count() > 0,
                       !result.qrCodes().isEmpty());
    emptyCard_->setVisible(!found);
    // Set after setTranscript(), because replacing selected text can call selectionChanged(),
    // which shows the hint even for a result without text lines.
    selectionHintLabel_->setVisible(lines > 0);
    copySelectionButton_->setVisible(false);
    copyAllButton_->setEnabled(found);
    retryButton_->setEnabled(true);
    setNeedsLayout();
}

// MARK: Rows

void RecognitionPanelView::rebuildRows(const RecognitionResult& result) {
    removeRows(cardStack_);
    removeRows(linkStack_);
    removeRows(qrStack_);
    // Old rows can outlive this call until the event loop deletes them, so the callbacks hold a
    // guarded pointer and not the bare panel.
    QPointer<RecognitionPanelView> panel(this);
    // Takes a pointer to one of the panel's callback members, not its present value, so a callback
    // the owner sets or changes after the rows are built is still the one called.
    const auto passCard = [panel](std::function<void(const PaymentCard&, bool)> RecognitionPanelView::*callback) {
        return [panel, callback](const PaymentCard& card, bool masked) {
            if (panel && panel->*callback) (panel->*callback)(card, masked);
        };
    };
    // Empty text is dropped here, so the owner's onCopy is never called by these rows with nothing
    // to copy.
    const auto passText = [panel](const QString& text) {
        if (panel && panel->onCopy && !text.isEmpty()) panel->onCopy(text);
    };
    for (const PaymentCard& card : result.paymentCards()) {
        auto* row = new RecognitionPaymentCardRow(card);
        row->onRevealChanged = [panel](const PaymentCard& revealedCard, bool revealed) {
            if (panel) panel->revealChanged(revealedCard, revealed);
        };
        row->onCopyImage = passCard(&RecognitionPanelView::onCopyCardImage);
        row->onSaveImage = passCard(&RecognitionPanelView::onSaveCardImage);
        row->onDragCompleted = passCard(&RecognitionPanelView::onCardDragCompleted);
        // Asked at the moment of the drag, so the answer is the current one; without a panel it is
        // no.
        row->mayDrag = [panel] { return panel && panel->mayLeave(); };
        addRow(cardStack_, row);
    }
    for (const QString& payload : result.qrCodes()) {
        auto* row = new RecognitionQRRow(payload);
        row->onCopy = passText;
        row->mayOpen = [panel] { return panel && panel->mayLeave(); };
        addRow(qrStack_, row);
    }
    // Links are looked for in the recognised text lines only. A QR code's payload gets its own row
    // above and does not add to the link count.
    for (const FoundLink& link : FoundLinkDetector::links(result.textLines())) {
        auto* row = new RecognitionLinkRow(link);
        row->onCopy = passText;
        row->mayOpen = [panel] { return panel && panel->mayLeave(); };
        addRow(linkStack_, row);
    }
}

void RecognitionPanelView::revealChanged(const PaymentCard& card, bool revealed) {
    // The content may have been cleared while the row that reports still exists.
    if (!result_) return;
    if (revealed) revealedPaymentCardNumbers_.insert(card.number());
    else revealedPaymentCardNumbers_.remove(card.number());
    // The whole transcript is set again from the stored result, with the set of all numbers now
    // revealed. This also ends any selection in it.
    setTranscript(result_->transcript(revealedPaymentCardNumbers_));
}

// MARK: Transcript and copying

void RecognitionPanelView::setTranscript(const QString& text) {
    QTextDocument* document = transcriptView_->document();
    // Replacing the text comes first, since the formats below are merged into the blocks and
    // characters that exist at that time.
    document->setPlainText(text);
    QTextCursor cursor(document);
    cursor.select(QTextCursor::Document);
    QTextBlockFormat block;
    // Adds 3 between the lines of a paragraph; the bottom margin then sets paragraphs 4 further
    // apart.
    block.setLineHeight(3, QTextBlockFormat::LineDistanceHeight);
    block.setBottomMargin(4);
    cursor.mergeBlockFormat(block);
    QTextCharFormat characters;
    characters.setFont(RecognitionPanelStyle::font(13));
    characters.setForeground(namedColor(NamedColor::label));
    cursor.mergeCharFormat(characters);
    // A fresh cursor stands at the start with nothing selected, so a new transcript is shown from
    // its top.
    transcriptView_->setTextCursor(QTextCursor(document));
}

QString RecognitionPanelView::selectedText() const {
    QString text = transcriptView_->textCursor().selectedText();
    // Qt marks the ends of paragraphs and lines in a selection with its own separators.
    text.replace(QChar::ParagraphSeparator, u'\n').replace(QChar::LineSeparator, u'\n');
    return text;
}

void RecognitionPanelView::selectionChanged() {
    // Runs on each change of the selection, including one caused by setTranscript(). Hint and
    // button share one place in the footer, so exactly one of them is shown afterwards.
    const bool selected = transcriptView_->textCursor().hasSelection();
    copySelectionButton_->setVisible(selected);
    selectionHintLabel_->setVisible(!selected);
    setNeedsLayout();
}

void RecognitionPanelView::closeClicked() {
    if (onClose) onClose();
}

void RecognitionPanelView::retryClicked() {
    if (onRetry) onRetry();
}

void RecognitionPanelView::copySelectionClicked() {
    QString text = selectedText();
    // Works because selectedText() has already turned Qt's separators into line feeds: "one\ntwo"
    // becomes "one two". An empty line between them leaves two spaces.
    if (removeLineBreaks_) text = text.split(u'\n').join(u' ');
    if (!text.isEmpty() && onCopy) onCopy(text);
}

void RecognitionPanelView::copyAllClicked() {
    if (!result_) return;
    // Gets the same set of revealed numbers as the transcript, and leaves the removal of line
    // breaks to the result.
    const QString text = result_->copiedText(removeLineBreaks_, revealedPaymentCardNumbers_);
    if (!text.isEmpty() && onCopy) onCopy(text);
}

// MARK: Layout

void RecognitionPanelView::setNeedsLayout() {
    // Several changes in one turn share one layout: show() asks through setStatus() and again at
    // its end, but only the first request posts an event.
    if (layoutPending_) return;
    layoutPending_ = true;
    QCoreApplication::postEvent(this, new QEvent(QEvent::LayoutRequest));
}

bool RecognitionPanelView::event(QEvent* event) {
    // Qt also posts this event when a child's size hint changes, and layoutNow() itself changes
    // label texts and fonts. Without the flag, each layout could bring on the next.
    if (event->type() == QEvent::LayoutRequest && layoutPending_) layoutNow();
    return QWidget::event(event);
}

void RecognitionPanelView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // Done at once, so the children move together with the frame. A request still in the queue
    // then finds the flag cleared and does no second layout.
    layoutNow();
}

void RecognitionPanelView::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), background_);
    painter.setPen(QPen(border_, 1));
    painter.drawRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5));
}

void RecognitionPanelView::layoutNow() {
    // Placing goes from the outside in, because place() measures from the bottom of the parent at
    // its present height: the footer gets its frame before layoutFooter() fills it, and the scroll
    // area before layoutBody() does.
    layoutPending_ = false;
    const double w = width();
    const double h = height();
    place(iconTile_, Rect(16, h - 54, 38, 38));
    // Text starts at 66 and ends at w - 92, which is 24 short of the Scan again button at w - 68.
    place(titleLabel_, Rect(66, h - 35, std::max(w - 158, 0.0), 18));
    place(statusLabel_, Rect(66, h - 66, std::max(w - 158, 0.0), 28));
    // An earlier layout may have left a smaller font. Line breaks are measured at the full size
    // first, and only then does fitFont() shrink the text if it is still too high for 28.
    statusLabel_->setFont(RecognitionPanelStyle::font(11));
    statusLabel_->setText(linesOfCounts(status_, QFontMetricsF(statusLabel_->font()), statusLabel_->contentsRect().width()));
    RecognitionPanelStyle::fitFont(statusLabel_, 11);
    place(closeButton_, Rect(w - 38, h - 49, 24, 24));
    place(retryButton_, Rect(w - 68, h - 49, 24, 24));
    // The header takes 72 and the footer 64, so a panel 700 high has a body of 564; at 136 or less
    // nothing is left for it.
    const double bodyHeight = std::max(h - 72 - 64, 0.0);
    place(bodyScrollView_, Rect(0, 64, w, bodyHeight));
    place(footerBackground_, Rect(0, 0, w, 64));
    layoutBody(bodyHeight);
    layoutFooter();
}

void RecognitionPanelView::layoutBody(double bodyHeight) {
    double w = width();
    // isHidden() tells whether the section itself was switched off. isVisible() would be false for
    // all of them as long as the panel is not on screen.
    const bool links = !linkStack_->isHidden();
    const bool cards = !cardStack_->isHidden();
    const bool codes = !qrStack_->isHidden();
    const bool transcript = !transcriptCard_->isHidden();
    // A shown list gets at least its floor, here 40; a single link row of 52 is already above it.
    const double linkHeight = links ? std::max(stackHeight(linkStack_), 40.0) : 0;
    const double cardHeight = cards ? std::max(stackHeight(cardStack_), 222.0) : 0;
    const double codeHeight = codes ? std::max(stackHeight(qrStack_), 40.0) : 0;
    const int sections = int(transcript) + int(links) + int(cards) + int(codes);
    double transcriptHeight = 0;
    if (transcript) {
        // Alone, the transcript fills the body inside its margins: 564 - 32 = 532. With other
        // sections it takes 52 percent, 293.28 of 564. The floors of 340 and 260 keep it readable
        // in a low panel, where the body scrolls instead.
        transcriptHeight = sections == 1 ? std::max(bodyHeight - 32, 340.0) : std::max(0.52 * bodyHeight, 260.0);
    }
    const double listHeights = (links ? 28 + linkHeight : 0) + (cards ? 28 + cardHeight : 0) +
                               (codes ? 28 + codeHeight : 0);
    // 32 is the margin of 16 above and below, 28 each list's title with its gap, and 14 the space
    // between sections. A transcript of 293.28 with two link rows (112) needs 32 + 293.28 + 140 +
    // 14 = 479.28, which fits a body of 564 without scrolling.
    const double contentHeight = 32 + transcriptHeight + listHeights + 14 * std::max(sections - 1, 0);
    const double documentHeight = std::max(bodyHeight, contentHeight);
    // A tall body scrolls; its content keeps clear of the scroll bar.
    if (documentHeight > bodyHeight) {
        // None of the heights above depends on the width, so taking the scroll bar off here needs
        // no second pass.
        w = std::max(w - style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, bodyScrollView_->verticalScrollBar()),
                     0.0);
    }
    const double contentWidth = std::max(w - 32, 0.0);
    // The body needs its final height before anything is placed in it, or the frames below would
    // be measured from the wrong bottom edge.
    bodyView_->setGeometry(0, 0, int(std::lround(w)), int(std::lround(documentHeight)));

    // y is the top edge of the next section and moves down as sections are placed. In a document
    // of 564 it starts at 548; a transcript of 293.28 ends at 254.72, and the gap of 14 puts the
    // next title's top at 240.72.
    double y = documentHeight - 16;
    if (transcript) {
        const double t = transcriptHeight;
        // The card comes before its children, whose frames are measured from the card's bottom.
        place(transcriptCard_, Rect(16, y - t, contentWidth, t));
        place(transcriptTitleLabel_, Rect(14, t - 35, 120, 18));
        place(transcriptCountPill_, Rect(contentWidth - 92, t - 39, 76, 24));
        place(transcriptView_, Rect(10, 10, std::max(contentWidth - 20, 0.0), std::max(t - 54, 0.0)));
        y -= t + 14;
    }
    // A hidden list leaves y alone, so the following section moves up into its place. The title
    // takes the top 18 of the 28, which leaves 10 above the stack.
    const auto placeList = [&](bool shown, QLabel* title, QWidget* stack, double height) {
        if (!shown) return;
        place(title, Rect(18, y - 18, contentWidth - 4, 18));
        place(stack, Rect(16, y - 28 - height, contentWidth, height));
        y -= 28 + height + 14;
    };
    // These calls fix the order on screen: links, then payment cards, then QR codes.
    placeList(links, linkTitleLabel_, linkStack_, linkHeight);
    placeList(cards, cardTitleLabel_, cardStack_, cardHeight);
    placeList(codes, qrTitleLabel_, qrStack_, codeHeight);

    if (emptyCard_->isHidden()) return;
    // The card follows the body's height between 170 and 220: a body of 564 gives 220, and one of
    // 210 gives 178.
    const double e = std::clamp(bodyHeight - 32, 170.0, 220.0);
    // Centred in the document: with 564 and 220 the card starts at 172. It never starts lower than
    // the margin of 16.
    place(emptyCard_, Rect(16, std::max((documentHeight - e) * 0.5, 16.0), contentWidth, e));
    place(emptyIcon_, Rect((contentWidth - 36) * 0.5, e - 72, 36, 36));
    // Shares the icon's centre: with e at 220 the icon spans 148 to 184 and the spinner 156 to
    // 176, both around 166.
    place(progressIndicator_, Rect((contentWidth - 20) * 0.5, e - 64, 20, 20));
    place(emptyTitleLabel_, Rect(18, e - 106, contentWidth - 36, 20));
    // Its top edge is at e - 112, which is 6 below the title's bottom edge at e - 106.
    place(emptyMessageLabel_, Rect(24, 28, contentWidth - 48, e - 140));
}

void RecognitionPanelView::layoutFooter() {
    const double w = width();
    // A title longer than the button's 120 points widens it to the left.
    const double copyAllWidth = std::max(120.0, std::ceil(double(copyAllButton_->sizeHint().width())));
    // In a panel 360 wide the 120-wide button starts at 224, and the left part is 224 - 32 = 192,
    // from 16 to 208. A title that needs 150 moves the button to 194 and leaves 162.
    const double copyAllX = w - 16 - copyAllWidth;
    place(copyAllButton_, Rect(copyAllX, 17, copyAllWidth, 30));
    const double leftWidth = std::max(copyAllX - 32, 0.0);
    // The hint and Copy selection use the same left part, so only the one in use is placed;
    // selectionChanged() asks for a layout whenever they swap.
    if (copySelectionButton_->isHidden()) {
        place(selectionHintLabel_, Rect(16, 16, leftWidth, 32));
        // Comes after placing, because fitting compares the wrapped text with the label's present
        // width and height.
        RecognitionPanelStyle::fitFont(selectionHintLabel_, 11);
    }
    else place(copySelectionButton_, Rect(16, 17, leftWidth, 30));
}

} // namespace zentrope

/*
 * Feeds hand-built results and errors to a recognition panel that is never put on screen, then
 * checks its texts, geometry, enabled controls and what reaches the owner's callbacks. The Panel
 * helper plays the owner: it sizes the view, collects copied texts and delivers posted layouts and
 * deletions on request. Geometry is therefore read after settle(), while plain texts can be read
 * straight after a state call. Rows are reached through the stacks' layouts and operated like the
 * real controls, so a reveal or copy travels from row to panel to callback.
 */
#include "RecognitionPanelView.h"

#include "ChromeButton.h"
#include "EditorDragButton.h"
#include "ProgressSpinner.h"
#include "RecognitionCardView.h"
#include "RecognitionCountPill.h"
#include "RecognitionLinkRow.h"
#include "RecognitionPaymentCardRow.h"
#include "RecognitionPrimaryButton.h"
#include "RecognitionQRRow.h"
#include "RecognitionElidingLabel.h"
#include "TextFitTesting.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLabel>
#include <QLayout>
#include <QPushButton>
#include <QTextCursor>
#include <QTextEdit>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zentrope {
namespace {

// Both numbers must be ones PaymentCard::make accepts, because match() relies on it. Their last
// four digits differ, so a masked transcript still shows which card is which.
const QString visa = u"4111111111111111"_s;
const QString mastercard = u"5555555555554444"_s;

// The result of make() is dereferenced unchecked, so pass only valid numbers. Location and length
// give the span of the number as written in that line, spaces included; the rectangle is the same
// dummy for all matches.
PaymentCardDetector::Match match(const QString& number, int line, qsizetype location, qsizetype length) {
    return {*PaymentCard::make(number), Rect(0, 0, 1, 1), line, {location, length}};
}

// Three lines with two cards, and two QR codes.
RecognitionResult cardsAndCodes() {
    // The spans must agree with the texts for masking to hit the digits: "Visa " is 5 characters
    // and the spaced number 16 digits plus 3 spaces, hence 5 and 19; "Mastercard " is 11 and its
    // unspaced number 16.
    return RecognitionResult({u"Visa 4111 1111 1111 1111"_s, u"Mastercard 5555555555554444"_s, u"Thanks"_s},
                             {u"plain payload"_s, u"https://example.com/qr"_s},
                             {match(visa, 0, 5, 19), match(mastercard, 1, 11, 16)});
}

// Lays the panel out as its owner does and lets posted layouts and deletions run.
struct Panel {
    RecognitionPanelView view;
    std::vector<QString> copied;

    // The callback captures this, so a Panel has to stay at one address; the QWidget member
    // already rules out copying it. Settling here lets a test check the geometry of a fresh panel
    // without any further call.
    explicit Panel(int width = 360, int height = 900) {
        view.onCopy = [this](const QString& text) { copied.push_back(text); };
        view.resize(width, height);
        settle();
    }
    // The tests enter no event loop, so posted events wait for this call. The null receiver means
    // all objects, not just this panel. Layout requests posted while the deletions run stay queued
    // until the next settle().
    void settle() {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::LayoutRequest);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }
    // The cast is unchecked: Row must be the type the stack really holds, and the stack needs a
    // layout. Fetch the rows again after a new result, since the old ones may have been replaced.
    template <typename Row>
    std::vector<Row*> rows(QWidget* stack) const {
        std::vector<Row*> found;
        for (int i = 0; i < stack->layout()->count(); ++i) found.push_back(static_cast<Row*>(stack->layout()->itemAt(i)->widget()));
        return found;
    }
    // Distance from the body's top edge to the top of a view placed in the body.
    int depth(const QWidget* view) const { return view->geometry().top(); }
};

TEST(RecognitionPanelView, aResultFillsTheSectionsTopToBottomAndSummarisesTheCounts) {
    Panel panel;
    panel.view.show(cardsAndCodes(), false);
    panel.settle();
    RecognitionPanelView& view = panel.view;
    // The expected text pins the non-breaking spaces inside each count and the line feed that
    // stands in for a separator where the line wraps.
    EXPECT_EQ(view.statusLabel()->text(), u"3\u00A0text\u00A0lines  ·  2\u00A0payment\u00A0cards\n2\u00A0QR\u00A0codes"_s)
        << "a count keeps to its word, and a line ends on a count";
    // Too long for one line, it takes a second one rather than being cut.
    EXPECT_LE(view.statusLabel()->heightForWidth(view.statusLabel()->width()), view.statusLabel()->height());
    EXPECT_EQ(view.transcriptCountPill()->label()->text(), u"3 lines"_s);
    EXPECT_EQ(view.transcriptView()->toPlainText(),
              u"Visa •••• •••• •••• 1111\nMastercard •••• •••• •••• 4444\nThanks"_s);
    // isHidden() reports the widget's own flag. isVisible() would be false for all of these,
    // because the panel itself is not on screen.
    EXPECT_FALSE(view.transcriptCard()->isHidden());
    EXPECT_FALSE(view.cardStack()->isHidden());
    EXPECT_FALSE(view.qrStack()->isHidden());
    EXPECT_TRUE(view.linkStack()->isHidden());
    EXPECT_TRUE(view.emptyCard()->isHidden());
    EXPECT_TRUE(view.copyAllButton()->isEnabled());
    EXPECT_TRUE(view.retryButton()->isEnabled());
    // 16 is the body's top margin, taken by whichever section comes first; the test with only QR
    // codes expects the same depth for its title.
    EXPECT_EQ(panel.depth(view.transcriptCard()), 16);
    EXPECT_LT(panel.depth(view.transcriptCard()), panel.depth(view.cardTitleLabel()));
    EXPECT_LT(panel.depth(view.cardStack()), panel.depth(view.qrTitleLabel()));
    // Two rows of 222 points with one gap of 8 between them: 452.
    EXPECT_EQ(view.cardStack()->height(), 2 * 222 + 8);
    // The second QR payload is a web address and the only one with an open button.
    const auto codes = panel.rows<RecognitionQRRow>(view.qrStack());
    ASSERT_EQ(codes.size(), 2u);
    EXPECT_EQ(codes[0]->openButton(), nullptr);
    EXPECT_NE(codes[1]->openButton(), nullptr);
    // Rows keep the order of the matches, so the second row is the second card.
    EXPECT_EQ(panel.rows<RecognitionPaymentCardRow>(view.cardStack())[1]->card().number(), mastercard);
}

// A summary or hint a line longer than its frame (a translation, a narrow panel) lost its last
// line: it is set smaller until it fits, and where it fits at no readable size its tooltip
// holds it whole.
TEST(RecognitionPanelView, theHeaderSummaryAndFooterHintShowTheirWholeText) {
    for (int width : {360, 300, 260, 220}) {
        SCOPED_TRACE(width);
        Panel panel(width);
        panel.view.show(cardsAndCodes(), false);
        panel.settle();
        for (QLabel* label : {panel.view.statusLabel(), panel.view.selectionHintLabel()}) {
            // Compares the height the text needs at the label's present width with the height it
            // was given. When it doesn't fit, the tooltip must equal the full text; a shortened
            // one fails.
            const bool fits = label->heightForWidth(label->width()) <= label->height();
            EXPECT_TRUE(fits || label->toolTip() == label->text()) << label->text().toStdString();
        }
    }
}

// Counts longer in translation ("18 Zeilen Text") wrapped after the separator and left it at
// the end of a line: each line starts and ends on a count, in every language and width.
TEST(RecognitionPanelView, theSummaryBreaksBetweenCountsNeverAfterTheSeparator) {
    // With no language selected the test hands over to the helper and stops; the checks below run
    // only with a language under test.
    if (testing::languageUnderTest().isEmpty()) return testing::runInEveryLanguage();
    QStringList lines;
    for (int i = 0; i < 18; ++i) lines << u"Visit example.com/page"_s.append(QString::number(i));
    // Each line carries a different address, so together with the card and the code all four kinds
    // of count appear. The card's span is empty because only the counts matter here, not the
    // masking.
    const RecognitionResult result(lines, {u"plain payload"_s}, {match(visa, 0, 0, 0)});
    for (int width : {420, 360, 300, 260}) {
        SCOPED_TRACE(width);
        Panel panel(width);
        panel.view.show(result, false);
        panel.settle();
        const QString status = panel.view.statusLabel()->text();
        EXPECT_TRUE(status.contains(u'\n')) << status.toStdString();
        for (const QString& line : status.split(u'\n')) {
            // The separator has spaces around it, so the line is trimmed first; otherwise a line
            // ending in "·  " would pass unnoticed.
            EXPECT_FALSE(line.trimmed().startsWith(u'·') || line.trimmed().endsWith(u'·')) << status.toStdString();
            // The text advance is fractional and the label's width a whole number, so one point of
            // tolerance absorbs the rounding.
            EXPECT_LE(QFontMetricsF(panel.view.statusLabel()->font()).horizontalAdvance(line),
                      panel.view.statusLabel()->contentsRect().width() + 1);
        }
    }
}

TEST(RecognitionPanelView, summariesCountEachKindWithItsOwnWord) {
    struct Case {
        RecognitionResult result;
        QString status;
        QString pill;
    };
    // Kinds with a zero count are left out of the summary, and one item takes the singular. A mail
    // address counts as a link, which gives 2 links in the second case. The pill, unlike the
    // summary, does show a zero.
    const Case cases[] = {
        {RecognitionResult({u"one line"_s}, {}), u"1 text line"_s, u"1 line"_s},
        {RecognitionResult({u"Docs at example.com/help"_s, u"mail ann@example.org"_s}, {}),
         u"2 text lines  ·  2 links"_s, u"2 lines"_s},
        {RecognitionResult({u"Pay 4111 1111 1111 1111"_s}, {u"code"_s}, {match(visa, 0, 4, 19)}),
         u"1 text line  ·  1 payment card  ·  1 QR code"_s, u"1 line"_s},
        {RecognitionResult({}, {}), u"Nothing found"_s, u"0 lines"_s},
    };
    // One panel serves all cases, so each result also has to replace the texts of the one before.
    Panel panel;
    for (const Case& c : cases) {
        panel.view.show(c.result, false);
        // Non-breaking spaces become plain ones to keep the table readable. Line feeds are not
        // replaced, so these summaries must also fit on one line at the default width of 360.
        EXPECT_EQ(panel.view.statusLabel()->text().replace(QChar(0x00A0), u' '), c.status);
        EXPECT_EQ(panel.view.transcriptCountPill()->label()->text(), c.pill);
    }
}

TEST(RecognitionPanelView, anEmptyResultShowsTheNothingFoundCardAndCopiesNothing) {
    Panel panel;
    panel.view.show(RecognitionResult({}, {}), true);
    panel.settle();
    RecognitionPanelView& view = panel.view;
    EXPECT_FALSE(view.emptyCard()->isHidden());
    EXPECT_EQ(view.emptyTitleLabel()->text(), u"Nothing recognised"_s);
    EXPECT_EQ(view.emptyIcon()->accessibleName(), u"No text found"_s);
    EXPECT_FALSE(view.copyAllButton()->isEnabled());
    EXPECT_TRUE(view.transcriptCard()->isHidden());
    EXPECT_TRUE(view.selectionHintLabel()->isHidden());
    // Calling the actions directly bypasses the disabled button, so this checks that the methods
    // themselves send nothing when there is no text.
    view.copyAllClicked();
    view.copySelectionClicked();
    EXPECT_TRUE(panel.copied.empty());
}

TEST(RecognitionPanelView, onlyQRCodesStartAtTheTopAndCopyAllGivesOnePayloadPerLine) {
    Panel panel;
    panel.view.show(RecognitionResult({}, {u"first"_s, u"  https://example.com  "_s}), true);
    panel.settle();
    RecognitionPanelView& view = panel.view;
    EXPECT_TRUE(view.transcriptCard()->isHidden());
    EXPECT_TRUE(view.selectionHintLabel()->isHidden());
    EXPECT_EQ(panel.depth(view.qrTitleLabel()), 16);
    view.copyAllClicked();
    // Payloads are copied exactly, outer spaces included, and stay one per line even though
    // line-break removal is on.
    EXPECT_EQ(panel.copied, std::vector<QString>{u"first\n  https://example.com  "_s});
}

TEST(RecognitionPanelView, revealingOneCardShowsAndCopiesItsNumberUntilTheNextScan) {
    Panel panel;
    RecognitionPanelView& view = panel.view;
    view.show(cardsAndCodes(), false);
    // Checking the button emits its toggle signal, so the reveal takes the same path from row to
    // panel as a user's click.
    panel.rows<RecognitionPaymentCardRow>(view.cardStack())[0]->showFullNumberButton()->setChecked(true);
    EXPECT_EQ(view.revealedPaymentCardNumbers(), QSet<QString>{visa});
    // The revealed number returns with its original spacing, and the other card stays masked:
    // reveals are kept per number.
    EXPECT_EQ(view.transcriptView()->toPlainText(),
              u"Visa 4111 1111 1111 1111\nMastercard •••• •••• •••• 4444\nThanks"_s);
    view.copyAllClicked();
    // The copy follows the transcript as displayed, so it contains the revealed number and the
    // still masked one. QR payloads come after the text lines; the card rows add nothing of their
    // own.
    EXPECT_EQ(panel.copied.back(),
              u"Visa 4111 1111 1111 1111\nMastercard •••• •••• •••• 4444\nThanks\nplain payload\nhttps://example.com/qr"_s);

    // A rescan of the same image brings the same number back, so a reveal left over from the first
    // scan would show it unmasked at once.
    view.showLoading();
    view.show(cardsAndCodes(), false);
    panel.settle();
    EXPECT_TRUE(view.revealedPaymentCardNumbers().isEmpty());
    EXPECT_TRUE(view.transcriptView()->toPlainText().startsWith(u"Visa •••• •••• •••• 1111"_s));
    EXPECT_FALSE(panel.rows<RecognitionPaymentCardRow>(view.cardStack())[0]->showsFullNumber());
}

TEST(RecognitionPanelView, copySelectionJoinsLinesOnlyWhenLineBreaksAreRemoved) {
    for (const bool removeLineBreaks : {false, true}) {
        Panel panel;
        RecognitionPanelView& view = panel.view;
        view.show(RecognitionResult({u"alpha"_s, u"beta"_s, u"gamma"_s}, {}), removeLineBreaks);
        panel.settle();
        EXPECT_FALSE(view.selectionHintLabel()->isHidden());
        EXPECT_TRUE(view.copySelectionButton()->isHidden());

        QTextCursor cursor(view.transcriptView()->document());
        cursor.setPosition(0);
        // "alpha" fills positions 0 to 5, the line break takes one and "beta" ends at 10, so the
        // selection spans exactly one break.
        cursor.setPosition(10, QTextCursor::KeepAnchor); // "alpha\nbeta"
        view.transcriptView()->setTextCursor(cursor);
        EXPECT_FALSE(view.copySelectionButton()->isHidden());
        EXPECT_TRUE(view.selectionHintLabel()->isHidden());
        view.copySelectionClicked();
        view.copyAllClicked();
        // Only the selection differs between the two runs; copying everything keeps these three
        // lines apart under either setting.
        EXPECT_EQ(panel.copied, (std::vector<QString>{removeLineBreaks ? u"alpha beta"_s : u"alpha\nbeta"_s,
                                                      u"alpha\nbeta\ngamma"_s}));

        cursor.clearSelection();
        // The cursor is a local copy, so clearing its selection changes nothing in the view until
        // it is set again. The hint and the copy button then swap back.
        view.transcriptView()->setTextCursor(cursor);
        EXPECT_TRUE(view.copySelectionButton()->isHidden());
        EXPECT_FALSE(view.selectionHintLabel()->isHidden());
    }
}

TEST(RecognitionPanelView, eachStateSetsItsTextsAndControls) {
    struct Case {
        const char* name;
        std::function<void(RecognitionPanelView&)> enter;
        QString status;
        QString title;
        QString message;
        bool spinning;
        bool hint;
        bool retry;
        bool removeLineBreaks;
    };
    // Only idle puts the line-break flag back to false; recognising and failed keep the true set
    // by the earlier result. The hint remains in idle and recognising but goes on failure, and
    // only recognising disables the retry button.
    const Case cases[] = {
        {"idle", [](RecognitionPanelView& v) { v.reset(); }, u"Ready to scan"_s, u"Ready when you are"_s,
         u"Click the recognition button to read text, QR codes, and payment cards on this computer."_s, false, true,
         true, false},
        {"recognising", [](RecognitionPanelView& v) { v.showLoading(); }, u"Scanning capture…"_s,
         u"Reading the image"_s, u"Finding text, QR codes, and payment cards on this computer."_s, true, true, false,
         true},
        {"failed", [](RecognitionPanelView& v) { v.show(RecognitionError::failed(u"no engine"_s)); }, u"Scan failed"_s,
         u"Couldn’t read this capture"_s, RecognitionError::failed(u"no engine"_s).localizedDescription(), false,
         false, true, true},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        Panel panel;
        RecognitionPanelView& view = panel.view;
        // Starting from full results with the flag on makes leftovers visible: each state must
        // drop the old result, transcript and rows.
        view.show(cardsAndCodes(), true);
        c.enter(view);
        panel.settle();
        EXPECT_FALSE(view.result());
        EXPECT_EQ(view.removeLineBreaks(), c.removeLineBreaks);
        EXPECT_EQ(view.statusLabel()->text(), c.status);
        EXPECT_EQ(view.emptyTitleLabel()->text(), c.title);
        EXPECT_EQ(view.emptyMessageLabel()->text(), c.message);
        EXPECT_EQ(view.progressIndicator()->isSpinning(), c.spinning);
        EXPECT_EQ(!view.progressIndicator()->isHidden(), c.spinning);
        EXPECT_EQ(!view.selectionHintLabel()->isHidden(), c.hint);
        EXPECT_EQ(view.retryButton()->isEnabled(), c.retry);
        EXPECT_FALSE(view.emptyCard()->isHidden());
        EXPECT_FALSE(view.copyAllButton()->isEnabled());
        EXPECT_TRUE(view.transcriptView()->toPlainText().isEmpty());
        // The cast gives the braced list a single element type, which the range loop needs to
        // deduce it.
        for (QWidget* section : {static_cast<QWidget*>(view.transcriptCard()), view.cardStack(), view.linkStack(),
                                 view.qrStack()}) {
            EXPECT_TRUE(section->isHidden());
        }
        // Hiding the stack is not enough; the card rows must have left its layout too.
        EXPECT_EQ(view.cardStack()->layout()->count(), 0);
    }
    // The table takes its expected message from the same function the panel uses, so this
    // separately checks that the description includes the engine's detail.
    EXPECT_TRUE(RecognitionError::failed(u"no engine"_s).localizedDescription().contains(u"no engine"_s));
}

TEST(RecognitionPanelView, rowsPassTheirCardsFlagsAndTextsOnToTheOwner) {
    Panel panel;
    RecognitionPanelView& view = panel.view;
    std::vector<std::pair<QString, bool>> cardCalls;
    const auto record = [&](const char* what) {
        // The inner lambda takes the label by value, because the parameter is gone once record()
        // returns, while the list is shared by reference so both callbacks append to it in call
        // order.
        return [&cardCalls, what](const PaymentCard& card, bool masked) {
            cardCalls.emplace_back(QString::fromLatin1(what) + card.number(), masked);
        };
    };
    view.onCopyCardImage = record("copy ");
    view.onSaveCardImage = record("save ");
    view.show(RecognitionResult({u"4111 1111 1111 1111 at example.com"_s}, {u"payload"_s}, {match(visa, 0, 0, 19)}),
              false);
    RecognitionPaymentCardRow* card = panel.rows<RecognitionPaymentCardRow>(view.cardStack())[0];
    card->copyClicked();
    card->showFullNumberButton()->setChecked(true);
    card->saveClicked();
    // The flag follows the row's state at the moment of the click: masked for the copy, unmasked
    // for the save after the reveal.
    EXPECT_EQ(cardCalls, (std::vector<std::pair<QString, bool>>{{u"copy "_s + visa, true}, {u"save "_s + visa, false}}));
    panel.rows<RecognitionLinkRow>(view.linkStack())[0]->copyClicked();
    panel.rows<RecognitionQRRow>(view.qrStack())[0]->copyClicked();
    // The link was written without a scheme and is copied as a full https address; the QR payload
    // goes out unchanged.
    EXPECT_EQ(panel.copied, (std::vector<QString>{u"https://example.com"_s, u"payload"_s}));
}

TEST(RecognitionPanelView, shortAndNarrowPanelsKeepTheirMinimumsAndZeroWidths) {
    // Body height 180 − 136 = 44: the empty card keeps 170 points and sits 16 above the bottom.
    Panel shortPanel(360, 180);
    const QWidget* body = shortPanel.view.bodyView();
    const QRect empty = shortPanel.view.emptyCard()->geometry();
    EXPECT_EQ(empty.height(), 170);
    // QRect::bottom() is the last row inside the rectangle, one less than top plus height, hence
    // the extra 1.
    EXPECT_EQ(body->height() - empty.bottom() - 1, 16);

    Panel narrowPanel(150, 600);
    // At 150 points no room is left beside the fixed controls, so the label widths must stop at
    // zero rather than go negative. The close button keeps its size and ends at 136, 14 from the
    // right edge.
    EXPECT_EQ(narrowPanel.view.titleLabel()->width(), 0);
    EXPECT_EQ(narrowPanel.view.statusLabel()->width(), 0);
    EXPECT_EQ(narrowPanel.view.selectionHintLabel()->width(), 0);
    EXPECT_EQ(narrowPanel.view.closeButton()->geometry(), QRect(112, 25, 24, 24));
}

TEST(RecognitionPanelView, theHeaderButtonsReachTheOwner) {
    Panel panel;
    int closed = 0;
    int retried = 0;
    panel.view.onClose = [&] { ++closed; };
    panel.view.onRetry = [&] { ++retried; };
    panel.view.closeButton()->click();
    panel.view.retryButton()->click();
    panel.view.showLoading();
    // click() does nothing on a disabled button, so this press during recognition must leave the
    // count at 1.
    panel.view.retryButton()->click();
    EXPECT_EQ(closed, 1);
    EXPECT_EQ(retried, 1);
    EXPECT_EQ(panel.view.closeButton()->accessibleName(), u"Close recognition"_s);
}

} // namespace
} // namespace zentrope

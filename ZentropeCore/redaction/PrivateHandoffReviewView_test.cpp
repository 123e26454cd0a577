/*
 * Pins down what the review window's widgets show for a given input, down to frames in pixels,
 * texts and colours. The tests feed the view, its suggestion list or its image preview directly
 * with a synthetic white capture and fixed suggestions, then read child widgets or grabbed pixels
 * back. No scan runs here: decisions and the permission to copy are passed in as arguments,
 * standing for the owner's state. The appearance test swaps the process-wide appearance, so it has
 * to put the old setting back before it ends.
 */
#include "FakeAppearance.h"
#include "NamedColor.h"
#include "PreferencesForm.h"
#include "PrivateHandoffImagePreview.h"
#include "PrivateHandoffReviewView.h"
#include "PrivateHandoffSuggestionRow.h"
#include "PrivateHandoffSuggestionsView.h"
#include "ProgressSpinner.h"

#include <QCheckBox>
#include <QFontInfo>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>

#include <gtest/gtest.h>

using namespace zentrope;
using Kind = PrivateHandoffSuggestion::Kind;

namespace {

// A new QImage holds uninitialised memory, so the fill is what makes later pixel checks
// repeatable. White also means that a different colour inside the image area was painted by the
// preview.
ImageRef whiteReviewImage(int width, int height) {
    QImage pixels(width, height, QImage::Format_RGBA8888_Premultiplied);
    pixels.fill(Qt::white);
    return makeImageRef(pixels);
}

// Ids match positions, so a decision keyed by 0 belongs to the first row. The third entry brings a
// name of its own, which its row uses as title and, with a small first letter, in its tooltips;
// the first two leave it out and take a title from their kind.
const std::vector<PrivateHandoffSuggestion> threeFound = {
    {0, Kind::email, Rect(10, 10, 30, 10), QStringLiteral("j•••@example.com")},
    {1, Kind::phone, Rect(50, 30, 30, 10), QStringLiteral("+1 •••• 0123")},
    {2, Kind::custom, Rect(0, 0, 5, 5), QStringLiteral("AC•••56"), QStringLiteral("Customer reference number")},
};

} // namespace

// Frames in the view's top-left terms, edges rounded one by one.
TEST(PrivateHandoffReviewView, LaysOutPreviewColumnAndButtonsAtTheInitialAndTheMinimumSize) {
    struct Case {
        QSize size;
        QRect preview, status, listTitle, list, acknowledgement;
    };
    // The margins stay fixed while the areas absorb the size change: 680 to 540 takes 140 off both
    // the preview (530 to 390) and the list (390 to 250). Horizontally 22 + 559 + 18 + 359 + 22 =
    // 980, and 22 + 433 + 18 + 265 + 22 = 760.
    const Case cases[] = {
        {{980, 680}, {22, 92, 559, 530}, {599, 96, 359, 50}, {599, 150, 359, 22}, {599, 184, 359, 390}, {599, 580, 359, 28}},
        {{760, 540}, {22, 92, 433, 390}, {473, 96, 265, 50}, {473, 150, 265, 22}, {473, 184, 265, 250}, {473, 440, 265, 28}},
    };
    for (const Case& c : cases) {
        PrivateHandoffReviewView view;
        view.resize(c.size);
        // The view is not shown, and Qt holds back a hidden widget's resize event until it is, so
        // the frames below have to be right without one.
        view.showScanning(whiteReviewImage(40, 20), RedactionStyle::opaque);
        EXPECT_EQ(view.titleLabel()->geometry(), QRect(22, 12, c.size.width() - 44, 26));
        EXPECT_EQ(view.warningLabel()->geometry(), QRect(22, 42, c.size.width() - 44, 32));
        EXPECT_EQ(view.imagePreview()->geometry(), c.preview);
        EXPECT_EQ(view.statusLabel()->geometry(), c.status);
        EXPECT_EQ(view.suggestionsTitleLabel()->geometry(), c.listTitle);
        EXPECT_EQ(view.suggestionsScrollView()->geometry(), c.list);
        EXPECT_EQ(view.acknowledgementButton()->geometry(), c.acknowledgement);
        // The checkbox's sentence fits its column: whole, or cut with an ellipsis.
        const QCheckBox& box = *view.acknowledgementButton();
        const QString full = QStringLiteral("I inspected the image and am ready to copy.");
        // The strict limit leaves room for the tick box beside the text. Font widths differ
        // between machines, which is why the next check accepts either the full sentence or a
        // shortened one.
        EXPECT_LT(box.fontMetrics().horizontalAdvance(box.text()), box.width() - 16);
        // For a cut text, chopped(1) drops the ellipsis and what is left must be a true beginning
        // of the sentence.
        EXPECT_TRUE(box.text() == full || (box.text().endsWith(u'…') && full.startsWith(box.text().chopped(1))))
            << box.text().toStdString();
        EXPECT_EQ(view.copyButton()->geometry().left(), 22);
        // QRect::bottom() and right() name the last pixel inside, one less than the edge, hence
        // the + 1 here and below. At height 680 the button's lower edge is 680 - 16 = 664.
        EXPECT_EQ(view.copyButton()->geometry().bottom() + 1, c.size.height() - 16);
        EXPECT_EQ(view.cancelButton()->geometry().right() + 1, c.size.width() - 22);
        // Retry takes the end of the status line, which gives it 100 points.
        view.showError(whiteReviewImage(40, 20), QStringLiteral("no engine"), RedactionStyle::opaque);
        // The status narrows from 359 to 259 at the initial size and from 265 to 165 at the
        // minimum, while Retry ends flush with the list's right edge.
        EXPECT_EQ(view.statusLabel()->width(), c.status.width() - 100);
        EXPECT_EQ(view.retryButton()->geometry().right() + 1, c.list.right() + 1);
    }
}

// One view passes through the states in turn, so a control that a state forgets to reset shows up
// in the next check. The order matters: the failed state's expected tick is left over from the
// state before it.
TEST(PrivateHandoffReviewView, EachDisplayStateSetsTheControls) {
    struct Expected {
        QString status, listTitle;
        // Two of these concern the same checkbox: acknowledges says whether it is offered,
        // acknowledged whether it is ticked.
        bool spins, retries, acknowledges, acknowledged, copies;
        std::size_t rows;
    };
    PrivateHandoffReviewView view;
    view.resize(980, 680);
    const ImageRef image = whiteReviewImage(100, 50);
    const auto check = [&](const char* state, const Expected& expected) {
        SCOPED_TRACE(state);
        EXPECT_EQ(view.statusLabel()->text(), expected.status);
        EXPECT_EQ(view.suggestionsTitleLabel()->text(), expected.listTitle);
        EXPECT_EQ(view.progressIndicator()->isSpinning(), expected.spins);
        // isHidden() reports the widget's own flag. isVisible() would be false for every child
        // here, because the window itself is not shown.
        EXPECT_EQ(!view.retryButton()->isHidden(), expected.retries);
        EXPECT_EQ(!view.acknowledgementButton()->isHidden(), expected.acknowledges);
        EXPECT_EQ(view.acknowledgementButton()->isChecked(), expected.acknowledged);
        EXPECT_EQ(view.copyButton()->isEnabled(), expected.copies);
        EXPECT_EQ(view.suggestionsView()->rows().size(), expected.rows);
    };
    view.showScanning(image, RedactionStyle::opaque);
    check("scanning", {"Scanning on this computer…", "Review suggestions", true, false, false, false, false, 0});
    // A single decision out of three leaves Copy off because canCopy is passed as false. The
    // checkbox stays hidden while there are suggestions to decide.
    view.showResults(image, threeFound, {{0, PrivateHandoffDecision::accepted}}, false, RedactionStyle::opaque);
    check("found", {"Choose Accept or Reject for every suggestion.", "Review suggestions (3)", false, false, false, false,
                    false, 3});
    // With an empty list, canCopy doubles as the acknowledgement: showResults has no other
    // argument for it, and true brings back a ticked box along with an enabled Copy.
    view.showResults(image, {}, {}, true, RedactionStyle::opaque);
    check("nothing found, acknowledged",
          {"No suggestions found. Review the full image before copying.", "No suggestions", false, false, true, true, true, 0});
    // The error hides the checkbox without unticking it, so its checked state still reads true.
    // Copy is switched off regardless.
    view.showError(image, QStringLiteral("Zentrope could not scan this capture: no engine"), RedactionStyle::opaque);
    check("failed", {"Zentrope could not scan this capture: no engine", "Scan unavailable", false, true, false, true, false, 0});
    view.clearImage();
    EXPECT_FALSE(view.imagePreview()->image());
    EXPECT_FALSE(view.copyButton()->isEnabled());
}

TEST(PrivateHandoffReviewView, ButtonsAndTheCheckboxReachTheCallbacks) {
    PrivateHandoffReviewView view;
    view.resize(980, 680);
    // One shared log records every callback, so the final comparison catches a wrong order, a
    // doubled call and a stray call as well as a missing one.
    std::vector<QString> heard;
    view.onCopy = [&] { heard.push_back("copy"); };
    view.onRetry = [&] { heard.push_back("retry"); };
    view.onCancel = [&] { heard.push_back("cancel"); };
    view.onAcknowledgeReview = [&](bool on) { heard.push_back(on ? "ticked" : "unticked"); };
    view.onAccept = [&](const PrivateHandoffSuggestion& s) { heard.push_back("accept " + s.maskedValue); };
    view.onReject = [&](const PrivateHandoffSuggestion& s) { heard.push_back("reject " + s.maskedValue); };
    view.showResults(whiteReviewImage(100, 50), {}, {}, false, RedactionStyle::opaque);
    // The two clicks toggle the box on and then off, and the callback has to carry the new state
    // each time.
    view.acknowledgementButton()->click();
    view.acknowledgementButton()->click();
    // canCopy is true here because click() does nothing on a disabled button, and the copy entry
    // would be missing from the log.
    view.showResults(whiteReviewImage(100, 50), threeFound, {}, true, RedactionStyle::opaque);
    view.suggestionsView()->rows()[1]->acceptButton()->click();
    view.suggestionsView()->rows()[2]->rejectButton()->click();
    view.copyButton()->click();
    view.cancelButton()->click();
    view.showError(whiteReviewImage(100, 50), QStringLiteral("x"), RedactionStyle::opaque);
    view.retryButton()->click();
    EXPECT_EQ(heard, (std::vector<QString>{"ticked", "unticked", "accept +1 •••• 0123", "reject AC•••56", "copy", "cancel",
                                           "retry"}));
    // A press only asks: the row shows the decision the next update brings.
    EXPECT_FALSE(view.suggestionsView()->rows()[1]->acceptButton()->isChecked());
}

TEST(PrivateHandoffSuggestionsView, StacksRowsFromTheTopAndShowsTitlesMaskedValuesAndDecisions) {
    PrivateHandoffSuggestionsView list;
    list.resize(300, 10);
    list.reload({}, {});
    // An empty list still reports a height of 1 rather than 0.
    EXPECT_EQ(list.contentHeight(), 1);
    list.reload(threeFound, {{0, PrivateHandoffDecision::accepted}, {2, PrivateHandoffDecision::rejected}});
    // Three rows of 62 with two gaps of 8 make 202. The list's own height of 10 plays no part, and
    // each row starts 62 + 8 = 70 below the previous one.
    EXPECT_EQ(list.contentHeight(), 3 * 62 + 2 * 8);
    ASSERT_EQ(list.rows().size(), 3u);
    for (int i = 0; i < 3; ++i) EXPECT_EQ(list.rows()[std::size_t(i)]->geometry(), QRect(0, i * 70, 300, 62));
    const PrivateHandoffSuggestionRow& email = *list.rows()[0];
    EXPECT_EQ(email.titleLabel()->text(), QStringLiteral("Email address"));
    EXPECT_EQ(email.valueLabel()->text(), QStringLiteral("j•••@example.com"));
    EXPECT_TRUE(QFontInfo(email.valueLabel()->font()).fixedPitch());
    EXPECT_TRUE(email.acceptButton()->isChecked());
    EXPECT_FALSE(email.rejectButton()->isChecked());
    const PrivateHandoffSuggestionRow& phone = *list.rows()[1];
    // A suggestion without an entry in the decisions leaves both buttons unchecked, so undecided
    // looks different from rejected.
    EXPECT_FALSE(phone.acceptButton()->isChecked() || phone.rejectButton()->isChecked());
    const PrivateHandoffSuggestionRow& custom = *list.rows()[2];
    EXPECT_EQ(custom.titleLabel()->text(), QStringLiteral("Customer reference number"));
    EXPECT_EQ(custom.acceptButton()->toolTip(), QStringLiteral("Redact this customer reference number"));
    EXPECT_EQ(custom.rejectButton()->toolTip(), QStringLiteral("Do not redact this customer reference number"));
    EXPECT_TRUE(custom.rejectButton()->isChecked());
    // The text column keeps 172 points for the buttons, and never narrows below 80.
    list.show();
    // The list is visible by now, so this resize reaches the rows at once, without another reload.
    // 264 - 172 leaves 92 for the text; the 172 are a margin of 10, a gap of 10, a button of 66, a
    // gap of 10, the other button of 66 and a margin of 10.
    list.resize(264, 10);
    EXPECT_EQ(custom.titleLabel()->geometry(), QRect(10, 11, 92, 18));
    EXPECT_EQ(custom.valueLabel()->geometry(), QRect(10, 32, 92, 18));
    EXPECT_EQ(custom.acceptButton()->geometry(), QRect(112, 20, 66, 26));
    EXPECT_EQ(custom.rejectButton()->geometry(), QRect(188, 20, 66, 26));
    // A title too long for its 92 points ends with an ellipsis.
    const auto* title = dynamic_cast<const PreferencesForm::ElidingLabel*>(custom.titleLabel());
    ASSERT_TRUE(title);
    EXPECT_TRUE(title->displayedText().endsWith(u'…')) << title->displayedText().toStdString();
}

// The box on a suggestion follows its decision; the accepted area is redacted beneath it.
TEST(PrivateHandoffImagePreview, MarksSuggestionsByDecisionOverTheRedactedPreview) {
    // 100 × 50 in a 300 × 200 view: scale 2.76 fills the width to the 12-point margin.
    const ImageRef image = whiteReviewImage(100, 50);
    // The second suggestion has no width, to show that an empty box leaves no outline behind.
    const std::vector<PrivateHandoffSuggestion> found = {{0, Kind::email, Rect(20, 10, 40, 20), QString()},
                                                         {1, Kind::phone, Rect(80, 40, 0, 5), QString()}};
    PrivateHandoffImagePreview preview;
    preview.resize(300, 200);
    // The margin leaves 276 × 176, so the scale is the smaller of 276 / 100 = 2.76 and 176 / 50 =
    // 3.52. The height becomes 50 × 2.76 = 138, centred with (200 - 138) / 2 = 31 above and below.
    const QRectF drawn = PrivateHandoffImagePreview::imageRect(QSizeF(300, 200), QSize(100, 50));
    EXPECT_DOUBLE_EQ(drawn.x(), 12);
    EXPECT_DOUBLE_EQ(drawn.width(), 276);
    EXPECT_DOUBLE_EQ(drawn.height(), 138);
    // The box: x 12 + 55.2, y from the bottom 31 + 27.6, 110.4 × 55.2; its centre in top-left terms.
    const QColor darkGrey(31, 31, 31);
    // The box runs from 67.2 to 177.6 across and from 58.6 to 113.8 up from the bottom, so its
    // centre is near (122, 86). Pixels count from the top, hence 200 - 86.
    const QPoint inside(122, 200 - 86);
    // The left edge at 67.2 falls within pixel column 67, so this point hits the outline.
    const QPoint edge(67, 200 - 86);
    const QPoint outsideImage(6, 100);
    struct Case {
        const char* name;
        PrivateHandoffRenderer::Decisions decisions;
        QColor inside;
        NamedColor outline;
    };
    QColor orangeOverWhite = namedColor(NamedColor::systemOrange);
    // The tint is 20 percent orange over white: a channel of 0.5 would become 0.8 + 0.2 × 0.5 =
    // 0.9.
    orangeOverWhite = QColor::fromRgbF(0.8f + 0.2f * orangeOverWhite.redF(), 0.8f + 0.2f * orangeOverWhite.greenF(),
                                       0.8f + 0.2f * orangeOverWhite.blueF());
    // The inside tells the three decisions apart: a tint while undecided, the opaque redaction
    // once accepted, and the untouched capture once rejected.
    const Case cases[] = {
        {"undecided", {}, orangeOverWhite, NamedColor::systemOrange},
        {"accepted", {{0, PrivateHandoffDecision::accepted}}, Qt::black, NamedColor::systemGreen},
        {"rejected", {{0, PrivateHandoffDecision::rejected}}, Qt::white, NamedColor::systemYellow},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        preview.update(image, found, c.decisions, RedactionStyle::opaque);
        const QImage shown = preview.grab().toImage();
        const QColor centre = shown.pixelColor(inside);
        // Blending and rounding to eight bits may shift a channel slightly, so the centre gets a
        // tolerance of 3. The outline and the background are solid and must match exactly.
        EXPECT_NEAR(centre.red(), c.inside.red(), 3);
        EXPECT_NEAR(centre.green(), c.inside.green(), 3);
        EXPECT_NEAR(centre.blue(), c.inside.blue(), 3);
        EXPECT_EQ(shown.pixelColor(edge), namedColor(c.outline));
        EXPECT_EQ(shown.pixelColor(outsideImage), darkGrey);
    }
    // The empty box draws nothing: its column is white above and below.
    EXPECT_EQ(preview.grab().toImage().pixelColor(233, 52), QColor(Qt::white));
    // Without an image the same point that was just tinted or redacted must fall back to the
    // background, so nothing of the last capture stays painted.
    preview.update(nullptr, {}, {}, RedactionStyle::opaque);
    EXPECT_EQ(preview.grab().toImage().pixelColor(inside), darkGrey);
}

TEST(PrivateHandoffReviewView, FollowsASwitchBetweenLightAndDark) {
    auto appearance = std::make_shared<platform::FakeAppearance>();
    // The fake has to be current before the view exists, so that the view and its rows start out
    // with it.
    platform::Appearance::setCurrent(appearance);
    {
        // The inner scope destroys the view before the appearance it follows is replaced at the
        // end.
        PrivateHandoffReviewView view;
        view.resize(980, 680);
        view.showResults(whiteReviewImage(100, 50), threeFound, {}, false, RedactionStyle::opaque);
        const PrivateHandoffSuggestionRow& row = *view.suggestionsView()->rows()[0];
        // Dark comes first and light second, so the view must follow a switch in both directions,
        // with no new showResults in between.
        for (const bool dark : {true, false}) {
            SCOPED_TRACE(dark ? "dark" : "light");
            appearance->setDark(dark);
            EXPECT_EQ(view.palette().color(QPalette::Window), namedColor(NamedColor::windowBackground, dark));
            EXPECT_EQ(view.titleLabel()->palette().color(QPalette::WindowText), namedColor(NamedColor::label, dark));
            EXPECT_EQ(view.statusLabel()->palette().color(QPalette::WindowText), namedColor(NamedColor::secondaryLabel, dark));
            // Copy is disabled in this state, and a plain colour lookup would answer from the
            // disabled group; the active group is named to get the normal text colour.
            EXPECT_EQ(view.copyButton()->palette().color(QPalette::Active, QPalette::ButtonText), namedColor(NamedColor::label, dark));
            EXPECT_EQ(row.titleLabel()->palette().color(QPalette::WindowText), namedColor(NamedColor::label, dark));
            EXPECT_EQ(row.valueLabel()->palette().color(QPalette::WindowText), namedColor(NamedColor::secondaryLabel, dark));
            // The point (30, 4) lies above the title, which starts at y = 11, so it shows bare row
            // background. rgb() cuts the named colour to eight bits per channel, like the grabbed
            // pixel, and the cast is needed because grab() is not const.
            EXPECT_EQ(const_cast<PrivateHandoffSuggestionRow&>(row).grab().toImage().pixelColor(30, 4),
                      namedColor(NamedColor::controlBackground, dark).rgb());
        }
    }
    platform::Appearance::setCurrent(nullptr);
}

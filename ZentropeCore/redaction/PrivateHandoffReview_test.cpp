/*
 * Drives whole reviews from the scan to the clipboard through the window controller, with a fake
 * recogniser supplying the text lines and a memory clipboard taking the result. The first test
 * checks the decision rules of the state alone; the fixture's tests click the real buttons and
 * read the controller's state, the copied PNG and the number of closes. Scans finish
 * asynchronously, so a test has to wait for the state, or for Retry after a failure, before it
 * looks at results. The recogniser is shared by the process and is removed again after each test.
 */
#include "PrivateHandoffImagePreview.h"
#include "PrivateHandoffReviewState.h"
#include "PrivateHandoffReviewView.h"
#include "PrivateHandoffSuggestionRow.h"
#include "PrivateHandoffSuggestionsView.h"
#include "PrivateHandoffWindowController.h"

#include "FakeTextRecognizer.h"
#include "MemoryClipboard.h"
#include "PreviewToast.h"
#include "TestSupport.h"

#include <QCheckBox>
#include <QLabel>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>

#include <gtest/gtest.h>

#include <atomic>
#include <thread>

using namespace zentrope;
using Kind = PrivateHandoffSuggestion::Kind;
using zentrope::testing::spinEventLoop;
using zentrope::testing::waitUntil;

namespace {

using Reading = std::expected<std::vector<platform::RecognizedText>, platform::TextRecognitionError>;

// Answers every read with the function, for as long as the fixture lives.
class ReviewTest : public ::testing::Test {
protected:
    // Call this before showReview(), which starts the scan. The reading is copied into the fake,
    // but whatever it captures by reference must outlive the scan. The image and options are
    // ignored, so a reading describes its lines without regard to the pixels.
    void answer(std::function<Reading()> reading) {
        recognizer->answer = [reading](const QImage&, const platform::TextRecognitionOptions&) { return reading(); };
        platform::TextRecognizer::setShared(recognizer);
    }
    // Runs while the fixture's members still exist, so the shared recogniser is withdrawn before
    // the fixture lets go of it.
    void TearDown() override {
        platform::TextRecognizer::setShared(nullptr);
        // A review's toast outlives it briefly; none is left for the next test or the exit.
        waitUntil([] { return PreviewToast::visibleCount() == 0; }, std::chrono::seconds(5));
    }

    // A review of a white capture, its copies going to the test's clipboard, its closes counted.
    std::unique_ptr<PrivateHandoffWindowController> review(QSize size = QSize(256, 256)) {
        QImage pixels(size, QImage::Format_RGBA8888_Premultiplied);
        pixels.fill(Qt::white);
        auto controller = std::make_unique<PrivateHandoffWindowController>(ActiveCapture(makeImageRef(pixels)),
                                                                           PrivateHandoffDetection::standard(),
                                                                           RedactionStyle::opaque);
        // The controller gets a bare pointer to a member of the fixture. That holds because each
        // test keeps its controller in a local variable, which is gone before the fixture is.
        controller->clipboard = &clipboard;
        controller->onClose = [this] { ++closes; };
        return controller;
    }

    // A state appears when a scan succeeds. A failed scan leaves it empty, so waiting here for one
    // would use up the whole 20 seconds and return false.
    static bool scanned(const PrivateHandoffWindowController& controller) {
        return waitUntil([&] { return controller.state().has_value(); }, std::chrono::seconds(20));
    }

    // Anything but exactly one item with PNG data gives a null image, whose size is 0 × 0. The
    // callers compare the size first, so a missing copy fails there and not at a pixel.
    QImage copiedImage() const {
        const auto items = clipboard.items();
        if (items.size() != 1 || !items[0].data(platform::ClipboardType::png)) return {};
        return QImage::fromData(*items[0].data(platform::ClipboardType::png), "PNG");
    }

    std::shared_ptr<platform::FakeTextRecognizer> recognizer = std::make_shared<platform::FakeTextRecognizer>();
    platform::MemoryClipboard clipboard;
    // Counts onClose calls. A review must report its end once, however many ways it is closed.
    int closes = 0;
};

// A successful read without lines, which is different from an error: it leads to a state with no
// suggestions and not to Retry.
Reading nothingFound() { return std::vector<platform::RecognizedText>{}; }

} // namespace

TEST(PrivateHandoffReviewState, CopyNeedsEveryDecisionOrTheAcknowledgement)
{
    PrivateHandoffReviewState empty;
    // With no suggestions nothing is left undecided, so this is true from the start. Copying
    // therefore needs the acknowledgement as a second condition, or an unseen capture could be
    // copied at once.
    EXPECT_TRUE(empty.hasDecidedEverySuggestion());
    EXPECT_FALSE(empty.canCopy());
    empty.acknowledgeReview(true);
    EXPECT_TRUE(empty.canCopy());

    const std::vector<PrivateHandoffSuggestion> found = {{0, Kind::email, Rect(0, 0, 1, 1), QString()},
                                                         {1, Kind::phone, Rect(1, 1, 1, 1), QString()}};
    PrivateHandoffReviewState state(found);
    // An acknowledgement does not count while there are suggestions: the flag stays false, so it
    // cannot stand in for the decisions.
    state.acknowledgeReview(true);
    EXPECT_FALSE(state.reviewAcknowledged);
    state.accept(found[0]);
    // Id 7 belongs to no suggestion of this state. The decision is dropped, and the final count of
    // 2 confirms that it left no entry.
    state.setDecision(PrivateHandoffDecision::accepted, {7, Kind::qr, Rect(), QString()});
    EXPECT_FALSE(state.canCopy());
    // One accepted and one rejected are enough: copying asks for a decision on each suggestion,
    // not for acceptance.
    state.reject(found[1]);
    EXPECT_TRUE(state.canCopy());
    // A decision can be changed. The new one replaces the old under the same id, so nothing is
    // accepted any more and there are still two entries.
    state.reject(found[0]);
    EXPECT_TRUE(state.acceptedSuggestions().empty());
    EXPECT_EQ(state.decisions.size(), 2u);
}

TEST_F(ReviewTest, ListsFindingsAndCopiesOnlyTheAcceptedOnesCovered)
{
    // The boxes are fractions of the image with y counted from the bottom. On 256 pixels the first
    // covers x 128 to 192 and, from the top, y 32 to 64; the second covers x 0 to 64 and y 224 to
    // 256.
    answer([] {
        return std::vector<platform::RecognizedText>{{QStringLiteral("jane@example.com"), Rect(0.5, 0.75, 0.25, 0.125), {}},
                                                     {QStringLiteral("Tel: 12345678"), Rect(0, 0, 0.25, 0.125), {}}};
    });
    auto controller = review();
    controller->showReview();
    EXPECT_EQ(controller->window()->size(), QSize(980, 680));
    EXPECT_EQ(controller->window()->windowTitle(), QStringLiteral("Private Handoff"));
    EXPECT_EQ(controller->window()->minimumSize(), QSize(760, 540));
    EXPECT_FALSE(controller->window()->windowFlags().testFlag(Qt::WindowMinimizeButtonHint));
    ASSERT_TRUE(scanned(*controller));
    PrivateHandoffReviewView& view = *controller->reviewView();
    EXPECT_EQ(view.suggestionsTitleLabel()->text(), QStringLiteral("Review suggestions (2)"));
    EXPECT_FALSE(view.copyButton()->isEnabled());
    view.suggestionsView()->rows()[0]->acceptButton()->click();
    // Here the controller is attached, so the click travels to the state and comes back as a
    // checked button. One decision of two still keeps Copy off.
    EXPECT_TRUE(view.suggestionsView()->rows()[0]->acceptButton()->isChecked());
    EXPECT_FALSE(view.copyButton()->isEnabled());
    view.suggestionsView()->rows()[1]->rejectButton()->click();
    ASSERT_TRUE(view.copyButton()->isEnabled());
    view.copyButton()->click();
    EXPECT_EQ(closes, 1);
    EXPECT_FALSE(controller->window()->isVisible());
    // Copying has already ended the review, so a further close() must not report a second end.
    controller->close();
    EXPECT_EQ(closes, 1);
    const QImage copied = copiedImage();
    ASSERT_EQ(copied.size(), QSize(256, 256));
    // The e-mail's line (top right) is covered, the rejected phone line (bottom left) is not.
    EXPECT_EQ(copied.pixelColor(160, 40), QColor(Qt::black));
    // This point lies inside the rejected box, so white here shows that a rejected finding is left
    // as it was.
    EXPECT_EQ(copied.pixelColor(20, 240), QColor(Qt::white));
    // Nothing of the capture stays behind, and the ended review cannot start again.
    EXPECT_FALSE(controller->reviewView()->imagePreview()->image());
    // An unchanged request number shows that showReview() did not start another scan after the
    // end.
    const int request = controller->scanRequestID();
    controller->showReview();
    EXPECT_EQ(controller->scanRequestID(), request);
    EXPECT_FALSE(controller->window()->isVisible());
}

TEST_F(ReviewTest, NothingFoundCopiesTheWholeCaptureOnlyOnceTheImageIsAcknowledged)
{
    answer(nothingFound);
    auto controller = review();
    controller->showReview();
    ASSERT_TRUE(scanned(*controller));
    PrivateHandoffReviewView& view = *controller->reviewView();
    EXPECT_EQ(view.suggestionsTitleLabel()->text(), QStringLiteral("No suggestions"));
    // Copy is disabled at this point and the click has no effect, so the review must still be
    // open.
    view.copyButton()->click();
    EXPECT_EQ(closes, 0);
    view.acknowledgementButton()->click();
    ASSERT_TRUE(view.copyButton()->isEnabled());
    // Unticking takes the permission back, so the acknowledgement has to hold at the moment of
    // copying and not just at some time before.
    view.acknowledgementButton()->click();
    EXPECT_FALSE(view.copyButton()->isEnabled());
    view.acknowledgementButton()->click();
    view.copyButton()->click();
    EXPECT_EQ(closes, 1);
    const QImage copied = copiedImage();
    ASSERT_EQ(copied.size(), QSize(256, 256));
    EXPECT_EQ(copied.pixelColor(128, 128), QColor(Qt::white));
}

// A capture wider than the image limits scans, but gives no PNG: the review says so and stays.
TEST_F(ReviewTest, ACaptureBeyondTheSizeLimitsIsNotCopiedAndTheReviewStaysOpen)
{
    answer(nothingFound);
    // The height of 1 keeps the bitmap at about one megabyte (262,145 × 4 bytes) in spite of its
    // extreme width.
    auto controller = review(QSize(262'145, 1));
    controller->showReview();
    ASSERT_TRUE(scanned(*controller));
    controller->reviewView()->acknowledgementButton()->click();
    // Toasts are counted against the number before the click, so one still on screen does not
    // disturb the check.
    const int toasts = PreviewToast::visibleCount();
    controller->reviewView()->copyButton()->click();
    EXPECT_EQ(PreviewToast::visibleCount(), toasts + 1);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(controller->window()->isVisible());
    // The failed copy must leave nothing on the clipboard, and Copy stays enabled because the
    // acknowledgement still stands.
    EXPECT_TRUE(clipboard.items().empty());
    EXPECT_TRUE(controller->reviewView()->copyButton()->isEnabled());
}

// The clipboard refused the reviewed PNG: nothing was shared, so the review stays with its
// decisions and says so; a later copy that the clipboard takes closes it.
TEST_F(ReviewTest, ACopyTheClipboardRefusesKeepsTheReviewOpen)
{
    // writeItems returns nothing, so a refusal shows here only as items() staying empty after the
    // write. The object is declared before the controller that points to it and so outlives it.
    class RefusingClipboard final : public platform::Clipboard {
    public:
        void clearContents() override {}
        void writeItems(const std::vector<platform::ClipboardItem>&) override {}
        std::vector<platform::ClipboardItem> items() const override { return {}; }
    } refusing;
    answer(nothingFound);
    auto controller = review();
    controller->clipboard = &refusing;
    controller->showReview();
    ASSERT_TRUE(scanned(*controller));
    PrivateHandoffReviewView& view = *controller->reviewView();
    view.acknowledgementButton()->click();
    const int toasts = PreviewToast::visibleCount();
    view.copyButton()->click();
    EXPECT_EQ(PreviewToast::visibleCount(), toasts + 1);
    EXPECT_EQ(closes, 0);
    EXPECT_TRUE(controller->window()->isVisible());
    // The state must survive the refusal; without it the second copy would need a new scan and a
    // new acknowledgement.
    ASSERT_TRUE(controller->state());
    EXPECT_TRUE(view.copyButton()->isEnabled());
    // The clipboard is exchanged in the middle of the review, and the next click must use the new
    // one without further setup.
    controller->clipboard = &clipboard;
    view.copyButton()->click();
    EXPECT_EQ(closes, 1);
    EXPECT_EQ(copiedImage().size(), QSize(256, 256));
}

// Eight findings in a list that shows about five. The user scrolls, then clicks Accept and
// Reject where each row stands on screen, one after another: every click decides the row it
// was aimed at, and no decision moves the list or the focus to another row.
TEST_F(ReviewTest, EightSuggestionsClickedInTurnEachDecideTheirOwnRow)
{
    // Being constexpr, the count can be used in the reading's lambda although that captures
    // nothing.
    constexpr int count = 8;
    answer([] {
        std::vector<platform::RecognizedText> lines;
        // Each line sits 0.11 below the one before and is 0.06 high, which leaves 0.05 between
        // them, so the findings do not overlap. The last one starts at 0.9 - 0.77 = 0.13 and is
        // still inside the image.
        for (int i = 0; i < count; ++i)
            lines.push_back({QStringLiteral("user%1@example.com").arg(i), Rect(0.05, 0.9 - 0.11 * i, 0.6, 0.06), {}});
        return lines;
    });
    auto controller = review(QSize(512, 512));
    controller->showReview();
    ASSERT_TRUE(scanned(*controller));
    PrivateHandoffReviewView& view = *controller->reviewView();
    ASSERT_EQ(view.suggestionsView()->rows().size(), std::size_t(count));
    QScrollArea& list = *view.suggestionsScrollView();
    QScrollBar& scroller = *list.verticalScrollBar();
    // Without something to scroll, the checks on the scroll position below would pass without
    // testing anything.
    ASSERT_GT(scroller.maximum(), 0) << "the rows must not all fit";

    // Where each of the rows to click stands in the list's viewport, read before any click.
    const auto clickInTurn = [&](int first, int last) {
        struct Aim {
            int row;
            QPoint point;
            PrivateHandoffDecision decision;
        };
        // Aims are collected before the first click on purpose. Looking up each button just before
        // its click would follow a list that had moved and hide the very fault this test looks
        // for.
        std::vector<Aim> aims;
        for (int i = first; i <= last; ++i) {
            PrivateHandoffSuggestionRow* row = view.suggestionsView()->rows()[std::size_t(i)];
            // Even rows are accepted and odd rows rejected, so a click that lands on a
            // neighbouring row's button gives a different decision from the one expected.
            QPushButton* button = i % 2 == 0 ? row->acceptButton() : row->rejectButton();
            const QPoint point = button->mapTo(list.viewport(), button->rect().center());
            // A point outside the viewport could not be clicked by a user. The assertion leaves
            // just this lambda, so the test body carries on after a failure here.
            ASSERT_TRUE(list.viewport()->rect().contains(point)) << "row " << i;
            aims.push_back({i, point, i % 2 == 0 ? PrivateHandoffDecision::accepted : PrivateHandoffDecision::rejected});
        }
        const int offset = scroller.value();
        for (const Aim& aim : aims) {
            // The widget is looked up again by position, as a real click would find it, so a row
            // that has moved or been replaced does not go unnoticed.
            QWidget* target = list.viewport()->childAt(aim.point);
            ASSERT_NE(target, nullptr);
            // mouseClick expects coordinates of the target itself, so the point is mapped back
            // from the viewport.
            QTest::mouseClick(target, Qt::LeftButton, {}, target->mapFrom(list.viewport(), aim.point));
            // Pending layout or scroll work has to run first; a jump that comes through the event
            // loop would otherwise be missed by the next check.
            QCoreApplication::processEvents();
            EXPECT_EQ(scroller.value(), offset) << "after row " << aim.row;
            const auto& decisions = controller->state()->decisions;
            // Rows stand in the order of the state's suggestions, so the row number leads to the
            // id under which the decision is kept.
            const auto decided = decisions.find(controller->state()->suggestions[std::size_t(aim.row)].id);
            ASSERT_NE(decided, decisions.end()) << "row " << aim.row;
            EXPECT_EQ(decided->second, aim.decision) << "row " << aim.row;
            // Rows are decided in order from 0 across both calls, so after row 5 there must be 6
            // decisions. A larger or smaller number means that a click reached another row or
            // none.
            EXPECT_EQ(decisions.size(), std::size_t(aim.row + 1));
        }
    };
    // The first rows as the list opens, then the rest after scrolling to the end.
    int visible = 0;
    // Counts the rows that fit completely from the top. Row i ends at 70 × i + 61, so in a
    // viewport of 390 row 4 ends at 341 and fits, while row 5 would end at 411.
    while (visible < count &&
           view.suggestionsView()->rows()[std::size_t(visible)]->geometry().bottom() < list.viewport()->height())
        ++visible;
    // At least one row must be left for the second round, which is the part that runs on a
    // scrolled list.
    ASSERT_LT(visible, count);
    clickInTurn(0, visible - 1);
    scroller.setValue(scroller.maximum());
    QCoreApplication::processEvents();
    clickInTurn(visible, count - 1);
    EXPECT_TRUE(view.copyButton()->isEnabled());
    view.copyButton()->click();
    EXPECT_EQ(closes, 1);
}

TEST_F(ReviewTest, AFailedScanOffersRetryAndAScanClosedMidwayChangesNothing)
{
    // Both values are shared between the test and the thread that reads, hence atomic. They are
    // declared before the controller so that they are still there while it is destroyed.
    std::atomic<int> reads = 0;
    std::atomic<bool> release = false;
    answer([&]() -> Reading {
        // The first read sees 0 and fails at once. Later reads find a higher count and wait below
        // for the release, which keeps the second scan running for as long as the test needs.
        if (reads++ == 0) return std::unexpected(platform::TextRecognitionError{platform::TextRecognitionError::Code::operationFailed,
                                                                                QStringLiteral("no engine")});
        while (!release) std::this_thread::sleep_for(std::chrono::milliseconds(5));
        return std::vector<platform::RecognizedText>{{QStringLiteral("jane@example.com"), Rect(0, 0, 1, 0.5), {}}};
    });
    auto controller = review();
    controller->showReview();
    PrivateHandoffReviewView& view = *controller->reviewView();
    // A failed scan leaves no state to wait for, so the appearance of Retry marks its end.
    ASSERT_TRUE(waitUntil([&] { return !view.retryButton()->isHidden(); }, std::chrono::seconds(20)));
    EXPECT_EQ(view.suggestionsTitleLabel()->text(), QStringLiteral("Scan unavailable"));
    EXPECT_TRUE(view.statusLabel()->text().startsWith(QStringLiteral("Zentrope could not scan this capture: ")));
    EXPECT_FALSE(controller->state());
    const int failed = controller->scanRequestID();
    view.retryButton()->click();
    // Each scan gets a higher request number, so a growing number shows that Retry started a new
    // scan.
    EXPECT_GT(controller->scanRequestID(), failed);
    EXPECT_EQ(view.statusLabel()->text(), QStringLiteral("Scanning on this computer…"));
    // The second read must have begun before the window closes, or the test would cover a scan
    // that had not reached the recogniser.
    ASSERT_TRUE(waitUntil([&] { return reads == 2; }));
    // Closes the window itself, as its title bar would, and not through the controller; the end
    // must be reported all the same.
    controller->window()->close();
    EXPECT_EQ(closes, 1);
    // Lets the waiting read finish with a finding after the review has ended. Without this it
    // would loop on and keep using the test's local variables.
    release = true;
    // The event loop runs during the pause, so a late result has the chance to be delivered and to
    // do harm before the checks that it changed nothing.
    spinEventLoop(std::chrono::milliseconds(300));
    EXPECT_FALSE(controller->state());
    EXPECT_TRUE(view.suggestionsView()->rows().empty());
    controller->close();
    EXPECT_EQ(closes, 1);
}

TEST_F(ReviewTest, ClosingBeforeTheWindowShowsEndsTheReviewOnce)
{
    // No reading is set up, because this review ends before it could scan. Both closes come before
    // showReview(), which must then neither show the window nor bring the review back.
    auto controller = review();
    controller->close();
    controller->close();
    EXPECT_EQ(closes, 1);
    controller->showReview();
    EXPECT_FALSE(controller->window()->isVisible());
    // The style passed at construction can still be read after the review has ended.
    EXPECT_EQ(controller->redactionStyle(), RedactionStyle::opaque);
}

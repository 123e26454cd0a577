/*
 * Tests the controller with a real canvas and session but a fake indexer, which stores each
 * request instead of reading. A test ends a reading when it likes by calling the stored
 * completion, with an index for success or nullopt for failure. The fixture also collects
 * languages, notices and the number of onAnnotationsAdded calls. The last test drives a bar alone,
 * without the fixture's controller.
 */
#include "EditorFindController.h"

#include "ActiveCapture.h"
#include "ChromeButton.h"
#include "EditSession.h"
#include "EditorCanvasView.h"

#include <QLabel>
#include <QLineEdit>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

std::unique_ptr<EditSession> makeSession(int width = 400, int height = 200) {
    QImage image(width, height, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return std::make_unique<EditSession>(ActiveCapture(makeImageRef(image)), std::vector<Rect>{}, std::vector<Rect>{},
                                         RedactionStyle::opaque);
}

// The query "cat" finds three matches here, two in the first line and one in "a Cat", as case is
// ignored; "dog" is there to stay unmatched. The rectangles count y from the bottom, so 150 is
// near the top of a 200 high image.
EditorTextIndex threeMatches(Size size) {
    return EditorTextIndex({EditorTextLine("cat and cat", Rect(20, 150, 110, 20)),
                            EditorTextLine("a Cat", Rect(20, 100, 50, 20)), EditorTextLine("dog", Rect(20, 50, 30, 20))},
                           size);
}

class EditorFindControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = makeSession();
        canvas.resize(400, 200);
        canvas.setSession(session.get());
        controller = std::make_unique<EditorFindController>(&canvas);
        // Installed before the controller gets its session, so no test can start a real reading.
        controller->indexer = [this](ImageRef image, const QString& language, EditorFindController::Completion done) {
            requests.push_back({std::move(image), std::move(done)});
            languages << language;
        };
        controller->language = [] { return QStringLiteral("en-US"); };
        controller->showNotice = [this](const QString& text) { notices << text; };
        controller->onAnnotationsAdded = [this] { ++added; };
        controller->setSession(session.get());
    }

    // Sends real key events, because the bar reports only user edits and setText would go
    // unnoticed. Selecting first makes the text replace the old query.
    void type(const QString& text) {
        QLineEdit* field = controller->findBar()->searchField();
        field->selectAll();
        QTest::keyClicks(field, text);
    }

    struct Request {
        ImageRef image;
        EditorFindController::Completion done;
    };
    // Members are destroyed in reverse order: the controller goes before the canvas it points to,
    // and the canvas before its session.
    std::unique_ptr<EditSession> session;
    EditorCanvasView canvas;
    std::unique_ptr<EditorFindController> controller;
    std::vector<Request> requests;
    QStringList languages;
    QStringList notices;
    int added = 0;
};

TEST_F(EditorFindControllerTest, MatchesShowUpWhenTheReadingFinishesWithoutAnotherKeystroke) {
    controller->show();
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(requests[0].image, session->image());
    // Typed while the reading is pending, so the query has to wait in the field until the
    // completion picks it up.
    type("cat");
    EXPECT_EQ(controller->findBar()->statusLabel()->text(), QStringLiteral("Reading text…"));
    EXPECT_TRUE(controller->matches().empty());
    requests[0].done(threeMatches(session->size()));
    EXPECT_EQ(controller->matches().size(), 3u);
    EXPECT_EQ(canvas.findMatches().size(), 3u);
    EXPECT_EQ(controller->findBar()->statusLabel()->text(), QStringLiteral("Matches: 3"));
    EXPECT_TRUE(controller->findBar()->actionButtons()[0].second->isEnabled());

    // Showing again reads nothing more; a blank query is idle, not "No matches".
    controller->hide();
    controller->show();
    EXPECT_EQ(requests.size(), 1u);
    type("   ");
    EXPECT_EQ(controller->findBar()->status(), EditorFindBar::Status::idle());
    type("zebra");
    EXPECT_EQ(controller->findBar()->statusLabel()->text(), QStringLiteral("No matches"));
}

// The first session's reading completes after the switch to another. Its generation is out of date
// by then, so no index may appear.
TEST_F(EditorFindControllerTest, StaleReadingsAreDropped) {
    controller->show();
    ASSERT_EQ(requests.size(), 1u);
    auto other = makeSession();
    controller->setSession(other.get());
    canvas.setSession(other.get());
    requests[0].done(threeMatches(session->size()));
    EXPECT_FALSE(controller->index());
    EXPECT_FALSE(controller->isVisible());
}

TEST_F(EditorFindControllerTest, RedactOnThreeMatchesIsOneStepHidesTheBarAndTellsTheCount) {
    controller->show();
    requests[0].done(threeMatches(session->size()));
    type("cat");
    controller->apply(EditorFindAction::redact);
    EXPECT_EQ(session->annotations().size(), 3u);
    for (const auto& annotation : session->annotations()) EXPECT_TRUE(annotation.is<EditorAnnotation::Redact>());
    // A single undo removes all three annotations and leaves nothing more to undo, which shows
    // that they were added as one step.
    EXPECT_TRUE(session->undo());
    EXPECT_TRUE(session->annotations().empty());
    EXPECT_FALSE(session->canUndo());
    EXPECT_FALSE(controller->isVisible());
    EXPECT_EQ(added, 1);
    EXPECT_EQ(notices, QStringList{"Matches redacted: 3"});
}

// Each miss notice is provoked by a click at (300, 100), right of every line, the widest of which
// ends at x 130. The first click starts the reading itself, as the bar was never opened.
TEST_F(EditorFindControllerTest, MissNoticesFollowTheReadingState) {
    canvas.setTool(EditorTool::highlight);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(300, 100));
    ASSERT_EQ(requests.size(), 1u);
    EXPECT_EQ(notices.back(), "Reading text. Try again in a moment.");
    requests[0].done(threeMatches(session->size()));
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(notices.back(), "No text there. Drag to highlight an area.");
    // A click on a word snaps to it.
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(30, 200 - 110));
    ASSERT_EQ(session->annotations().size(), 1u);
    EXPECT_TRUE(session->annotations()[0].is<EditorAnnotation::Highlight>());

    auto failing = makeSession();
    canvas.setSession(failing.get());
    controller->setSession(failing.get());
    canvas.setTool(EditorTool::erase);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(300, 100));
    // The first click queued this reading. Once it has failed, the second click gets the
    // unreadable notice rather than a new reading.
    requests.back().done(std::nullopt);
    QTest::mouseClick(&canvas, Qt::LeftButton, {}, QPoint(300, 100));
    EXPECT_EQ(notices.back(), "Zentrope could not read text in this capture. Drag to erase an area.");
}

TEST_F(EditorFindControllerTest, BarReturnAppliesHighlightOnlyWithMatchesAndEscCloses) {
    EditorFindBar bar;
    std::vector<EditorFindAction> applied;
    int closed = 0;
    bar.onApply = [&](EditorFindAction action) { applied.push_back(action); };
    bar.onClose = [&] { ++closed; };
    // The four statuses that offer nothing to apply: Return must do nothing and the redact button,
    // index 2, must stay disabled.
    for (auto status : {EditorFindBar::Status::idle(), EditorFindBar::Status::reading(),
                        EditorFindBar::Status::unavailable(), EditorFindBar::Status::matches(0)}) {
        bar.setStatus(status);
        QTest::keyClick(bar.searchField(), Qt::Key_Return);
        EXPECT_FALSE(bar.actionButtons()[2].second->isEnabled());
    }
    EXPECT_TRUE(applied.empty());
    bar.setStatus(EditorFindBar::Status::matches(3));
    QTest::keyClick(bar.searchField(), Qt::Key_Return);
    EXPECT_EQ(applied, std::vector<EditorFindAction>{EditorFindAction::highlight});
    QTest::keyClick(bar.searchField(), Qt::Key_Escape);
    EXPECT_EQ(closed, 1);
    int queries = 0;
    bar.onQueryChanged = [&](const QString&) { ++queries; };
    // Clearing is a programmatic change, so the query callback must stay silent while the status
    // returns to idle.
    bar.clear();
    EXPECT_EQ(queries, 0);
    EXPECT_TRUE(bar.statusLabel()->text().isEmpty());
}

} // namespace
} // namespace zentrope

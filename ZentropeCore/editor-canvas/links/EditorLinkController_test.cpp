/*
 * Drives the link controller with a fake reader that stores every request, so each test decides
 * when a result arrives and in which order. The first two tests check which results reach the
 * canvas after crops, cancels and session changes. The last two use the same delivery path to put
 * links on a real canvas view, then check hiding, hovering, opening and painting.
 */
#include "EditorLinkController.h"

#include "ActiveCapture.h"
#include "EditSession.h"
#include "EditorCanvasView.h"
#include "EditorLinkBubble.h"
#include "FoundLinkActions.h"

#include <QPushButton>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

std::unique_ptr<EditSession> makeSession() {
    QImage image(400, 300, QImage::Format_RGBA8888_Premultiplied);
    image.fill(Qt::white);
    return std::make_unique<EditSession>(ActiveCapture(makeImageRef(image)), std::vector<Rect>{}, std::vector<Rect>{},
                                         RedactionStyle::opaque);
}

// Each code rectangle goes in twice: in the list given as the last member, and in rects behind the
// text box.
FoundLink web(QString url, Rect box, std::vector<Rect> codes = {}) {
    FoundLink link{FoundLink::Kind::web, QUrl(url), {box}, codes};
    for (const Rect& code : codes) link.rects.push_back(code);
    return link;
}

class EditorLinkControllerTest : public ::testing::Test {
protected:
    void SetUp() override {
        session = makeSession();
        canvas.resize(400, 300);
        canvas.setSession(session.get());
        canvas.show();
        controller = std::make_unique<EditorLinkController>(&canvas);
        // Nothing is answered here. A test calls done itself, and the stored cancellation flag
        // lets it see whether the controller gave up on that read.
        controller->reader = [this](ImageRef image, const QString&, const platform::CancellationFlag& cancellation,
                                    EditorLinkController::Completion done) {
            requests.push_back({std::move(image), std::move(done), cancellation});
        };
    }
    struct Request {
        ImageRef image;
        EditorLinkController::Completion done;
        platform::CancellationFlag cancellation;
    };
    // Declared before the canvas and the controller, so it is destroyed after them; both are given
    // its raw pointer.
    std::unique_ptr<EditSession> session;
    EditorCanvasView canvas;
    std::unique_ptr<EditorLinkController> controller;
    std::vector<Request> requests;
};

TEST_F(EditorLinkControllerTest, ReadsEachImageOnceAndDropsStaleResults) {
    controller->setSession(session.get());
    ASSERT_EQ(requests.size(), 1u);
    // The rectangle lies well inside the 400 by 300 canvas, so the session keeps the same image
    // and the read in progress still counts.
    session->add(EditorAnnotation::Rectangle{Rect(10, 10, 20, 20), EditorColor::accent(), 5});
    controller->sessionDidChange();
    EXPECT_EQ(requests.size(), 1u);
    requests[0].done({web("https://example.com", Rect(20, 200, 100, 14))});
    EXPECT_EQ(canvas.foundLinks().size(), 1u);

    // Two crops in a row: only the last image's links arrive.
    ASSERT_TRUE(session->crop(Rect(0, 0, 300, 200)));
    controller->sessionDidChange();
    EXPECT_TRUE(canvas.foundLinks().empty());
    ASSERT_TRUE(session->crop(Rect(0, 0, 250, 150)));
    controller->sessionDidChange();
    ASSERT_EQ(requests.size(), 3u);
    EXPECT_TRUE(requests[1].cancellation.isCancelled()) << "the image no longer shown is not read";
    EXPECT_FALSE(requests[2].cancellation.isCancelled());
    // The first read started at generation 2, the crops' reads at 3 and 4. This answer carries 3
    // while the controller stands at 4, so it is dropped.
    requests[1].done({web("https://old.example", Rect(1, 1, 5, 5))});
    EXPECT_TRUE(canvas.foundLinks().empty());
    requests[2].done({web("https://new.example", Rect(1, 1, 5, 5))});
    ASSERT_EQ(canvas.foundLinks().size(), 1u);
    EXPECT_EQ(canvas.foundLinks()[0].url, QUrl("https://new.example"));

    // Closing the editor (no session) stops what is still reading.
    ASSERT_TRUE(session->crop(Rect(0, 0, 100, 100)));
    controller->sessionDidChange();
    controller->setSession(nullptr);
    EXPECT_TRUE(requests.back().cancellation.isCancelled());
}

TEST_F(EditorLinkControllerTest, ClosingTheEditorStopsTheReadAndShowingItAgainReadsAgain) {
    controller->setSession(session.get());
    ASSERT_EQ(requests.size(), 1u);
    controller->cancel();
    EXPECT_TRUE(requests[0].cancellation.isCancelled());
    // Delivers a result although the flag is set, as a reader that notices the cancellation too
    // late would. The generation check has to stop it.
    requests[0].done({web("https://late.example", Rect(1, 1, 5, 5))});
    EXPECT_TRUE(canvas.foundLinks().empty()) << "a cancelled read's links never arrive";

    controller->sessionDidChange(); // shown again, unchanged
    ASSERT_EQ(requests.size(), 2u);
    EXPECT_EQ(requests[1].image, session->image());
    requests[1].done({web("https://example.com", Rect(20, 200, 100, 14))});
    EXPECT_EQ(canvas.foundLinks().size(), 1u);

    // Closed and shown again once its links are known: nothing is read again, the links stay.
    controller->cancel();
    // A cancel forgets the image being read but not the one whose links are known, so the
    // unchanged image matches and no third request is made.
    controller->sessionDidChange();
    EXPECT_EQ(requests.size(), 2u);
    EXPECT_EQ(canvas.foundLinks().size(), 1u);
}

TEST_F(EditorLinkControllerTest, LinksUnderRedactionsAreHiddenAndTheBubbleFollowsThePointer) {
    controller->setSession(session.get());
    const FoundLink covered = web("https://covered.example", Rect(20, 100, 100, 14));
    const FoundLink shown = web("https://shown.example", Rect(20, 200, 100, 14));
    const FoundLink ftp{FoundLink::Kind::web, QUrl("ftp://files.example"), {Rect(200, 20, 100, 14)}, {}};
    // Covers y from 95 to 125 and x from 0 to 200, which takes in the whole box of the first link
    // (y 100 to 114) and leaves the other two free.
    session->add(EditorAnnotation::Redact{Rect(0, 95, 200, 30)});
    requests[0].done({covered, shown, ftp});
    const auto visible = canvas.visibleLinkRects();
    ASSERT_EQ(visible.size(), 2u);
    EXPECT_EQ(visible[0].link, shown);

    // Inside the uncovered link's box, which spans x 20 to 120 and y 200 to 214.
    canvas.updateLinkHover({50, 205});
    ASSERT_TRUE(canvas.hoveredLink());
    ASSERT_TRUE(canvas.linkBubble());
    EXPECT_TRUE(canvas.linkBubble()->isVisible());
    EXPECT_EQ(canvas.linkBubble()->address(), "https://shown.example");
    // Below the link: its top edge (Qt) is 8 points under the link's bottom.
    EXPECT_EQ(canvas.linkBubble()->geometry().top(), 300 - 200 + 8);
    EXPECT_EQ(canvas.linkBubble()->geometry().left(), 20);
    canvas.updateLinkHover({50, 105});
    EXPECT_FALSE(canvas.hoveredLink());
    EXPECT_FALSE(canvas.linkBubble()->isVisible());

    // ftp is never opened.
    std::vector<QUrl> opened;
    const auto previous = FoundLinkActions::opener();
    // The opener is shared state, so it is swapped for a recorder and put back afterwards.
    FoundLinkActions::opener() = [&](const QUrl& url) { opened.push_back(url); };
    canvas.updateLinkHover({250, 25});
    ASSERT_TRUE(canvas.hoveredLink());
    canvas.linkBubble()->openButton()->click();
    EXPECT_TRUE(opened.empty());
    FoundLinkActions::opener() = previous;

    canvas.setTool(EditorTool::rectangle);
    EXPECT_TRUE(canvas.visibleLinkRects().empty());
    EXPECT_FALSE(canvas.linkBubble()->isVisible());
}

TEST_F(EditorLinkControllerTest, PaintsUnderlinesAndCodeFrames) {
    controller->setSession(session.get());
    // The second link's text box lies far outside the 400 by 300 canvas, so only the frame of its
    // code can show up in the picture.
    requests[0].done({web("https://example.com", Rect(20, 200, 100, 20)),
                      web("https://code.example", Rect(1000, 1000, 1, 1), {Rect(250, 50, 60, 60)})});
    const QImage image = canvas.grab().toImage();
    const QColor backdrop = image.pixelColor(200, 20);
    // The underline runs 0.2 of the box height above its bottom: y = 204 pixels up.
    int marked = 0;
    // Compares the underline's row with a row 6 pixels higher in the same box, column by column.
    // Asking for more than 30 of 100 columns leaves room for gaps in the line.
    for (int x = 20; x < 120; ++x) marked += image.pixelColor(x, 300 - 204) != image.pixelColor(x, 300 - 210);
    EXPECT_GT(marked, 30);
    // The frame of the code lies 3 points outside it.
    EXPECT_NE(image.pixelColor(280, 300 - 113), image.pixelColor(280, 300 - 100));
    EXPECT_NE(backdrop, QColor());
}

} // namespace
} // namespace zentrope

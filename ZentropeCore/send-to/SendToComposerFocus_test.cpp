/*
 * Checks how the composer is picked and focused, first with plain candidate values and then
 * against fake services. The fixture builds a small accessibility tree for process 42: a window
 * whose panel holds a text field near the top and a text area near the bottom. Tests set state on
 * the fakes, call performFocus or ensureFocused, and read back the focus requests, presses and
 * input events the fakes recorded. Those records and states last through a test, so a later call
 * starts from what the earlier one left and the steps must stay in order.
 */
#include "SendToComposerFocus.h"

#include "FakeAccessibility.h"
#include "FakeInput.h"
#include "FakeWorkspace.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

using Candidate = SendToComposerFocus::Candidate;
using platform::AccessibleElement;
using platform::FakeAccessibleElement;

// Starts out editable and focusable, so a case can spoil one property and show that this alone
// changes the result.
Candidate area(QRect frame, QString role = AccessibleElement::textAreaRole) {
    Candidate c;
    c.role = role;
    c.frame = frame;
    c.isEditable = true;
    c.isFocusable = true;
    return c;
}

// The result is an index into the given list, or none when no candidate qualifies.
TEST(SendToComposerFocus, ChoosesTheLowestWidestEditableArea) {
    const QRect window(0, 0, 800, 600);
    Candidate history = area({10, 500, 700, 50});
    // The frame is large and low enough to win; the identifier alone rules this one out.
    history.identifier = "CKBalloonTextView";
    // Each of the next two falls short in one dimension: 79 is too narrow although 50 high, and 15
    // is too low although 300 wide.
    Candidate narrow = area({10, 500, 79, 50});
    Candidate flat = area({10, 500, 300, 15});
    Candidate placeholderOnly = area({10, 520, 300, 30});
    // An area that does not report itself editable still counts when it has a placeholder. The
    // copy below shows that a placeholder of spaces is no evidence.
    placeholderOnly.isEditable = false;
    placeholderOnly.placeholder = "Message";
    Candidate blank = placeholderOnly;
    blank.placeholder = " ";
    EXPECT_EQ(SendToComposerFocus::bestCandidate({history, narrow, flat, blank}, window), std::nullopt);
    // Bottom edges decide here: 520 + 30 = 550 beats 100 + 100 = 200, although the upper area is
    // twice as wide.
    EXPECT_EQ(SendToComposerFocus::bestCandidate({area({10, 100, 600, 100}), placeholderOnly}, window), 1u);
    // Bottom edges half a point apart: the wider one; equal widths keep the first.
    EXPECT_EQ(SendToComposerFocus::bestCandidate({area({10, 400, 300, 100}), area({10, 400, 500, 100})}, window), 1u);
    EXPECT_EQ(SendToComposerFocus::bestCandidate({area({10, 400, 300, 100}), area({20, 400, 300, 100})}, window), 0u);
    // The lower half wins over a lower bottom edge in the upper half... and a field only when allowed.
    EXPECT_EQ(SendToComposerFocus::bestCandidate({area({10, 310, 300, 100}), area({10, 50, 300, 250})}, window), 0u);
    const Candidate field = area({10, 550, 300, 30}, AccessibleElement::textFieldRole);
    EXPECT_EQ(SendToComposerFocus::bestCandidate({field}, window), std::nullopt);
    EXPECT_EQ(SendToComposerFocus::bestCandidate({field}, window, true), 0u);
    // The left edge at 900 lies beyond the window's right edge at 800, so a frame of good size is
    // still refused.
    EXPECT_EQ(SendToComposerFocus::bestCandidate({area({900, 550, 300, 30})}, window), std::nullopt);
}

TEST(SendToComposerFocus, EligibilityTitlesAndExistingFocus) {
    // Identifiers are compared without regard to case but as a whole: the helper below shares the
    // prefix and is refused.
    EXPECT_TRUE(SendToComposerFocus::supportsComposerAutoFocus("COM.OPENAI.CHAT"));
    EXPECT_TRUE(SendToComposerFocus::supportsComposerAutoFocus("org.telegram.desktop"));
    EXPECT_FALSE(SendToComposerFocus::supportsComposerAutoFocus("com.openai.chat.helper"));
    EXPECT_FALSE(SendToComposerFocus::supportsComposerAutoFocus(""));
    // The window's title comes first, the wanted one second. A blank wanted title accepts even a
    // window without a title, while a blank window title does not satisfy a real one.
    EXPECT_TRUE(SendToComposerFocus::titleMatches(std::nullopt, " "));
    EXPECT_FALSE(SendToComposerFocus::titleMatches(" ", "Fix"));
    // Case and accents are ignored, and text around the thread title is tolerated. The wanted
    // title ends in "mobile" where the window shows "x", so a long shared beginning is enough.
    EXPECT_TRUE(SendToComposerFocus::titleMatches(QString::fromUtf8("shop \u2014 R\u00c9SUM\u00c9 THE LOGIN FLOW FOR x — T3"),
                                                  "resume the login flow for mobile"));
    Candidate field = area({0, 0, 200, 20}, AccessibleElement::textFieldRole);
    // The second argument demands a text area, which turns the same focused field from acceptable
    // to not.
    EXPECT_TRUE(SendToComposerFocus::isAlreadyEditableFocus(field, false));
    EXPECT_FALSE(SendToComposerFocus::isAlreadyEditableFocus(field, true));
    // One dimension changes, from 200 to 39 wide, and the field no longer counts as a place to
    // type.
    field.frame = {0, 0, 39, 20};
    EXPECT_FALSE(SendToComposerFocus::isAlreadyEditableFocus(field, false));
}

// Holds the fakes as shared pointers, so a test can change them between calls and inspect them
// afterwards.
class ComposerFixture : public ::testing::Test {
protected:
    void SetUp() override {
        application->pid = 42;
        application->roleName = AccessibleElement::applicationRole;
        window->roleName = "frame";
        window->bounds = QRect(0, 0, 800, 600);
        // The window is reachable both as the application's window and as its child, so either way
        // of looking for it finds the same element.
        application->window = window;
        application->addChild(window);
        auto panel = window->addChild(std::make_shared<FakeAccessibleElement>("panel", "panel"));
        top = panel->addChild(std::make_shared<FakeAccessibleElement>("top", AccessibleElement::textFieldRole, QRect(10, 10, 700, 30)));
        top->stateSet = AccessibleElement::States{false, true, true, false, true};
        composer = panel->addChild(
            std::make_shared<FakeAccessibleElement>("composer", AccessibleElement::textAreaRole, QRect(10, 400, 700, 150)));
        // Differs from the top field's states only in the fourth flag.
        composer->stateSet = AccessibleElement::States{false, true, true, true, true};
        accessibility->applications = {application};
        // Must equal the application's pid: the click fallback is withheld when another process is
        // in front.
        workspace->frontmost = 42;
    }
    SendToComposerFocus::Services services() { return {accessibility, workspace, input}; }

    std::shared_ptr<platform::FakeAccessibility> accessibility = std::make_shared<platform::FakeAccessibility>();
    std::shared_ptr<platform::FakeWorkspace> workspace = std::make_shared<platform::FakeWorkspace>();
    std::shared_ptr<platform::FakeInput> input = std::make_shared<platform::FakeInput>();
    std::shared_ptr<FakeAccessibleElement> application = std::make_shared<FakeAccessibleElement>("app");
    std::shared_ptr<FakeAccessibleElement> window = std::make_shared<FakeAccessibleElement>("window");
    std::shared_ptr<FakeAccessibleElement> top;
    std::shared_ptr<FakeAccessibleElement> composer;
};

TEST_F(ComposerFixture, FocusesTheComposerThroughFocusThenPressThenAClick) {
    SendToComposerFocus::performFocus(42, true, std::nullopt, services());
    EXPECT_EQ(composer->focusRequests, 1);
    EXPECT_TRUE(input->events.empty());

    composer->stateSet->focused = false;
    // With focus refused, one call goes on to the press action and then to a click, since the
    // press leaves the composer unfocused. Both traces are checked below.
    composer->acceptsFocus = false;
    composer->actions = {"press"};
    SendToComposerFocus::performFocus(42, true, std::nullopt, services());
    EXPECT_EQ(composer->performed, std::vector<QString>{"press"});
    ASSERT_EQ(input->events.size(), 1u);
    // The middle of the composer's frame: 10 + 700 / 2 = 360 and 400 + 150 / 2 = 475.
    // QRect::center() would give 359 and 474, because its right and bottom edges are inclusive.
    EXPECT_EQ(input->events[0].location, QPoint(360, 475));

    input->events.clear();
    // A click goes to whatever is on screen at that point, so none may be sent while process 7 is
    // in front.
    workspace->frontmost = 7;
    SendToComposerFocus::performFocus(42, true, std::nullopt, services());
    EXPECT_TRUE(input->events.empty());
}

TEST_F(ComposerFixture, AnEditableFocusedFieldIsKeptUnlessATextAreaIsRequired) {
    // Focus is recorded in two places, the element's own state and the application's focus, and
    // both have to agree.
    top->stateSet->focused = true;
    application->focus = top;
    SendToComposerFocus::performFocus(42, false, std::nullopt, services());
    EXPECT_EQ(composer->focusRequests, 0);
    SendToComposerFocus::performFocus(42, true, std::nullopt, services());
    EXPECT_EQ(composer->focusRequests, 1);
}

// Every case focuses the top field. A search field must give way to the composer, and any other
// editable field must keep the focus.
TEST_F(ComposerFixture, AFocusedSearchBoxIsNotTheComposer) {
    // A web page's searchbox role, and a toolkit's field known only by its hint.
    struct Case {
        const char* name;
        std::optional<QString> subrole;
        std::optional<QString> placeholder;
        bool isSearch;
    };
    const Case cases[] = {
        {"searchbox role", AccessibleElement::searchFieldSubrole, std::nullopt, true},
        {"hint Search", std::nullopt, "Search", true},
        {"hint Find in chat", std::nullopt, "  Find in chat\u2026", true},
        {"German hint", std::nullopt, "Suchen (Strg+K)", true},
        {"composer hint", std::nullopt, "Message #general", false},
        {"a word that only begins like one", std::nullopt, "Searchlight notes", false},
    };
    for (const Case& c : cases) {
        top->subroleName = c.subrole;
        top->placeholderText = c.placeholder;
        top->stateSet->focused = true;
        application->focus = top;
        // The cases share one fixture, and an earlier one may have moved the focus to the
        // composer; without this reset its count would leak into the next.
        composer->focusRequests = 0;
        composer->stateSet->focused = false;
        // A hint alone has to surface as the search subrole. The hint's first word decides as a
        // whole word, so "Suchen (Strg+K)" matches and "Searchlight notes" does not.
        EXPECT_EQ(SendToComposerFocus::readCandidate(*top).subrole == AccessibleElement::searchFieldSubrole, c.isSearch)
            << c.name;
        SendToComposerFocus::performFocus(42, false, std::nullopt, services());
        EXPECT_EQ(composer->focusRequests, c.isSearch ? 1 : 0) << c.name;
    }
}

TEST_F(ComposerFixture, IneligibleTargetsOnlyComplete) {
    accessibility->trusted = false;
    bool completed = false;
    SendToComposerFocus::ensureFocused(42, std::nullopt, true, std::nullopt, [&] { completed = true; }, services());
    // The completion must not run inside the call, even when there is nothing to do; it arrives
    // later, which the wait below allows for.
    EXPECT_FALSE(completed);
    ::zentrope::testing::waitUntil([&] { return completed; });
    EXPECT_TRUE(completed);
    EXPECT_EQ(composer->focusRequests, 0);
}

} // namespace
} // namespace zentrope

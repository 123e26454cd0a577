/*
 * Tests the picker in two layers. The SearchPickerFilter tests call static functions for
 * filtering, key mapping and placement with plain values. The SearchPickerTest ones open real
 * pickers with the button monitor and window layer replaced by fakes, send Qt key events or drag
 * calls, and read back what the callbacks recorded in `results` and `categories`. The fakes must
 * be installed before a picker opens, and a picker left open is cancelled before they are removed.
 */
#include "SearchPicker.h"

#include "FakeGlobalButtonMonitor.h"
#include "FakeWindows.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLineEdit>
#include <QPointer>
#include <QListWidget>
#include <QTest>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Without a search text the title doubles as one, so a test has to pass it only when a row should
// match on something the title lacks.
SearchPickerItem row(QString title, QString search = {}, std::optional<int> category = {}, bool pinned = false) {
    SearchPickerItem item;
    item.title = title;
    item.searchText = search.isEmpty() ? title : search;
    item.category = category;
    item.pinned = pinned;
    return item;
}

// Category 0 is Agents and 1 is Apps; `All` is the chip's text when no category is set.
const SearchPickerLabels labels{"Search apps and agents", "Send to", "All", {"Agents", "Apps"},
                                {{"\u21A9", "Send"}, {"\u21E5", "Filter"}, {"esc", "Close"}}};

class SearchPickerTest : public ::testing::Test {
protected:
    void SetUp() override {
        platform::GlobalButtonMonitor::setFactory([this] {
            auto monitor = std::make_unique<platform::FakeGlobalButtonMonitor>();
            // The caller of the factory owns the monitor; this is a borrowed pointer to the one
            // made last, valid only as long as that monitor lives.
            buttons = monitor.get();
            return monitor;
        });
        windows = std::make_shared<platform::FakeWindows>();
        platform::Windows::setCurrent(windows);
    }
    void TearDown() override {
        // Cancelling runs the completion callback, which writes into this fixture, so it has to
        // happen while the fixture and its fakes still exist.
        if (auto picker = SearchPicker::active()) picker->handle(SearchPicker::Key::cancel);
        platform::GlobalButtonMonitor::setFactory(nullptr);
        platform::Windows::setCurrent(nullptr);
    }
    std::shared_ptr<SearchPicker> open(std::vector<SearchPickerItem> items, SearchPickerLabels texts = labels,
                                       std::optional<int> category = {}) {
        SearchPicker::Callbacks callbacks;
        callbacks.onCategoryChange = [this](std::optional<int> c) { categories.push_back(c); };
        // The index counts in the items passed to open(), and none stands for closing without a
        // choice.
        callbacks.completion = [this](std::optional<int> index) { results.push_back(index); };
        return SearchPicker::choose(std::move(items), std::move(texts), category, std::nullopt, std::nullopt, std::move(callbacks));
    }
    platform::FakeGlobalButtonMonitor* buttons = nullptr;
    std::shared_ptr<platform::FakeWindows> windows;
    std::vector<std::optional<int>> results;
    std::vector<std::optional<int>> categories;
};

TEST(SearchPickerFilter, MatchesEveryWordAndRanksByTitlePosition) {
    const std::vector<SearchPickerItem> items{row("Gammaalpha"), row("Beta Alpha"), row("Alpha"),
                                              row("Other", "other alpha"), row(QString::fromUtf8("Caf\u00e9 Shop"))};
    // `alpha` starts the title of row 2. In rows 1 and 0 it begins at the same offset, 5, yet row
    // 1 comes first because the match there starts a word. Row 3 matches only in its search text
    // and goes last.
    EXPECT_EQ(SearchPicker::filter(items, "alpha", {}), (std::vector<int>{2, 1, 0, 3}));
    // A plain `e` finds the accented letter. The next query shows that case, word order and extra
    // spaces do not matter and that part of a word is enough.
    EXPECT_EQ(SearchPicker::filter(items, "cafe", {}), (std::vector<int>{4}));
    EXPECT_EQ(SearchPicker::filter(items, "SHOP  caf", {}), (std::vector<int>{4}));
    // A query of blanks alone filters nothing and keeps the given order.
    EXPECT_EQ(SearchPicker::filter(items, "   ", {}), (std::vector<int>{0, 1, 2, 3, 4}));
    const std::vector<SearchPickerItem> grouped{row("a", {}, 0), row("b", {}, 1), row("c")};
    // Choosing a category drops the rows of other categories as well as row 2, which has none;
    // without a category all three remain.
    EXPECT_EQ(SearchPicker::filter(grouped, "", 1), (std::vector<int>{1}));
    EXPECT_EQ(SearchPicker::filter(grouped, "", {}), (std::vector<int>{0, 1, 2}));
}

TEST(SearchPickerFilter, KeysAndSearchStarts) {
    using K = SearchPicker::Key;
    EXPECT_EQ(SearchPicker::key(36, 0), K::choose);
    EXPECT_EQ(SearchPicker::key(76, 0), K::choose);
    EXPECT_EQ(SearchPicker::key(53, 0), K::cancel);
    EXPECT_EQ(SearchPicker::key(48, 0x20000), K::previousCategory);
    // The second argument can void a mapping: with 0x100000 set, 36 no longer chooses, and below
    // the same value keeps `a` from starting a search, while 0x20000 does not.
    EXPECT_EQ(SearchPicker::key(36, 0x100000), std::nullopt);
    EXPECT_TRUE(SearchPicker::startsSearch("a", 0x20000));
    EXPECT_FALSE(SearchPicker::startsSearch("a", 0x100000));
    // A tab character and empty text do not count as typing, so they must not start a search.
    EXPECT_FALSE(SearchPicker::startsSearch("\t", 0));
    EXPECT_FALSE(SearchPicker::startsSearch("", 0));
}

TEST(SearchPickerFilter, PlacementNearThePointerOrTheAnchor) {
    const Rect visible(0, 0, 1440, 900);
    const Size panel{640, 400};
    // Near the pointer, the panel's top is level with it and its left edge is 16 to the left: 500
    // - 16 = 484 and 600 - 400 = 200. For the pointer at (5, 100) both results would be negative
    // and are held at 0.
    EXPECT_EQ(SearchPicker::origin(panel, std::nullopt, {500, 600}, visible), (Point{484, 200}));
    EXPECT_EQ(SearchPicker::origin(panel, std::nullopt, {5, 100}, visible), (Point{0, 0}));
    // The panel fits inside this anchor, so it is placed within it, centred across: 100 + 500 -
    // 320 = 280.
    EXPECT_EQ(SearchPicker::origin(panel, Rect(100, 100, 1000, 700), {0, 0}, visible), (Point{280, 274}));
    // A small anchor gets the panel above it with a gap of 12: its top is at 200, so y is 212. In
    // the next case 812 + 400 would pass the top of the screen at 900, so the panel goes below
    // instead, at 700 - 12 - 400 = 288.
    EXPECT_EQ(SearchPicker::origin(panel, Rect(300, 100, 200, 100), {0, 0}, visible), (Point{80, 212}));
    EXPECT_EQ(SearchPicker::origin(panel, Rect(300, 700, 200, 100), {0, 0}, visible), (Point{80, 288}));
}

TEST_F(SearchPickerTest, ViewSizesFollowRowsCategoriesAndHints) {
    // The heights fit 40 for each row plus 12. An empty list keeps the height of one row, 52, and
    // 20 rows are capped at the height of eight, 8 * 40 + 12 = 332.
    EXPECT_EQ(SearchPicker::listHeight(0), 52);
    EXPECT_EQ(SearchPicker::listHeight(3), 132);
    EXPECT_EQ(SearchPicker::listHeight(20), 332);
    auto picker = open({row("a")}, SearchPickerLabels{"p", "l"});
    // Labels without hints or categories give no footer and no chip. With both, further down, the
    // part around the list grows from 57 to 92 and the field narrows from 608 to 486 to make room
    // for the chip.
    EXPECT_EQ(picker->panel()->height(), 52 + 57);
    EXPECT_EQ(picker->field()->width(), 608);
    EXPECT_TRUE(picker->chipText().isEmpty());
    std::vector<SearchPickerItem> many;
    for (int i = 0; i < 8; ++i) many.push_back(row(i < 2 ? QString("keep %1").arg(i) : QString("x%1").arg(i)));
    picker = open(many);
    EXPECT_EQ(picker->panel()->height(), 332 + 92);
    EXPECT_EQ(picker->field()->width(), 486);
    EXPECT_EQ(picker->chipText(), "All \u21E5");
    const Rect before = picker->panelFrame();
    picker->search("keep");
    const Rect after = picker->panelFrame();
    EXPECT_EQ(after.maxY(), before.maxY());
    // The search leaves two of eight rows, so the list shrinks by 6 * 40 = 240. With y pointing
    // up, the top edge stays put and the bottom edge rises by that amount.
    EXPECT_EQ(after.minY() - before.minY(), 240);
}

TEST_F(SearchPickerTest, OpensThroughTheWindowManagersActivation) {
    // A plain activation request is refused by focus-stealing prevention right after a hot key.
    auto picker = open({row("a")});
    ASSERT_FALSE(windows->activated.empty());
    EXPECT_EQ(windows->activated.back(), picker->panel()->windowHandle());
}

TEST_F(SearchPickerTest, KeysChooseOnceCancelAndCycleCategories) {
    auto picker = open({row("Alpha", {}, 0), row("Beta", {}, 1), row("Gamma", {}, 1)});
    QWidget* list = picker->list();
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    QTest::keyClick(list, Qt::Key_Down);
    // Three presses over three rows end on the last one instead of wrapping to the first.
    EXPECT_EQ(picker->selectedIndex(), 2);
    QTest::keyClick(list, Qt::Key_Tab);
    EXPECT_EQ(picker->category(), 0);
    EXPECT_EQ(picker->chipText(), "Agents \u21E5");
    QTest::keyClick(list, Qt::Key_Tab);
    QTest::keyClick(list, Qt::Key_Tab);
    // Tab steps through 0 and 1 and back to no category, and each step is reported once.
    EXPECT_EQ(categories, (std::vector<std::optional<int>>{0, 1, std::nullopt}));
    // Going backwards from no category lands on the last one, 1.
    QTest::keyClick(list, Qt::Key_Backtab, Qt::ShiftModifier);
    EXPECT_EQ(picker->category(), 1);
    // A held Return: the repeats do nothing, the first press chooses.
    QKeyEvent repeat(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier, 36, 0, 0, "\r", true);
    QCoreApplication::sendEvent(list, &repeat);
    EXPECT_TRUE(results.empty());
    QTest::keyClick(list, Qt::Key_Return);
    QTest::keyClick(list, Qt::Key_Return);
    // Category 1 shows Beta and Gamma, and the first of them is chosen. The result is its index in
    // the full list, 1, not its position 0 among the visible rows. The second Return adds nothing,
    // so completion runs once.
    EXPECT_EQ(results, (std::vector<std::optional<int>>{1}));
    EXPECT_EQ(SearchPicker::active(), nullptr);

    picker = open({row("Alpha")});
    picker->search("zzz");
    QTest::keyClick(picker->field(), Qt::Key_Return);
    // With no row visible, Return has nothing to choose and the picker stays open; the size is
    // still 1 from the first picker.
    EXPECT_EQ(results.size(), 1u);
    QTest::keyClick(picker->field(), Qt::Key_Escape);
    EXPECT_EQ(results.back(), std::nullopt);
}

TEST_F(SearchPickerTest, ALetterMovesToTheFieldAndTabWithoutCategoriesIsNotTaken) {
    auto picker = open({row("Alpha"), row("Beta")}, SearchPickerLabels{"p", "l"});
    picker->list()->setFocus();
    QTest::keyClick(picker->list(), Qt::Key_B, Qt::NoModifier);
    // The key went to the list, yet the letter must not be lost: it becomes the field's text and
    // filters at once, leaving only Beta.
    EXPECT_EQ(picker->field()->text(), "b");
    EXPECT_EQ(picker->visibleIndices(), (std::vector<int>{1}));
    QTest::keyClick(picker->field(), Qt::Key_Tab);
    EXPECT_EQ(picker->category(), std::nullopt);
    EXPECT_TRUE(categories.empty());
}

TEST_F(SearchPickerTest, AnOutsidePressOrANewerPickerFinishesWithNone) {
    auto picker = open({row("Alpha")});
    ASSERT_NE(buttons, nullptr);
    // press() carries no position, so the cursor is first moved 50 beyond the panel's bottom right
    // corner.
    QCursor::setPos(picker->panel()->geometry().bottomRight() + QPoint(50, 50));
    buttons->press();
    EXPECT_EQ(results, (std::vector<std::optional<int>>{std::nullopt}));
    open({row("One")});
    // Opening Two finishes One with none, which makes the second result. Two itself stays open
    // until TearDown cancels it.
    open({row("Two")});
    EXPECT_EQ(results.size(), 2u);
    EXPECT_EQ(results.back(), std::nullopt);
}

TEST_F(SearchPickerTest, APickerNobodyKeepsOutlivesTheKeyThatClosesIt) {
    // As the Send to step shows it: only the shown-picker slot holds it. Escape goes with it, and
    // Qt still delivers the rest of that key (the release) to the panel and moves the activation
    // on from it afterwards; the panel must still be there for both.
    QPointer<QWidget> panel;
    QPointer<QLineEdit> field;
    {
        // The inner scope drops the test's own reference before the key is sent.
        auto picker = open({row("Alpha")});
        panel = picker->panel();
        field = picker->field();
        QApplication::setActiveWindow(panel);
    }
    QTest::keyClick(field, Qt::Key_Escape);
    EXPECT_EQ(results, (std::vector<std::optional<int>>{std::nullopt}));
    EXPECT_EQ(SearchPicker::active(), nullptr);
    // Closing hides the panel at once but defers its deletion, so the widget is still there while
    // hidden.
    ASSERT_FALSE(panel.isNull());
    EXPECT_FALSE(panel->isVisible());
    QWidget other;
    other.show();
    QApplication::setActiveWindow(&other);
    // The tests spin no event loop of their own: the deletions it would run, run here.
    const auto deletedLater = [&] {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        return panel.isNull();
    };
    ASSERT_TRUE(testing::waitUntil(deletedLater));

    // The same with Return choosing the row.
    {
        auto picker = open({row("Alpha")});
        panel = picker->panel();
        QApplication::setActiveWindow(panel);
    }
    QTest::keyClick(panel, Qt::Key_Return);
    EXPECT_EQ(results.back(), 0);
    ASSERT_TRUE(testing::waitUntil(deletedLater));
}

TEST_F(SearchPickerTest, DraggingSnapsAndReportsTheTopLeft) {
    std::vector<Point> moves;
    SearchPicker::Callbacks callbacks;
    callbacks.onMove = [&](Point p) { moves.push_back(p); };
    // This captures nothing because TearDown calls it after `moves` is gone.
    callbacks.completion = [](std::optional<int>) {};
    auto picker = SearchPicker::choose({row("a")}, labels, {}, std::nullopt, std::nullopt, std::move(callbacks));
    const Rect start = picker->panelFrame();
    picker->beginDrag({100, 100});
    picker->updateDrag({101, 100}, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900));
    // A move of one point is too small to count as a drag: the panel stays where it was and ending
    // it reports nothing.
    EXPECT_EQ(picker->panelFrame(), start);
    picker->endDrag();
    EXPECT_TRUE(moves.empty());
    picker->beginDrag({100, 100});
    // Shifts the pointer by just enough to bring the panel's left edge to 400. At 640 wide its
    // centre is then at 720, the middle of the 1440 wide screen.
    const Point toCentre{100 + (400 - start.minX()), 100};
    picker->updateDrag(toCentre, Rect(0, 0, 1440, 900), Rect(0, 0, 1440, 900));
    EXPECT_EQ(picker->lastSnapResult()->snappedX, 720);
    EXPECT_TRUE(picker->isSnapOverlayVisible());
    picker->endDrag();
    EXPECT_FALSE(picker->isSnapOverlayVisible());
    // The whole drag yields a single report. It gives the top left corner, so y is maxY() rather
    // than the origin's y at the bottom.
    ASSERT_EQ(moves.size(), 1u);
    EXPECT_EQ(moves[0], (Point{400, picker->panelFrame().maxY()}));
}

} // namespace
} // namespace zentrope

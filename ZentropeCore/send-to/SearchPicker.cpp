/*
 * Shows a floating panel in which the user types, filters and picks one item, then hands the
 * item's index, or none, to a completion callback. Text and category changes pass through
 * refilter(), which recomputes visibleIndices_, rebuilds the list and resizes the panel; list row
 * n stands for item visibleIndices_[n]. Keys and mouse presses reach the picker through one event
 * filter on the panel and its children, which turns them into commands or drags. Every way of
 * closing ends in finish(), which uses the completion callback itself as the "still open" flag.
 * Global points grow upwards and Qt's grow downwards, so positions are converted where the two
 * meet.
 */
#include "SearchPicker.h"

#include "WindowManagerHints.h"
#include "CharacterProperties.h"
#include "FoldedSearch.h"
#include "GlobalButtonMonitor.h"
#include "MacKeys.h"
#include "ScreenCoordinates.h"
#include "Screens.h"
#include "SearchPickerFooter.h"
#include "SearchPickerPlate.h"
#include "SearchPickerRowDelegate.h"
#include "SearchPickerSnapOverlay.h"
#include "Windows.h"

#include <QApplication>
#include <QCursor>
#include <QFrame>
#include <QGuiApplication>
#include <QKeyEvent>
#include <QLineEdit>
#include <QListWidget>
#include <QPainter>
#include <QPainterPath>
#include <QScrollBar>
#include <QTimer>
#include <QWindow>

#include <cmath>
#include <map>

namespace zentrope {

namespace {

// Holds the strong reference that keeps the shown picker alive even if the caller of choose()
// drops its own; finish() empties it.
std::shared_ptr<SearchPicker>& activeSlot() {
    static std::shared_ptr<SearchPicker> picker;
    return picker;
}

constexpr int mostVisibleRows = 8;
constexpr double gap = 12;
const Rect noScreenFrame(0, 0, 1440, 900);

// The panel: an opaque rounded plate (its corners cut by a window shape, so that it looks right
// without a compositor), on top of other windows and on every desktop.
class Panel : public QWidget {
public:
    Panel() : QWidget(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint) {
        // Closing must not delete the panel, because the picker's panel_ pointer owns it.
        setAttribute(Qt::WA_DeleteOnClose, false);
        setFocusPolicy(Qt::StrongFocus);
    }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath plate;
        // The half-pixel inset centres the one-pixel border on whole pixels: on a 640-wide panel
        // the path runs from 0.5 to 639.5, so the stroke fills the first and last columns and is
        // not cut in half.
        plate.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), 14, 14);
        painter.fillPath(plate, palette().color(QPalette::Window));
        QColor border = palette().color(QPalette::WindowText);
        border.setAlphaF(0.25);
        painter.setPen(QPen(border, 1));
        painter.drawPath(plate);
    }
    // The panel's height follows the number of rows, so the mask has to be rebuilt with each new
    // size.
    void resizeEvent(QResizeEvent*) override {
        QPainterPath shape;
        shape.addRoundedRect(QRectF(rect()), 14, 14);
        setMask(QRegion(shape.toFillPolygon().toPolygon()));
    }
};

QFont systemFont(int size, QFont::Weight weight = QFont::Normal) {
    QFont font;
    font.setPixelSize(size);
    font.setWeight(weight);
    return font;
}

QWidget* separatorLine(QWidget* parent) {
    auto* line = new QFrame(parent);
    line->setFrameShape(QFrame::NoFrame);
    line->setAutoFillBackground(true);
    QPalette palette = line->palette();
    QColor color = palette.color(QPalette::WindowText);
    color.setAlphaF(0.15);
    palette.setColor(QPalette::Window, color);
    line->setPalette(palette);
    return line;
}

// Where a word occurs in a title: 0 at its start, 1 after a non-letter, 2 inside a word, 3 not at all.
int score(const QString& title, const QString& word) {
    const auto found = platform::foldedFind(title, word);
    if (!found) return 3;
    if (found->location == 0) return 0;
    // The find result is past 0 here, so the index is in range.
    const QChar before = title[found->location - 1];
    // Digits count as part of a word too. A low surrogate is the second half of a character that
    // one QChar can't classify, so it is treated like a letter. In "Text Editor", "edi" is found
    // at 5 after a space and scores 1, while "dit" at 6 follows "E" and scores 2.
    return before.isLetterOrNumber() || before.isLowSurrogate() ? 2 : 1;
}

} // namespace

std::shared_ptr<SearchPicker> SearchPicker::active() { return activeSlot(); }

std::shared_ptr<SearchPicker> SearchPicker::choose(std::vector<SearchPickerItem> items, SearchPickerLabels labels,
                                                   std::optional<int> category, const std::optional<Rect>& anchor,
                                                   std::optional<Point> savedTopLeft, Callbacks callbacks) {
    // The old picker's completion runs here, before the new picker exists and with the slot
    // already empty.
    if (auto previous = activeSlot()) previous->finish(std::nullopt);
    // The picker must be owned by a shared_ptr, because watch() and finish() call
    // shared_from_this().
    auto picker = std::make_shared<SearchPicker>(std::move(items), std::move(labels), category, savedTopLeft, std::move(callbacks));
    activeSlot() = picker;
    picker->show(anchor);
    return picker;
}

// The row count is held between 1 and 8, so no match still leaves one row's space and 20 matches
// get the height of 8. The extra 12 is the list's style-sheet padding, 6 above and 6 below.
int SearchPicker::listHeight(std::size_t rows) {
    return int(std::min<std::size_t>(std::max<std::size_t>(rows, 1), mostVisibleRows)) * SearchPickerRowDelegate::rowHeight + 12;
}

SearchPicker::SearchPicker(std::vector<SearchPickerItem> items, SearchPickerLabels labels, std::optional<int> category,
                           std::optional<Point> savedTopLeft, Callbacks callbacks)
    : items_(std::move(items)), labels_(std::move(labels)), savedTopLeft_(savedTopLeft), callbacks_(std::move(callbacks)),
      category_(category) {
    // With an empty query this keeps the caller's order and applies just the category.
    visibleIndices_ = filter(items_, QString(), category_);
    panel_.reset(new Panel());
    panel_->setAccessibleName(labels_.list);

    field_ = new QLineEdit(panel_.get());
    field_->setFrame(false);
    field_->setFont(systemFont(20));
    field_->setPlaceholderText(labels_.placeholder);
    field_->setAccessibleName(labels_.placeholder);
    field_->setStyleSheet(QStringLiteral("QLineEdit { background: transparent; }"));
    QObject::connect(field_, &QLineEdit::textChanged, this, [this] { refilter(); });

    if (!labels_.categories.isEmpty()) chip_ = new SearchPickerPlate(24, 6, 10, systemFont(12, QFont::Medium), panel_.get());

    list_ = new QListWidget(panel_.get());
    list_->setFrameShape(QFrame::NoFrame);
    list_->setAccessibleName(labels_.list);
    list_->setUniformItemSizes(true);
    list_->setSelectionMode(QAbstractItemView::SingleSelection);
    list_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    list_->setStyleSheet(QStringLiteral("QListWidget { background: transparent; padding-top: 6px; padding-bottom: 6px; }"));
    list_->viewport()->setAutoFillBackground(false);
    list_->setItemDelegate(new SearchPickerRowDelegate(
        [this](int row) -> std::pair<const SearchPickerItem*, bool> {
            // refilter() replaces visibleIndices_ before the list is rebuilt, so a row may briefly
            // lie beyond the new indices; it then gets no item. The pointer returned below stays
            // valid because items_ isn't changed after construction.
            if (row < 0 || row >= int(visibleIndices_.size())) return {nullptr, false};
            const SearchPickerItem& item = items_[std::size_t(visibleIndices_[std::size_t(row)])];
            // While no query is typed, a line closes the remembered group.
            const bool last = row + 1 < int(visibleIndices_.size()) && item.pinned &&
                              !items_[std::size_t(visibleIndices_[std::size_t(row + 1)])].pinned;
            // Once a query is typed, ranking can mix pinned and other rows, and the line would no
            // longer mark one group.
            return {&item, last && field_->text().isEmpty()};
        },
        list_));
    QObject::connect(list_, &QListWidget::itemClicked, this, [this](QListWidgetItem* item) {
        const int row = list_->row(item);
        // Clicks arrive here because dragZone() gives none for a point on a row, which leaves the
        // press to the list.
        if (row >= 0 && row < int(visibleIndices_.size())) finish(visibleIndices_[std::size_t(row)]);
    });

    listLine_ = separatorLine(panel_.get());
    if (!labels_.hints.empty()) {
        footerLine_ = separatorLine(panel_.get());
        footer_ = new SearchPickerFooter(labels_.list, labels_.hints, panel_.get());
    }
    updateChip();
    // The viewport is watched as well as the list, since mouse events on the rows go to it. Qt
    // calls the filter installed last first, so the picker sees these events before the list's own
    // handling.
    for (QObject* watched : std::initializer_list<QObject*>{panel_.get(), field_, list_, list_->viewport()})
        watched->installEventFilter(this);
    reload();
    // Must be set before layoutPanel(), which sizes the panel from it; fitToRows() later compares
    // new heights with it.
    listHeight_ = listHeight(visibleIndices_.size());
    layoutPanel();
}

SearchPicker::~SearchPicker() {
    stopWatching();
    cancelDrag();
    // Deletion of the panel is deferred, so without this it would stay on screen until the event
    // loop runs again.
    if (panel_) panel_->hide();
}

void SearchPicker::DeleteLater::operator()(QObject* object) const { object->deleteLater(); }

QWidget* SearchPicker::panel() const { return panel_.get(); }

QString SearchPicker::chipText() const { return chip_ ? chip_->text() : QString(); }

// Stacks header, line, list and optional footer with its own line. The height is 56 + 1 +
// listHeight_, plus 34 + 1 with a footer. Needs listHeight_ to be current, and leaves the panel's
// position to the caller.
void SearchPicker::layoutPanel() {
    const int footer = footer_ ? footerHeight + 1 : 0;
    const int height = headerHeight + 1 + listHeight_ + footer;
    panel_->resize(panelWidth, height);
    // Both widths end at the same right edge: 18 + 608 is 626, and the chip ends at 514 + 112,
    // also 626. With the chip, the field stops at 504, ten pixels before it.
    field_->setGeometry(18, 12, chip_ ? 486 : 608, 32);
    if (chip_) chip_->setGeometry(514, 16, 112, 24);
    listLine_->setGeometry(0, headerHeight, panelWidth, 1);
    list_->setGeometry(0, headerHeight + 1, panelWidth, listHeight_);
    list_->setVerticalScrollBarPolicy(visibleIndices_.size() > mostVisibleRows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (footer_) {
        footerLine_->setGeometry(0, height - footerHeight - 1, panelWidth, 1);
        footer_->setGeometry(0, height - footerHeight, panelWidth, footerHeight);
    }
}

Size SearchPicker::panelSize() const { return {double(panel_->width()), double(panel_->height())}; }

Rect SearchPicker::panelFrame() const { return platform::globalRectFromQt(QRectF(panel_->geometry())); }

void SearchPicker::setPanelOrigin(Point origin) {
    // The origin is the bottom left corner, and turning it into Qt's top left needs the panel's
    // height. Resize the panel before calling this, or it lands at the wrong height.
    const QRectF target = platform::qtRectFromGlobal(Rect(origin, panelSize()));
    panel_->move(target.topLeft().toPoint());
}

Rect SearchPicker::visibleFrameFor(Point point) const {
    const auto screens = platform::Screens::current().screens();
    for (const auto& screen : screens) {
        if (screen.frame.contains(point)) return screen.visibleFrame;
    }
    // The point may lie on no screen, for instance in a gap between displays of different sizes;
    // then the main screen serves, and without one a fixed frame.
    if (const auto main = platform::Screens::current().mainScreen()) return main->visibleFrame;
    return noScreenFrame;
}

// Rebuilds the rows from visibleIndices_ in the same order, which is what lets a row number be
// used as an index into it. The first row is selected again, so Return takes the best match after
// each change of the query.
void SearchPicker::reload() {
    list_->clear();
    for (const int index : visibleIndices_) {
        auto* row = new QListWidgetItem(items_[std::size_t(index)].title, list_);
        row->setSizeHint(QSize(panelWidth, SearchPickerRowDelegate::rowHeight));
        if (items_[std::size_t(index)].toolTip) row->setToolTip(*items_[std::size_t(index)].toolTip);
    }
    if (!visibleIndices_.empty()) {
        list_->setCurrentRow(0);
        list_->scrollToItem(list_->item(0));
    } else {
        list_->clearSelection();
        list_->setCurrentRow(-1);
    }
}

std::vector<int> SearchPicker::filter(const std::vector<SearchPickerItem>& items, const QString& query, std::optional<int> category) {
    QStringList words;
    QString current;
    // Splits at white space; runs of spaces and spaces at either end yield no empty words.
    for (const QChar c : query) {
        if (c.isSpace()) {
            if (!current.isEmpty()) words << current;
            current.clear();
        } else {
            current += c;
        }
    }
    if (!current.isEmpty()) words << current;
    std::vector<std::pair<int, int>> matches;
    for (std::size_t i = 0; i < items.size(); ++i) {
        const SearchPickerItem& item = items[i];
        if (category && item.category != category) continue;
        // Every word must occur somewhere in the search text, in any order. With no words this is
        // true, so an empty query keeps each item of the category.
        const bool all = std::all_of(words.begin(), words.end(),
                                     [&](const QString& word) { return platform::foldedFind(item.searchText, word).has_value(); });
        if (!all) continue;
        int rank = 0;
        // Lower is better. For "edit te", "Text Editor" gets 1 + 0 = 1 and "Credit notes" gets 2 +
        // 2 = 4, so the former comes first. A word found in the search text but not in the title
        // adds 3.
        for (const QString& word : words) rank += score(item.title, word);
        matches.emplace_back(rank, int(i));
    }
    // The sort has to be stable: items of equal rank, which is all of them for an empty query,
    // stay in the caller's order.
    std::stable_sort(matches.begin(), matches.end(), [](const auto& a, const auto& b) { return a.first < b.first; });
    std::vector<int> indices;
    for (const auto& match : matches) indices.push_back(match.second);
    return indices;
}

bool SearchPicker::startsSearch(const QString& characters, std::uint64_t modifierFlags) {
    using namespace platform::MacKeys;
    if (modifierFlags & (command | control | option)) return false;
    if (characters.isEmpty()) return false;
    // Reads a whole code point, because half of a surrogate pair would be rejected below and an
    // emoji could not start a search.
    const char32_t first = characters.toUcs4().value(0);
    const auto kind = QChar::category(first);
    // Some keys carry text that isn't printable, such as the control character U+0008 of
    // Backspace; those must not move the focus.
    return kind != QChar::Other_Control && kind != QChar::Other_Format && kind != QChar::Other_PrivateUse &&
           kind != QChar::Other_NotAssigned && kind != QChar::Other_Surrogate;
}

std::optional<SearchPicker::Key> SearchPicker::key(std::uint32_t keyCode, std::uint64_t modifierFlags) {
    using namespace platform::MacKeys;
    // Shift is let through: it turns Tab into the previous category and makes no difference to the
    // other keys.
    if (modifierFlags & (command | control | option)) return std::nullopt;
    switch (keyCode) {
    case 36:
    case 76: return Key::choose;
    case 53: return Key::cancel;
    case 125: return Key::next;
    case 126: return Key::previous;
    case 48: return (modifierFlags & shift) ? Key::previousCategory : Key::nextCategory;
    default: return std::nullopt;
    }
}

// Picks the panel's bottom left corner, with y growing upwards. Without an anchor the panel hangs
// from the pointer, its left edge 16 points to the left of it.
Point SearchPicker::origin(Size panel, const std::optional<Rect>& anchor, Point pointer, const Rect& visible) {
    double x = pointer.x - 16;
    double y = pointer.y - panel.height;
    if (anchor) {
        x = anchor->midX() - panel.width / 2;
        // Places the panel's top edge 18% of the way down the anchor, at most 140. For an anchor
        // 800 high with its top at 900 and a panel 400 high, 144 is capped to 140 and y is 900 -
        // 140 - 400 = 360.
        const double inside = anchor->maxY() - std::min(0.18 * anchor->height(), 140.0) - panel.height;
        if (anchor->height() >= 1.5 * panel.height) {
            y = inside;
        } else {
            const double above = anchor->maxY() + gap;
            const double below = anchor->minY() - gap - panel.height;
            // An anchor too low to hold the panel gets it above, else below, else over the anchor
            // when neither side has room.
            y = above + panel.height <= visible.maxY() ? above : (below >= visible.minY() ? below : inside);
        }
    }
    // The order decides what happens when the panel is larger than the visible frame: the top and
    // right limits come last and win, so the query field at the top stays in view and the bottom
    // hangs over.
    x = std::max(x, visible.minX());
    y = std::max(y, visible.minY());
    x = std::min(x, visible.maxX() - panel.width);
    y = std::min(y, visible.maxY() - panel.height);
    return {x, y};
}

void SearchPicker::show(const std::optional<Rect>& anchor) {
    const Point pointer = platform::globalPointFromQt(QCursor::pos());
    std::optional<Point> placed;
    if (savedTopLeft_) {
        std::vector<Rect> frames;
        for (const auto& screen : platform::Screens::current().screens()) frames.push_back(screen.visibleFrame);
        std::optional<Rect> fallback;
        if (const auto main = platform::Screens::current().mainScreen()) fallback = main->visibleFrame;
        // A remembered position goes before the anchor; if none can be restored from it, the
        // placement below is used.
        placed = SearchPickerSnap::restoredOrigin(panelSize(), *savedTopLeft_, frames, fallback);
    }
    if (!placed) {
        const Point reference = anchor ? Point{anchor->midX(), anchor->midY()} : pointer;
        placed = origin(panelSize(), anchor, pointer, visibleFrameFor(reference));
    }
    setPanelOrigin(*placed);
    // Set before watch() starts, whose handlers compare the time with it.
    claimDeadline_ = std::chrono::steady_clock::now() + claimPeriod;
    // Creates the native window now; until then windowHandle() is null and there is nothing to set
    // the hint on.
    panel_->winId();
    platform::showOnAllDesktops(panel_->windowHandle());
    panel_->show();
    platform::showOnAllDesktops(panel_->windowHandle());
    claimFocus();
    watch();
}

void SearchPicker::claimFocus() {
    panel_->raise();
    // Right after a global hot key the application is not active, and focus-stealing prevention
    // would refuse a plain request, leaving the picker without the keyboard.
    platform::Windows::current().activate(panel_->windowHandle());
    // This can run several times after showing, so a user already typing in the field keeps the
    // focus there.
    if (panel_->focusWidget() != field_) list_->setFocus();
}

void SearchPicker::watch() {
    // The handlers hold a weak reference so that they don't keep the picker alive. Locking it
    // inside each one keeps the object in existence while finish() gives up the slot's reference.
    std::weak_ptr<SearchPicker> weak = shared_from_this();
    stateConnection_ = QObject::connect(qApp, &QGuiApplication::applicationStateChanged, this, [weak](Qt::ApplicationState state) {
        auto self = weak.lock();
        if (!self || self->isFinished() || state == Qt::ApplicationActive) return;
        // Losing activation within three seconds of showing counts as a refused focus request and
        // is answered with another one; later it means the user went elsewhere. One second in, the
        // picker claims again; five seconds in, it closes with none.
        if (std::chrono::steady_clock::now() < self->claimDeadline_) self->claimFocus();
        else self->finish(std::nullopt);
    });
    // Covers the case where the application never became active and so no state change arrives.
    // Each attempt does nothing once the panel is the active window.
    for (const int milliseconds : {100, 300, 600, 1000, 2000}) {
        QTimer::singleShot(milliseconds, this, [weak] {
            auto self = weak.lock();
            if (!self || self->isFinished() || std::chrono::steady_clock::now() >= self->claimDeadline_ ||
                self->panel_->isActiveWindow())
                return;
            self->claimFocus();
        });
    }
    buttons_ = platform::GlobalButtonMonitor::make();
    buttons_->start([weak](std::uint32_t) {
        auto self = weak.lock();
        // A press anywhere outside the panel, in any application, closes it.
        if (self && !self->isFinished() && !self->panel_->geometry().contains(QCursor::pos())) self->finish(std::nullopt);
    });
}

// Runs from finish() and again from the destructor, so it has to bear a second call. The
// single-shot timers are not cancelled here; they check isFinished() themselves.
void SearchPicker::stopWatching() {
    QObject::disconnect(stateConnection_);
    if (buttons_) buttons_->stop();
    buttons_.reset();
}

void SearchPicker::finish(std::optional<int> index) {
    // An empty completion means finished, so a picker needs a real one to be closed by this
    // method. The index is a position in the caller's items, not a row.
    if (!callbacks_.completion) return;
    auto completion = std::move(callbacks_.completion);
    // Cleared before anything else happens, because hiding the panel can change the application's
    // state and lead back here; the second call then returns at the test above.
    callbacks_.completion = nullptr;
    // Emptying the slot below may drop the last other reference, and the object has to last until
    // this method returns.
    auto keepAlive = shared_from_this();
    cancelDrag();
    stopWatching();
    panel_->hide();
    // Emptied before the completion runs, so that the completion can open another picker with
    // choose(). The comparison leaves the slot alone if it holds a different picker.
    if (activeSlot().get() == this) activeSlot().reset();
    completion(index);
}

void SearchPicker::search(const QString& text) {
    field_->setText(text);
    // Setting the text the field already has emits no change signal, so the filter is run here as
    // well.
    refilter();
}

void SearchPicker::refilter() {
    visibleIndices_ = filter(items_, field_->text(), category_);
    reload();
    fitToRows();
}

void SearchPicker::fitToRows() {
    const int height = listHeight(visibleIndices_.size());
    // Needed ahead of the early return: going from 8 to 9 rows leaves the height as it was, yet
    // the list now has to scroll.
    list_->setVerticalScrollBarPolicy(visibleIndices_.size() > mostVisibleRows ? Qt::ScrollBarAsNeeded : Qt::ScrollBarAlwaysOff);
    if (height == listHeight_) return;
    // Grows or shrinks downwards, keeping the top edge, unless that leaves the visible frame.
    const Rect frame = panelFrame();
    // With y growing upwards, the bottom edge moves by the change in height. A panel at y 300 and
    // 500 high that loses 100 goes to y 400 and height 400, and its top stays at 800.
    Rect target(frame.minX(), frame.minY() - (height - listHeight_), frame.width(), frame.height() + (height - listHeight_));
    // One point below the top edge, so that the point lies within the panel and not on its border
    // with the next screen.
    const Rect visible = visibleFrameFor(Point{frame.midX(), frame.maxY() - 1});
    if (visible.minY() > target.minY()) target.origin.y = visible.minY();
    // The order matters: layoutPanel() reads the new height, and setPanelOrigin() needs the panel
    // already resized.
    listHeight_ = height;
    layoutPanel();
    setPanelOrigin(target.origin);
}

void SearchPicker::updateChip() {
    if (!chip_) return;
    const bool activeChip = category_.has_value();
    const QString title = activeChip ? labels_.categories.value(*category_) : labels_.all;
    chip_->setText(title + QStringLiteral(" \u21E5"));
    // The name for assistive tools leaves out the Tab symbol that is drawn after the title.
    chip_->setAccessibleName(title);
    QColor text = panel_->palette().color(QPalette::WindowText);
    if (!activeChip) text.setAlphaF(0.6);
    chip_->setTextColor(text);
    QColor fill = activeChip ? panel_->palette().color(QPalette::Highlight) : panel_->palette().color(QPalette::WindowText);
    fill.setAlphaF(activeChip ? 0.3 : 0.07);
    chip_->setFill(fill);
}

// A row in the filtered list, or -1 when there is none; visibleIndices_ turns it into an item's
// index.
int SearchPicker::selectedIndex() const { return list_->currentRow(); }

void SearchPicker::moveSelection(int delta) {
    const int rows = int(visibleIndices_.size());
    if (rows == 0) return;
    const int current = selectedIndex();
    // Stops at both ends and doesn't wrap: with 5 rows, a step down from row 4 stays on 4.
    const int target = current < 0 ? 0 : std::clamp(current + delta, 0, rows - 1);
    list_->setCurrentRow(target);
    list_->scrollToItem(list_->item(target));
}

void SearchPicker::chooseSelected() {
    const int row = selectedIndex();
    // With no matches, Return does nothing and the picker stays open.
    if (row < 0 || row >= int(visibleIndices_.size())) return;
    finish(visibleIndices_[std::size_t(row)]);
}

void SearchPicker::stepCategory(int delta) {
    const int count = int(labels_.categories.size());
    if (count == 0) return;
    // The cycle: all categories (none), then each category.
    const int length = count + 1;
    // None is position 0 and category k is k + 1. With three categories the length is 4: a step
    // forward from category 2 goes from 3 to 0, which is none, and a step back from none goes to
    // 3, which is category 2. The second "+ length" is there because % keeps the sign of a
    // negative number.
    const int position = category_ ? *category_ + 1 : 0;
    if (position < 0 || position >= length) return;
    const int next = ((position + delta) % length + length) % length;
    category_ = next == 0 ? std::nullopt : std::optional<int>(next - 1);
    updateChip();
    refilter();
    // Called last, when the rows and the chip already show the new category.
    if (callbacks_.onCategoryChange) callbacks_.onCategoryChange(category_);
}

void SearchPicker::handle(Key key) {
    switch (key) {
    case Key::next: moveSelection(1); break;
    case Key::previous: moveSelection(-1); break;
    case Key::choose: chooseSelected(); break;
    case Key::cancel: finish(std::nullopt); break;
    case Key::nextCategory: stepCategory(1); break;
    case Key::previousCategory: stepCategory(-1); break;
    }
}

bool SearchPicker::handleKey(QKeyEvent* event) {
    const std::uint64_t flags = platform::MacKeys::modifierFlags(event->modifiers(), event->nativeModifiers());
    // Key codes by physical place; synthetic events without one are read by their Qt key.
    std::optional<std::uint32_t> keyCode;
    if (const auto press = platform::MacKeys::keyPress(*event)) keyCode = press->keyCode;
    if (!keyCode) {
        static const std::map<int, std::uint32_t> byQtKey{{Qt::Key_Return, 36}, {Qt::Key_Enter, 76}, {Qt::Key_Escape, 53},
                                                          {Qt::Key_Down, 125},  {Qt::Key_Up, 126},   {Qt::Key_Tab, 48},
                                                          {Qt::Key_Backtab, 48}};
        if (const auto it = byQtKey.find(event->key()); it != byQtKey.end()) keyCode = it->second;
    }
    if (keyCode) {
        if (const auto command = key(*keyCode, flags)) {
            const bool categoryKey = *command == Key::nextCategory || *command == Key::previousCategory;
            // Without categories Tab isn't taken here and goes on to Qt's usual handling.
            if (!categoryKey || !labels_.categories.isEmpty()) {
                // A repeated Return is swallowed without choosing, so a key still held down when
                // the picker appears doesn't pick the first row.
                if (*command != Key::choose || !event->isAutoRepeat()) handle(*command);
                return true;
            }
        }
    }
    // A field that has the focus gets its keys straight from Qt. The copy sent below passes
    // through this filter again, and forwarding_ stops it from being handed on a second time.
    if (forwarding_ || panel_->focusWidget() == field_ || !startsSearch(event->text(), flags)) return false;
    // The character becomes the first of the query.
    field_->setFocus();
    forwarding_ = true;
    QKeyEvent copy(event->type(), event->key(), event->modifiers(), event->nativeScanCode(), event->nativeVirtualKey(),
                   event->nativeModifiers(), event->text(), event->isAutoRepeat(), ushort(event->count()));
    QCoreApplication::sendEvent(field_, &copy);
    forwarding_ = false;
    return true;
}

// Tells whether a press at this panel point may move the panel. None leaves the press to the
// widget under it: a row, the scroll bar or the typed text.
SearchPicker::DragZone SearchPicker::dragZone(QPoint point) const {
    if (!panel_->rect().contains(point)) return DragZone::none;
    if (list_->geometry().contains(point)) {
        const QScrollBar* bar = list_->verticalScrollBar();
        if (bar->isVisible() && QRect(bar->mapTo(panel_.get(), QPoint(0, 0)), bar->size()).contains(point)) return DragZone::none;
        const QPoint inViewport = list_->viewport()->mapFrom(panel_.get(), point);
        return list_->itemAt(inViewport) ? DragZone::none : DragZone::windowBackground;
    }
    if (field_->geometry().contains(point)) {
        if (field_->text().isEmpty()) return DragZone::searchFieldEmptySpace;
        const int textWidth = field_->fontMetrics().horizontalAdvance(field_->text());
        // Space more than 12 pixels past the end of the text counts as empty: with text 80 wide, a
        // press at 92 still goes to the text and one at 93 can start a drag.
        return point.x() - field_->x() > textWidth + 12 ? DragZone::searchFieldEmptySpace : DragZone::none;
    }
    return DragZone::windowBackground;
}

bool SearchPicker::handleMouse(QObject* watched, QMouseEvent* event) {
    if (event->button() != Qt::LeftButton && !(event->buttons() & Qt::LeftButton) && event->type() != QEvent::MouseButtonRelease)
        return false;
    const Point pointer = platform::globalPointFromQt(event->globalPosition());
    switch (event->type()) {
    case QEvent::MouseButtonPress: {
        // A press of another button while the left one is held passes the first test and is turned
        // away here.
        if (event->button() != Qt::LeftButton) return false;
        const QPoint inPanel = static_cast<QWidget*>(watched)->mapTo(panel_.get(), event->position().toPoint());
        const DragZone zone = dragZone(inPanel);
        if (zone == DragZone::none) return false;
        beginDrag(pointer, zone);
        // Taking the press keeps the field from getting the focus now; endDrag() gives it if the
        // press turns out to be a click.
        return true;
    }
    case QEvent::MouseMove:
        if (!dragState_) return false;
        updateDrag(pointer);
        return true;
    case QEvent::MouseButtonRelease:
        if (!dragState_ || event->button() != Qt::LeftButton) return false;
        endDrag();
        return true;
    default: return false;
    }
}

bool SearchPicker::eventFilter(QObject* watched, QEvent* event) {
    switch (event->type()) {
    // After finish() the hidden panel may still receive events until it is deleted; they pass
    // through unhandled.
    case QEvent::KeyPress: return !isFinished() && handleKey(static_cast<QKeyEvent*>(event));
    case QEvent::MouseButtonPress:
    case QEvent::MouseMove:
    case QEvent::MouseButtonRelease:
        // Presses on the rows are handled at the viewport, so those that reach the list itself are
        // left alone.
        if (watched == list_) return false;
        return !isFinished() && handleMouse(watched, static_cast<QMouseEvent*>(event));
    default: return false;
    }
}

void SearchPicker::beginDrag(Point pointer, DragZone zone) {
    dragState_ = DragState{zone, pointer, panelFrame().origin};
}

void SearchPicker::updateDrag(Point pointer, std::optional<Rect> screenFrame, std::optional<Rect> visibleFrame) {
    if (!dragState_) return;
    const double dx = pointer.x - dragState_->startMouse.x;
    const double dy = pointer.y - dragState_->startMouse.y;
    if (!dragState_->isDragging) {
        // Small movements still count as a click. A move of 2 by 2 is about 2.83 long: enough to
        // drag by the background, but not by the search field. Once dragging, the test is skipped,
        // so the panel can be brought back to where it began.
        const double threshold = dragState_->zone == DragZone::searchFieldEmptySpace ? 3 : 2;
        if (std::hypot(dx, dy) < threshold) return;
    }
    const auto screens = platform::Screens::current().screens();
    std::optional<platform::ScreenInfo> screen;
    for (const auto& candidate : screens) {
        if (candidate.frame.contains(pointer)) {
            screen = candidate;
            break;
        }
    }
    if (!screen) screen = platform::Screens::current().mainScreen();
    const Rect frame = screenFrame ? *screenFrame : (screen ? screen->frame : noScreenFrame);
    const Rect visible = visibleFrame ? *visibleFrame : (screen ? screen->visibleFrame : frame);
    // Works from the starting origin plus the whole distance moved, not from the panel's present
    // place; otherwise each snap would shift the panel away from the pointer for the rest of the
    // drag.
    const auto result = SearchPickerSnap::snap({dragState_->startOrigin.x + dx, dragState_->startOrigin.y + dy}, panelSize(), visible);
    dragState_->isDragging = true;
    dragState_->lastSnappedX = result.snappedX;
    dragState_->lastSnappedY = result.snappedY;
    lastSnapResult_ = result;
    setPanelOrigin(result.origin);
    if (!snapOverlay_) snapOverlay_ = std::make_unique<SearchPickerSnapOverlay>();
    snapOverlay_->update(frame, result, panel_.get());
}

void SearchPicker::endDrag() {
    if (!dragState_) return;
    const DragState state = *dragState_;
    // Cleared before onMove runs, so the callback finds no drag in progress.
    dragState_.reset();
    if (state.isDragging) {
        if (snapOverlay_) snapOverlay_->hide(true);
        const Rect frame = panelFrame();
        // Reports the top left corner, the same form as the saved position given to choose(); the
        // bottom edge would depend on how many rows happen to be shown.
        if (callbacks_.onMove) callbacks_.onMove({frame.minX(), frame.maxY()});
    } else if (state.zone == DragZone::searchFieldEmptySpace) {
        // The press never passed the threshold, so it was a click in the field; the field didn't
        // get that press and has to be focused here.
        field_->setFocus();
        field_->setCursorPosition(int(field_->text().size()));
    }
}

// Drops the drag without calling onMove, leaving the panel where it is; harmless when no drag is
// under way.
void SearchPicker::cancelDrag() {
    dragState_.reset();
    if (snapOverlay_) snapOverlay_->hide(false);
}

bool SearchPicker::isSnapOverlayVisible() const { return snapOverlay_ && snapOverlay_->isVisible(); }

} // namespace zentrope

/*
 * Stacks one row widget per card and fixes its own height to the stack, so a surrounding scroll
 * area knows how far to scroll. A reload replaces the rows and wires their edits to the given
 * callback with the card's index.
 */
#include "HandoffBoardCardsView.h"

#include "HandoffBoardCardRow.h"

#include <algorithm>

namespace zentrope {

HandoffBoardCardsView::HandoffBoardCardsView(QWidget* parent) : QWidget(parent) {}

void HandoffBoardCardsView::reload(const std::vector<HandoffBoardCard>& cards,
                                   std::function<void(int, const QString&)> onCaptionChanged) {
    // Deletion waits for the event loop, so a row whose signal is still running survives; hiding
    // removes it from view meanwhile.
    for (HandoffBoardCardRow* row : rows_) row->deleteLater();
    for (HandoffBoardCardRow* row : rows_) row->hide();
    rows_.clear();
    const int n = int(cards.size());
    for (int i = 0; i < n; ++i) {
        auto* row = new HandoffBoardCardRow(i + 1, cards[std::size_t(i)], this);
        row->onCaptionChanged = [onCaptionChanged, i](const QString& caption) {
            if (onCaptionChanged) onCaptionChanged(i, caption);
        };
        row->show();
        rows_.push_back(row);
    }
    // Three cards give 3 * 152 + 2 * 12 = 480; none gives 1.
    contentHeight_ = std::max(1, n * rowHeight + std::max(n - 1, 0) * rowGap);
    setMinimumHeight(contentHeight_);
    setMaximumHeight(contentHeight_);
    layoutRows();
}

void HandoffBoardCardsView::resizeEvent(QResizeEvent*) { layoutRows(); }

void HandoffBoardCardsView::layoutRows() {
    for (std::size_t i = 0; i < rows_.size(); ++i)
        rows_[i]->setGeometry(0, int(i) * (rowHeight + rowGap), width(), rowHeight);
}

} // namespace zentrope

#pragma once

#include "HandoffBoard.h"

#include <QWidget>

#include <functional>
#include <vector>

namespace zentrope {

class HandoffBoardCardRow;

// The card rows, top down, 152 high with 12 between them; the scroll area's content.
class HandoffBoardCardsView : public QWidget {
public:
    static constexpr int rowHeight = 152;
    static constexpr int rowGap = 12;

    explicit HandoffBoardCardsView(QWidget* parent = nullptr);

    // Rebuilds every row; edits are reported with the card's index.
    void reload(const std::vector<HandoffBoardCard>& cards, std::function<void(int, const QString&)> onCaptionChanged);

    int contentHeight() const { return contentHeight_; }
    const std::vector<HandoffBoardCardRow*>& rows() const { return rows_; }

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    void layoutRows();

    int contentHeight_ = 1;
    std::vector<HandoffBoardCardRow*> rows_;
};

} // namespace zentrope

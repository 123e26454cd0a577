#pragma once

#include "ActiveCapture.h"
#include "StepGuide.h"

#include <QString>

#include <vector>

namespace zentrope {

// One capture on the board; its number is its position plus one.
struct HandoffBoardCard {
    ActiveCapture capture;
    QString caption;
};

// Two to six captures collected in arrival order, each with an optional caption. A board only
// grows: nothing removes or reorders a card. Shared by the panel and the guide export.
class HandoffBoard {
public:
    static constexpr int minimumCardCount = 2;
    static constexpr int maximumCardCount = 6;
    // In user-perceived characters.
    static constexpr int maximumCaptionLength = 120;

    const std::vector<HandoffBoardCard>& cards() const { return cards_; }
    bool canAdd() const { return int(cards_.size()) < maximumCardCount; }
    bool canExport() const { return int(cards_.size()) >= minimumCardCount; }

    // Appends a card with an empty caption; false, changing nothing, on a full board.
    bool add(const ActiveCapture& capture);
    // Stores the caption's first 120 characters, untrimmed; an index out of range is ignored.
    void updateCaption(const QString& caption, int index);

    // The steps of a guide made from the cards, captions trimmed.
    std::vector<StepGuide::Step> guideSteps() const;

    // The first 120 user-perceived characters of a caption.
    static QString limitedCaption(const QString& caption);

private:
    std::vector<HandoffBoardCard> cards_;
};

} // namespace zentrope

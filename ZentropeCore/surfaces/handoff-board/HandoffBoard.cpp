/*
 * Collects captures up to the board's limit, shortens captions without splitting a user-perceived
 * character, and turns the cards into guide steps numbered from 1.
 */
#include "HandoffBoard.h"

#include "Graphemes.h"

namespace zentrope {

bool HandoffBoard::add(const ActiveCapture& capture) {
    if (!canAdd()) return false;
    cards_.push_back({capture, QString()});
    return true;
}

void HandoffBoard::updateCaption(const QString& caption, int index) {
    if (index < 0 || index >= int(cards_.size())) return;
    cards_[std::size_t(index)].caption = limitedCaption(caption);
}

QString HandoffBoard::limitedCaption(const QString& caption) {
    const platform::GraphemeIndex index(caption);
    if (index.count() <= maximumCaptionLength) return caption;
    // left() counts UTF-16 units, so the limit is converted first: 121 emoji of two units each are
    // cut at 240, not at 120.
    return caption.left(index.utf16Offset(maximumCaptionLength));
}

std::vector<StepGuide::Step> HandoffBoard::guideSteps() const {
    std::vector<StepGuide::Step> steps;
    for (std::size_t i = 0; i < cards_.size(); ++i) {
        const ActiveCapture& capture = cards_[i].capture;
        steps.push_back({int(i) + 1, cards_[i].caption.trimmed(), capture.image(), capture.scale()});
    }
    return steps;
}

} // namespace zentrope

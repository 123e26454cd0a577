#pragma once

#include "ActiveCapture.h"

#include <functional>

class QWidget;

namespace zentrope {

// One Handoff Board with its panel: up to six captures collected into one image.
class HandoffBoardControlling {
public:
    static constexpr int maximumCards = 6;

    virtual ~HandoffBoardControlling() = default;

    // Appends a card while the board has fewer than six; false otherwise.
    virtual bool add(const ActiveCapture& capture) = 0;
    virtual int cardCount() const = 0;
    // Redraws the panel's cards.
    virtual void refreshBoardView() = 0;
    // Refreshes, centres when hidden, shows, activates and brings the panel to the front.
    virtual void showBoard() = 0;
    // Collecting holds only while asked and the board has room; a change calls onCollectingChanged.
    virtual void setCollecting(bool collecting) = 0;
    virtual bool isCollecting() const = 0;
    // The panel; may be null.
    virtual QWidget* window() const = 0;

    std::function<void(bool)> onCollectingChanged;
    std::function<void()> onExport;
    std::function<void()> onDiscard;
    std::function<void()> onDelivered;
    std::function<void()> onGuideExported;
};

} // namespace zentrope

#pragma once

#include "AccessibleElement.h"

typedef struct _AtspiAccessible AtspiAccessible;

namespace zentrope::platform {

// An element reached over AT-SPI. Holds one reference to libatspi's object.
class AtspiElement final : public AccessibleElement {
public:
    // Wraps an accessible whose reference the caller hands over; null gives null.
    static AccessibleElementRef adopt(AtspiAccessible* accessible);
    ~AtspiElement() override;
    AtspiElement(const AtspiElement&) = delete;
    AtspiElement& operator=(const AtspiElement&) = delete;

    // Elements with more children than this (huge tables) offer only the first ones; no walk
    // over other applications' trees looks further.
    static constexpr int maximumChildren = 600;

    QString identity() const override;
    std::optional<QString> role() override;
    std::optional<QRect> frame() override;
    AccessibleElementRef parent() override;
    std::vector<AccessibleElementRef> children() override;
    std::optional<std::int64_t> processID() override;
    std::optional<QString> title() override;
    std::optional<QString> valueText() override;
    std::optional<QString> descriptionText() override;
    std::optional<double> value() override;
    std::optional<double> minimumValue() override;
    std::optional<double> maximumValue() override;
    std::optional<bool> isValueSettable() override;
    bool setValue(double value) override;
    AccessibleElementRef verticalScrollBar() override;
    AccessibleElementRef focusedWindow() override;
    AccessibleElementRef focusedElement() override;
    AccessibleElementRef elementAt(QPoint location) override;

    std::optional<States> states() override;
    std::vector<QString> actionNames() override;
    bool performAction(const QString& name) override;
    bool grabFocus() override;
    std::optional<QString> placeholder() override;
    std::optional<QString> subrole() override;
    std::optional<QString> accessibleID() override;

    // Whether the element's current states include the AT-SPI state.
    bool hasState(int state);

private:
    explicit AtspiElement(AtspiAccessible* accessible) : accessible_(accessible) {}
    std::optional<QRect> frameLocked();
    std::optional<QString> roleLocked();
    std::optional<QString> attribute(const char* name);

    AtspiAccessible* accessible_;
};

} // namespace zentrope::platform

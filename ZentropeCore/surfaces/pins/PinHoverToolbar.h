#pragma once

#include <QByteArray>
#include <QPointer>
#include <QRectF>
#include <QWidget>

#include <functional>
#include <optional>
#include <span>
#include <vector>

class QGraphicsOpacityEffect;
class QTimer;
class QVariantAnimation;

namespace zentrope {

class PinCloseDot;
class PinDragHandle;
class PinToolbarButton;

// The capsule in a pin's top-left corner while the pointer is over the pin: close dot, Copy,
// Edit, drag handle and opacity. A narrow pin drops items from the right (opacity first);
// the close dot always stays.
class PinHoverToolbar : public QWidget {
public:
    enum class Item { close, copy, edit, drag, opacity };

    static constexpr double height = 30;
    static constexpr double inset = 10;

    static double width(Item item, bool showsOpacityText);
    static double contentWidth(std::span<const Item> items, bool showsOpacityText);
    static std::vector<Item> items(double fittingWidth, bool showsOpacityText = false);

    explicit PinHoverToolbar(QWidget* parent = nullptr);

    // Chooses the items and the frame inside the container (the pin's bounds, Qt coordinates).
    void fit(const QRectF& container);
    void setRevealed(bool revealed);
    bool isRevealed() const { return isRevealed_; }
    void setOpacityPercent(int percent);
    bool showsOpacityText() const { return showsOpacityText_; }
    const std::vector<Item>& visibleItems() const { return visibleItems_; }
    QWidget* view(Item item) const;
    // The background's current fill.
    QColor tintColor() const;

    std::function<void()> onClose;
    std::function<void()> onEdit;
    std::function<void()> onCopy;
    std::function<void()> onCycleOpacity;
    void setDragPNGData(std::function<std::optional<QByteArray>()> provider);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;

private:
    void fadeOut();
    void animateOpacity(double to, int milliseconds, std::function<void()> done = {});

    PinCloseDot* closeButton_;
    PinToolbarButton* copyButton_;
    PinToolbarButton* editButton_;
    PinDragHandle* dragHandle_;
    PinToolbarButton* opacityButton_;
    QGraphicsOpacityEffect* fade_;
    QPointer<QVariantAnimation> fadeAnimation_;
    QTimer* hideTimer_;
    bool isRevealed_ = false;
    bool showsOpacityText_ = false;
    std::vector<Item> visibleItems_;
    std::optional<QRectF> lastContainer_;
};

} // namespace zentrope

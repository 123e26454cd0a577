#pragma once

#include "SymbolImage.h"

#include <QAbstractButton>
#include <QColor>
#include <QPixmap>

#include <functional>
#include <optional>

namespace zentrope {

// The toolbar and footer button of the application: a symbol on a soft rounded background
// that it draws itself for hover, press and selection, and that tells its owner when it
// becomes active (pointed at or focused) or stops being active. The label is the tooltip and
// accessible name, never drawn. Checkable buttons have an on state (their checked state).
// Every input to the look runs updateChrome(), so the look is never stale.
class ChromeButton : public QAbstractButton {
public:
    static constexpr double cornerRadius = 7;
    static constexpr double defaultPointSize = 14;

    explicit ChromeButton(QWidget* parent = nullptr);
    ChromeButton(const QString& symbol, const QString& label, double pointSize = defaultPointSize,
                 QWidget* parent = nullptr);

    bool showsSelectedFill() const { return showsSelectedFill_; }
    // Shows another symbol; the tooltip and accessible name stay.
    void setSymbol(const QString& symbol, const QString& description);
    void setShowsSelectedFill(bool shows);

    // The tint colour behind the symbol's look; none draws the plain button.
    const std::optional<QColor>& bezelColor() const { return bezelColor_; }
    void setBezelColor(std::optional<QColor> color);

    // Told true when the pointer enters or the button takes focus, and on leaving or losing
    // focus whether it is still active through the other.
    std::function<void(bool)> onHoverChanged;

    // The current look: the symbol's tint and the background fill (transparent when none).
    const QColor& chromeTint() const { return tint_; }
    const QColor& chromeBackground() const { return background_; }

    QSize sizeHint() const override;

    // Recomputes the look from the selected fill, checked state, enabled flag, bezel colour,
    // press, pointer and palette. A subclass that overrides it calls it again at the end of
    // its own constructor, since the base constructor cannot reach the override.
    virtual void updateChrome();

protected:
    void paintEvent(QPaintEvent* event) override;
    void enterEvent(QEnterEvent* event) override;
    void leaveEvent(QEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void focusOutEvent(QFocusEvent* event) override;
    void changeEvent(QEvent* event) override;

    bool isHovering() const { return isHovering_; }

private:
    void setUp();
    void report(bool active) const;

    bool showsSelectedFill_ = false;
    bool isHovering_ = false;
    std::optional<QColor> bezelColor_;
    std::optional<SymbolImage> symbol_;
    double pointSize_ = defaultPointSize;
    QColor tint_;
    QColor background_;
    QPixmap symbolPixmap_;
};

} // namespace zentrope

/*
 * Draws a symbol button from a look that is computed ahead of painting. State changes from Qt's
 * signals, events and the setters lead to updateChrome(), which stores a tint and a background and
 * schedules a repaint; paintEvent() reads these and never looks at the state itself. The tinted
 * symbol is cached as a pixmap between paints. Apart from the look, pointer and focus events tell
 * the owner whether the button is active.
 */
#include "ChromeButton.h"

#include <QEnterEvent>
#include <QFocusEvent>
#include <QPainter>
#include <QPainterPath>

#include <cmath>

namespace zentrope {

namespace {

constexpr double kPadding = 5;

QColor withAlpha(QColor color, double alpha) {
    color.setAlphaF(static_cast<float>(alpha));
    return color;
}

// A colour moved the fraction of the way towards another, every component alike.
QColor blended(const QColor& from, const QColor& to, double fraction) {
    // At fraction 0.45 a component of 200 moves towards 100 by 45 and ends at 155.
    auto mix = [fraction](float a, float b) { return static_cast<float>(a + (b - a) * fraction); };
    return QColor::fromRgbF(mix(from.redF(), to.redF()), mix(from.greenF(), to.greenF()),
                            mix(from.blueF(), to.blueF()), mix(from.alphaF(), to.alphaF()));
}

} // namespace

ChromeButton::ChromeButton(QWidget* parent) : QAbstractButton(parent) { setUp(); }

ChromeButton::ChromeButton(const QString& symbol, const QString& label, double pointSize, QWidget* parent)
    : QAbstractButton(parent), symbol_(SymbolImage::named(symbol, label)), pointSize_(pointSize) {
    setUp();
    setToolTip(label);
    setAccessibleName(label);
    updateGeometry();
}

void ChromeButton::setUp() {
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    setAttribute(Qt::WA_Hover);
    // Qt updates the checked and down states before it emits these signals, so updateChrome()
    // reads the new values. toggled also covers setChecked() called from code.
    connect(this, &QAbstractButton::toggled, this, [this] { updateChrome(); });
    connect(this, &QAbstractButton::pressed, this, [this] { updateChrome(); });
    connect(this, &QAbstractButton::released, this, [this] { updateChrome(); });
    updateChrome();
}

// The size hint depends on the point size alone, so another symbol needs no new layout.
void ChromeButton::setSymbol(const QString& symbol, const QString& description) {
    symbol_ = SymbolImage::named(symbol, description);
    updateChrome();
}

void ChromeButton::setShowsSelectedFill(bool shows) {
    showsSelectedFill_ = shows;
    updateChrome();
}

void ChromeButton::setBezelColor(std::optional<QColor> color) {
    bezelColor_ = std::move(color);
    updateChrome();
}

// Rounds up so the padding is never cut: a symbol 16.5 by 14 gives 27 by 24.
QSize ChromeButton::sizeHint() const {
    const QSizeF symbol = SymbolImage::size(pointSize_);
    return QSize(static_cast<int>(std::ceil(symbol.width() + 2 * kPadding)),
                 static_cast<int>(std::ceil(symbol.height() + 2 * kPadding)));
}

void ChromeButton::updateChrome() {
    // Reads the Active group whatever the window's state, so the colours do not change when the
    // window loses activation.
    const QColor label = palette().color(QPalette::Active, QPalette::WindowText);
    // The selected look comes first and ignores the bezel colour, hover, press and the enabled
    // flag.
    if (showsSelectedFill_ && isChecked()) {
        tint_ = Qt::white;
        background_ = withAlpha(palette().color(QPalette::Active, QPalette::Highlight), 1);
    } else {
        tint_ = bezelColor_ && bezelColor_->isValid() ? blended(*bezelColor_, label, 0.45) : label;
        const bool enabled = isEnabled();
        // The order matters: a pressed button is usually hovered as well, so press is tested
        // before hover, and the bezel's idle fill comes after both. A disabled button falls
        // through to transparent, even with a bezel colour.
        if (enabled && bezelColor_ && isDown()) background_ = withAlpha(*bezelColor_, 0.28);
        else if (enabled && bezelColor_ && isHovering_) background_ = withAlpha(*bezelColor_, 0.22);
        else if (enabled && bezelColor_) background_ = withAlpha(*bezelColor_, 0.14);
        else if (enabled && isDown()) background_ = withAlpha(label, 0.14);
        else if (enabled && isHovering_) background_ = withAlpha(label, 0.08);
        else background_ = Qt::transparent;
    }
    // paintEvent() renders the symbol again only for a missing pixmap or another pixel ratio, so
    // without this reset the old tint would stay on screen.
    symbolPixmap_ = QPixmap();
    update();
}

void ChromeButton::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.setRenderHint(QPainter::Antialiasing);
    if (background_.alpha() > 0) {
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()), cornerRadius, cornerRadius);
        painter.fillPath(path, background_);
    }
    if (!symbol_) return;
    const qreal ratio = devicePixelRatioF();
    // The ratio changes when the window moves to a screen with another scale, and the cached
    // pixmap would then look blurred or too coarse.
    if (symbolPixmap_.isNull() || symbolPixmap_.devicePixelRatio() != ratio)
        symbolPixmap_ = symbol_->pixmap(pointSize_, tint_, ratio);
    // Centres by logical size: 28 pixels at ratio 2 count as 14, which in a button 24 wide starts
    // at 5.
    const QSizeF size = symbolPixmap_.deviceIndependentSize();
    painter.drawPixmap(QPointF((width() - size.width()) / 2, (height() - size.height()) / 2), symbolPixmap_);
}

void ChromeButton::report(bool active) const {
    if (onHoverChanged) onHoverChanged(active);
}

void ChromeButton::enterEvent(QEnterEvent*) {
    isHovering_ = true;
    updateChrome();
    report(true);
}

void ChromeButton::leaveEvent(QEvent*) {
    isHovering_ = false;
    updateChrome();
    // Asks the window for its focus widget instead of calling hasFocus(), which would be false
    // while the window is inactive.
    report(window()->focusWidget() == this);
}

void ChromeButton::focusInEvent(QFocusEvent* event) {
    QAbstractButton::focusInEvent(event);
    report(true);
}

void ChromeButton::focusOutEvent(QFocusEvent* event) {
    QAbstractButton::focusOutEvent(event);
    // Losing focus leaves the button active as long as the pointer is still over it.
    report(isHovering_);
}

void ChromeButton::changeEvent(QEvent* event) {
    QAbstractButton::changeEvent(event);
    // These changes alter the palette or the enabled flag that updateChrome() reads, and no button
    // signal announces them.
    switch (event->type()) {
    case QEvent::EnabledChange:
    case QEvent::PaletteChange:
    case QEvent::ApplicationPaletteChange:
    case QEvent::StyleChange:
    case QEvent::ThemeChange:
        updateChrome();
        break;
    default:
        break;
    }
}

} // namespace zentrope

#include "SymbolImage.h"

#include "Bundle.h"
#include "ZentropeLogging.h"

#include <QApplication>
#include <QDir>
#include <QHash>
#include <QIconEngine>
#include <QImage>
#include <QPainter>
#include <QStyle>
#include <QStyleOption>
#include <QSvgRenderer>

#include <algorithm>
#include <cmath>

namespace zentrope {

ZENTROPE_LOGGING_CATEGORY(lcSymbols, "symbols")

namespace {

constexpr double kCanvasUnits = 24;
constexpr double kInkUnits = 20;

// Dot-separated words of lower-case letters and digits ("doc.on.doc"). Checked by hand: every
// menu icon asks at start, and a regular expression would bring the expression engine in with it.
bool isSymbolName(const QString& name) {
    const QStringList words = name.split(u'.');
    return std::all_of(words.cbegin(), words.cend(), [](const QString& word) {
        return !word.isEmpty() && std::all_of(word.cbegin(), word.cend(), [](QChar c) {
            return (c >= u'a' && c <= u'z') || (c >= u'0' && c <= u'9');
        });
    });
}

// One parsed drawing per name for the life of the process; missing names are remembered too,
// so a missing drawing is reported once rather than on every repaint.
std::shared_ptr<QSvgRenderer> renderer(const QString& name) {
    static QHash<QString, std::shared_ptr<QSvgRenderer>> cache;
    if (const auto it = cache.constFind(name); it != cache.cend()) return it.value();

    std::shared_ptr<QSvgRenderer> loaded;
    if (isSymbolName(name)) {
        const QString path = QDir(platform::Bundle::main().resourcesPath())
                                 .filePath(QStringLiteral("symbols/%1.svg").arg(name));
        loaded = std::make_shared<QSvgRenderer>(path);
        if (!loaded->isValid()) loaded.reset();
    }
    if (!loaded) qCWarning(lcSymbols) << "No drawing for symbol" << name;
    cache.insert(name, loaded);
    return loaded;
}

// Draws on first use, for each size, pixel ratio and mode asked for, and keeps each drawing. A
// drawing made ahead (every ratio, at start) would be resident for the life of the process,
// though most are never shown.
class SymbolIconEngine final : public QIconEngine {
public:
    SymbolIconEngine(QString name, double pointSize, QColor tint)
        : name_(std::move(name)), pointSize_(pointSize), tint_(tint) {}

    QIconEngine* clone() const override { return new SymbolIconEngine(*this); }

    QSize actualSize(const QSize& size, QIcon::Mode, QIcon::State) override {
        const int side = static_cast<int>(std::ceil(SymbolImage::size(pointSize_).width()));
        return QSize(side, side).boundedTo(size);
    }

    void paint(QPainter* painter, const QRect& rect, QIcon::Mode mode, QIcon::State state) override {
        painter->drawPixmap(rect, pixmap(rect.size(), mode, state));
    }

    QPixmap pixmap(const QSize& size, QIcon::Mode mode, QIcon::State state) override {
        return scaledPixmap(size, mode, state, 1);
    }

    // `size` is in device pixels.
    QPixmap scaledPixmap(const QSize& size, QIcon::Mode mode, QIcon::State, qreal scale) override {
        const QString key = QStringLiteral("%1x%2@%3/%4").arg(size.width()).arg(size.height()).arg(scale).arg(int(mode));
        if (const auto it = drawn_.constFind(key); it != drawn_.cend()) return *it;
        const std::optional<SymbolImage> symbol = SymbolImage::named(name_);
        if (!symbol) return {};
        QPixmap drawn = symbol->pixmap(pointSize_, tint_, scale);
        if (drawn.width() > size.width() || drawn.height() > size.height())
            drawn = drawn.scaled(size, Qt::KeepAspectRatio, Qt::SmoothTransformation);
        // Disabled and selected looks come from the style, as for any other icon.
        if (mode != QIcon::Normal && qobject_cast<QApplication*>(QCoreApplication::instance())) {
            QStyleOption option(0);
            option.palette = QGuiApplication::palette();
            drawn = QApplication::style()->generatedIconPixmap(mode, drawn, &option);
        }
        drawn_.insert(key, drawn);
        return drawn;
    }

private:
    QString name_;
    double pointSize_;
    QColor tint_;
    QHash<QString, QPixmap> drawn_;
};

} // namespace

SymbolImage::SymbolImage(QString name, QString accessibilityDescription, std::shared_ptr<QSvgRenderer> renderer)
    : name_(std::move(name)), accessibilityDescription_(std::move(accessibilityDescription)),
      renderer_(std::move(renderer)) {}

std::optional<SymbolImage> SymbolImage::named(const QString& name, const QString& accessibilityDescription) {
    auto loaded = renderer(name);
    if (!loaded) return std::nullopt;
    return SymbolImage(name, accessibilityDescription, std::move(loaded));
}

QSizeF SymbolImage::size(double pointSize) {
    const double side = pointSize * kCanvasUnits / kInkUnits;
    return {side, side};
}

QIcon SymbolImage::icon(const QString& name, double pointSize, const QColor& tint) {
    return QIcon(new SymbolIconEngine(name, pointSize, tint));
}

QPixmap SymbolImage::pixmap(double pointSize, const QColor& tint, qreal devicePixelRatio) const {
    const QSizeF points = size(pointSize);
    const QSize pixels(static_cast<int>(std::ceil(points.width() * devicePixelRatio)),
                       static_cast<int>(std::ceil(points.height() * devicePixelRatio)));
    QImage image(pixels, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    {
        QPainter painter(&image);
        painter.setRenderHint(QPainter::Antialiasing);
        renderer_->render(&painter, QRectF(QPointF(0, 0), QSizeF(pixels)));
        painter.setCompositionMode(QPainter::CompositionMode_SourceIn);
        painter.fillRect(image.rect(), tint);
    }
    // An image keeps the engine that painted it, with its rasteriser's buffers (tens of
    // kilobytes, far more than a symbol's pixels), for as long as its pixels live; menus keep
    // their icons for good, so the pixmap takes a copy without it.
    QPixmap result = QPixmap::fromImage(image.copy());
    result.setDevicePixelRatio(devicePixelRatio);
    return result;
}

} // namespace zentrope

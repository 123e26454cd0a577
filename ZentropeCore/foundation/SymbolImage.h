#pragma once

#include <QColor>
#include <QIcon>
#include <QPixmap>
#include <QSizeF>
#include <QString>

#include <memory>
#include <optional>

class QSvgRenderer;

namespace zentrope {

// A named symbol drawn as a template: the drawing's shape is kept and its colour replaced by
// the tint the caller asks for, so one drawing serves every state and appearance. Drawings
// live in the bundle's "symbols" folder as "<name>.svg" on a 24 by 24 canvas ("info.circle",
// "doc.on.doc", …). Main thread only.
class SymbolImage {
public:
    // The symbol of that name, or none when the bundle has no readable drawing for it.
    static std::optional<SymbolImage> named(const QString& name, const QString& accessibilityDescription = {});

    const QString& name() const { return name_; }
    const QString& accessibilityDescription() const { return accessibilityDescription_; }

    // The square a symbol of the point size occupies, in points. The drawings leave a
    // 2-unit margin in their 24-unit canvas, so the ink itself spans the point size.
    static QSizeF size(double pointSize);

    // The drawing at the point size, every painted pixel in the tint (its alpha kept).
    QPixmap pixmap(double pointSize, const QColor& tint, qreal devicePixelRatio = 1) const;
    // The named symbol as an icon that reads and draws the drawing when first shown, at the pixel
    // ratio and mode it is shown in, and keeps what it drew: menus made at start read and draw
    // nothing until they open. Blank when the bundle has no drawing of that name.
    static QIcon icon(const QString& name, double pointSize, const QColor& tint);

private:
    SymbolImage(QString name, QString accessibilityDescription, std::shared_ptr<QSvgRenderer> renderer);

    QString name_;
    QString accessibilityDescription_;
    std::shared_ptr<QSvgRenderer> renderer_;
};

} // namespace zentrope

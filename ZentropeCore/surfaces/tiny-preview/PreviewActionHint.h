#pragma once

#include <QWidget>

#include <optional>

class QLabel;

namespace zentrope {

// The name and keys of the hovered footer action, on a rounded panel centred over the image.
// It never takes the mouse; under reduced transparency its fill is opaque.
class PreviewActionHint : public QWidget {
public:
    explicit PreviewActionHint(QWidget* parent = nullptr);

    void show(const std::optional<QString>& text);
    // Sizes and centres the hint in the image area (the parent's coordinates).
    void fit(const QRectF& area);
    QString text() const;
    QColor fillColor() const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
};

} // namespace zentrope

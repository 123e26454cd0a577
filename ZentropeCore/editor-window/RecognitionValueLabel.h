#pragma once

#include <QString>
#include <QWidget>

namespace zentrope {

// The address or payload of a result row: wraps anywhere (addresses have no spaces to break
// at), shows at most two lines and, when the text needs more, cuts it in the middle with an
// ellipsis. Its tooltip and accessible name are always the whole text.
class RecognitionValueLabel : public QWidget {
public:
    static constexpr int maximumLines = 2;

    explicit RecognitionValueLabel(const QString& text, QWidget* parent = nullptr);

    const QString& text() const { return text_; }
    // The text as shown at a width: whole when it fits in two lines, otherwise cut in the middle.
    QString displayedText(double width) const;
    // The height the shown text needs at a width, raised to a whole point.
    double fittingHeight(double width) const;

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    // The lines the text takes at a width, with the height they need.
    int lineCount(const QString& text, double width, double* height = nullptr) const;

    QString text_;
};

} // namespace zentrope

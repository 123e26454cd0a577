#pragma once

#include <QColor>
#include <QWidget>

class QLabel;

namespace zentrope {

// The small accent-tinted badge beside the transcript title. The owner fixes its frame and
// writes the label's text; the label spans the full width, so any text stays centred.
class RecognitionCountPill : public QWidget {
public:
    explicit RecognitionCountPill(QWidget* parent = nullptr);

    QLabel* label() const { return label_; }

protected:
    void resizeEvent(QResizeEvent* event) override;
    void paintEvent(QPaintEvent* event) override;

private:
    QLabel* label_;
    QColor fill_;
};

} // namespace zentrope

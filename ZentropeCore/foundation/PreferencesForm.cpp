#include "PreferencesForm.h"

#include "Appearance.h"

#include "PreferencesInfoButton.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QFrame>
#include <QHBoxLayout>
#include <QPainter>
#include <QPainterPath>
#include <QStyle>
#include <QVBoxLayout>

namespace zentrope {

namespace {

constexpr double kGroupCornerRadius = 10;
constexpr int kSeparatorInset = 12;
constexpr int kFootnoteWidth = 532;
constexpr int kRowTextWidth = 516;
constexpr int kRowMinimumHeight = 44;

QColor white(double alpha) { return QColor::fromRgbF(1, 1, 1, static_cast<float>(alpha)); }
QColor black(double alpha) { return QColor::fromRgbF(0, 0, 0, static_cast<float>(alpha)); }

QFont systemFont(int pixelSize, QFont::Weight weight = QFont::Normal) {
    QFont font = QApplication::font();
    font.setPixelSize(pixelSize);
    font.setWeight(weight);
    return font;
}

// Secondary text follows the palette's placeholder colour, so it recolours with the palette.
void makeSecondary(QLabel* label) { label->setForegroundRole(QPalette::PlaceholderText); }

// A wrapping label of a fixed width answers every question about its height with the height of
// its text wrapped at that width. Layouts that place it by an alignment asked for its height at
// their own, wider width, and gave it a line too few, cutting the first and last lines of a
// translation one line longer than English.
class WrappingLabel final : public QLabel {
public:
    WrappingLabel(const QString& text, int width) : QLabel(text) {
        // Also the system's reasons for a failure, which may name files.
        setTextFormat(Qt::PlainText);
        setWordWrap(true);
        setFixedWidth(width);
    }
    int heightForWidth(int) const override { return QLabel::heightForWidth(width()); }
    QSize sizeHint() const override { return {width(), heightForWidth(width())}; }
    QSize minimumSizeHint() const override { return sizeHint(); }
};

QLabel* wrappingLabel(const QString& text, int width) {
    auto* label = new WrappingLabel(text, width);
    makeSecondary(label);
    return label;
}

template <typename Layout>
Layout* layoutOn(QWidget* widget, int spacing, QMargins margins) {
    auto* layout = new Layout(widget);
    layout->setSpacing(spacing);
    layout->setContentsMargins(margins);
    return layout;
}

QWidget* inset(QWidget* content, QMargins margins) {
    auto* box = new QWidget;
    layoutOn<QVBoxLayout>(box, 0, margins)->addWidget(content);
    return box;
}

// The rounded box behind a section's rows; paints with the palette it has at the time, so an
// appearance change recolours it.
class GroupBox final : public QWidget {
public:
    GroupBox() { setObjectName(PreferencesForm::groupBoxName); }

protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        QPainterPath path;
        path.addRoundedRect(QRectF(rect()).adjusted(0.5, 0.5, -0.5, -0.5), kGroupCornerRadius, kGroupCornerRadius);
        painter.fillPath(path, PreferencesForm::groupFill(palette()));
        painter.setPen(QPen(PreferencesForm::groupBorder(palette()), 1));
        painter.drawPath(path);
    }
};

QWidget* separator() {
    auto* holder = new QWidget;
    holder->setObjectName(PreferencesForm::separatorName);
    holder->setFixedSize(PreferencesForm::groupWidth, 1);
    auto* line = new QFrame;
    line->setFrameShape(QFrame::HLine);
    line->setFrameShadow(QFrame::Plain);
    line->setFixedHeight(1);
    line->setForegroundRole(QPalette::Mid);
    layoutOn<QHBoxLayout>(holder, 0, QMargins(kSeparatorInset, 0, kSeparatorInset, 0))->addWidget(line);
    return holder;
}

// Hands the wheel of an unfocused control up its parents, as an unused wheel would travel, until
// one (the scrolling area) takes it.
class WheelToParent final : public QObject {
public:
    using QObject::QObject;
    bool eventFilter(QObject* watched, QEvent* event) override {
        auto* widget = qobject_cast<QWidget*>(watched);
        if (event->type() != QEvent::Wheel || !widget || widget->hasFocus()) return false;
        for (QWidget* parent = widget->parentWidget(); parent; parent = parent->parentWidget()) {
            event->ignore();
            QCoreApplication::sendEvent(parent, event);
            if (event->isAccepted() || parent->isWindow()) break;
        }
        // Taken here either way, so the control never sees it.
        event->accept();
        return true;
    }
};

} // namespace

PreferencesForm::ElidingLabel::ElidingLabel(Qt::TextElideMode mode, const QString& text, QWidget* parent)
    : QLabel(text, parent), mode_(mode) {
    // Folders, app names and matched values appear here as they are, markup included.
    setTextFormat(Qt::PlainText);
}

QString PreferencesForm::ElidingLabel::displayedText() const {
    return fontMetrics().elidedText(text(), mode_, contentsRect().width());
}

QSize PreferencesForm::ElidingLabel::minimumSizeHint() const {
    return {fontMetrics().horizontalAdvance(QStringLiteral("…")), QLabel::minimumSizeHint().height()};
}

void PreferencesForm::ElidingLabel::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    style()->drawItemText(&painter, contentsRect(), alignment() | Qt::TextSingleLine, palette(), isEnabled(),
                          displayedText(), foregroundRole());
}

QColor PreferencesForm::groupFill(const QPalette& palette) { return platform::Appearance::isDarkPalette(palette) ? white(0.05) : white(0.7); }

QColor PreferencesForm::groupBorder(const QPalette& palette) { return platform::Appearance::isDarkPalette(palette) ? white(0.08) : black(0.08); }

QWidget* PreferencesForm::pane(const QList<QWidget*>& sections) {
    auto* container = new QWidget;
    auto* stack = layoutOn<QVBoxLayout>(container, 22, QMargins(20, 20, 20, 24));
    for (QWidget* section : sections) stack->addWidget(section, 0, Qt::AlignLeft);
    container->setFixedWidth(paneWidth);
    return container;
}

QWidget* PreferencesForm::section(const std::optional<QString>& title, const QList<QWidget*>& rows,
                                  QWidget* footnote) {
    auto* box = new GroupBox;
    box->setFixedWidth(groupWidth);
    auto* inner = layoutOn<QVBoxLayout>(box, 0, QMargins());
    for (qsizetype i = 0; i < rows.size(); ++i) {
        if (i > 0) inner->addWidget(separator());
        rows[i]->setFixedWidth(groupWidth);
        inner->addWidget(rows[i]);
    }

    auto* outer = new QWidget;
    auto* stack = layoutOn<QVBoxLayout>(outer, 8, QMargins());
    if (title) {
        auto* label = new QLabel(*title);
        label->setFont(systemFont(13, QFont::DemiBold));
        stack->addWidget(inset(label, QMargins(4, 0, 0, 0)), 0, Qt::AlignLeft);
    }
    stack->addWidget(box, 0, Qt::AlignLeft);
    if (footnote) stack->addWidget(inset(footnote, QMargins(4, 0, 0, 0)), 0, Qt::AlignLeft);
    return outer;
}

QWidget* PreferencesForm::row(const QString& title, const std::optional<QString>& info, QWidget* detail,
                              QWidget* control) {
    auto* titleLabel = new ElidingLabel(Qt::ElideRight, title);
    auto* titleLine = new QWidget;
    auto* titleLayout = layoutOn<QHBoxLayout>(titleLine, 4, QMargins());
    titleLayout->addWidget(titleLabel, 0, Qt::AlignVCenter);
    if (info) titleLayout->addWidget(new PreferencesInfoButton(*info, title), 0, Qt::AlignVCenter);
    titleLayout->addStretch(1);

    auto* column = new QWidget;
    auto* columnLayout = layoutOn<QVBoxLayout>(column, 2, QMargins());
    columnLayout->addWidget(titleLine);
    if (detail) columnLayout->addWidget(detail, 0, Qt::AlignLeft);
    column->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);

    auto* rowWidget = new QWidget;
    auto* rowLayout = layoutOn<QHBoxLayout>(rowWidget, 16, QMargins(12, 8, 12, 8));
    rowLayout->addWidget(column, 1, Qt::AlignVCenter);
    if (control) {
        control->setSizePolicy(QSizePolicy::Fixed, control->sizePolicy().verticalPolicy());
        rowLayout->addWidget(control, 0, Qt::AlignVCenter);
    }
    rowWidget->setMinimumHeight(kRowMinimumHeight);
    return rowWidget;
}

void PreferencesForm::setTextColour(QLabel* label, const QColor& colour) {
    QPalette palette = label->palette();
    palette.setColor(label->foregroundRole(), colour);
    label->setPalette(palette);
}

QLabel* PreferencesForm::detailLabel(const QString& text) {
    auto* label = new ElidingLabel(Qt::ElideMiddle, text);
    label->setFont(systemFont(11));
    makeSecondary(label);
    return label;
}

QLabel* PreferencesForm::footnote(const QString& text) {
    QLabel* label = wrappingLabel(text, kFootnoteWidth);
    label->setFont(systemFont(11));
    return label;
}

QWidget* PreferencesForm::textRow(const QString& text) {
    return inset(wrappingLabel(text, kRowTextWidth), QMargins(12, 10, 12, 10));
}

QWidget* PreferencesForm::noteRow(const QString& text) {
    // Wraps at whatever width the row is given: notes sit in boxes narrower than a section.
    auto* label = new QLabel(text);
    label->setWordWrap(true);
    makeSecondary(label);
    label->setFont(systemFont(11));
    return inset(label, QMargins(12, 8, 12, 8));
}

QWidget* PreferencesForm::centredRow(QWidget* view) {
    auto* box = new QWidget;
    layoutOn<QVBoxLayout>(box, 0, QMargins(12, 10, 12, 10))->addWidget(view, 0, Qt::AlignHCenter);
    return box;
}

void PreferencesForm::prepareSwitch(QAbstractButton* control, const QString& accessibilityLabel,
                                    std::function<void(bool)> action) {
    control->setAccessibleName(accessibilityLabel);
    if (action) QObject::connect(control, &QAbstractButton::clicked, control, std::move(action));
}

void PreferencesForm::letWheelScroll(QWidget* root) {
    static WheelToParent* const filter = new WheelToParent(qApp);
    QList<QWidget*> controls;
    for (QComboBox* popup : root->findChildren<QComboBox*>()) controls << popup;
    for (QAbstractSpinBox* field : root->findChildren<QAbstractSpinBox*>()) controls << field;
    for (QWidget* control : controls) {
        // The default focus policy would let the wheel itself focus the control.
        control->setFocusPolicy(Qt::StrongFocus);
        control->installEventFilter(filter);
    }
}

} // namespace zentrope

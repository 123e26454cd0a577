#pragma once

#include <QAbstractButton>
#include <QColor>
#include <QLabel>
#include <QList>
#include <QPalette>
#include <QString>

#include <functional>
#include <optional>

namespace zentrope {

// Builders of the views every preferences pane is made of, so that all panes share one look:
// a fixed-width pane of titled sections, each a rounded box of rows separated by inset
// hairlines, each row a title (with optional info button and detail line) on the left and a
// control on the right. The builders only make and lay out views. Main thread only.
class PreferencesForm {
public:
    static constexpr int paneWidth = 580;
    static constexpr int groupWidth = 540;

    // Object names of the parts a pane is made of, for styling and inspection.
    static constexpr const char* groupBoxName = "preferencesGroupBox";
    static constexpr const char* separatorName = "preferencesSeparator";

    // A label that draws its text shortened with an ellipsis when it does not fit, and that
    // may be made narrower than its text. setText() works through QLabel as usual.
    class ElidingLabel : public QLabel {
    public:
        explicit ElidingLabel(Qt::TextElideMode mode, const QString& text = {}, QWidget* parent = nullptr);
        // The text as drawn at the current width.
        QString displayedText() const;
        QSize minimumSizeHint() const override;

    protected:
        void paintEvent(QPaintEvent* event) override;

    private:
        Qt::TextElideMode mode_;
    };

    PreferencesForm() = delete;

    // Section box colours for a palette: a dark palette (dark window colour) gets white at
    // 5% fill and 8% border; a light one white at 70% fill and black at 8% border.
    static QColor groupFill(const QPalette& palette);
    static QColor groupBorder(const QPalette& palette);

    // The sections stacked in a pane 580 wide.
    static QWidget* pane(const QList<QWidget*>& sections);
    // An optional title, a rounded box of the rows, and an optional footnote view below.
    static QWidget* section(const std::optional<QString>& title, const QList<QWidget*>& rows,
                            QWidget* footnote = nullptr);
    // One setting row: title (with an info button when `info` is given) and optional detail
    // on the left, the optional control on the right.
    static QWidget* row(const QString& title, const std::optional<QString>& info = std::nullopt,
                        QWidget* detail = nullptr, QWidget* control = nullptr);
    // Colours the label's text in the role it draws with (secondary labels draw with the
    // placeholder role, so a plain text colour would not show).
    static void setTextColour(QLabel* label, const QColor& colour);
    // The small grey line under a row title, shortened in the middle when too long.
    static QLabel* detailLabel(const QString& text = {});
    // The small grey wrapping text under a section.
    static QLabel* footnote(const QString& text);
    // A row of wrapping explanatory text.
    static QWidget* textRow(const QString& text);
    // A row of small note text wrapped at the width it is given.
    static QWidget* noteRow(const QString& text);
    // A row that centres one view.
    static QWidget* centredRow(QWidget* view);
    // Pop-ups and number fields under the root take the wheel only once focused; before that the
    // wheel scrolls the pane, so scrolling past a control never changes a setting.
    static void letWheelScroll(QWidget* root);

    // Prepares a switch for a row: its accessible name, and the action run with the new
    // state whenever the user flips it. Returns the same switch.
    template <typename Switch>
    static Switch* switchControl(Switch* control, const QString& accessibilityLabel,
                                 std::function<void(bool)> action) {
        prepareSwitch(control, accessibilityLabel, std::move(action));
        return control;
    }

private:
    static void prepareSwitch(QAbstractButton* control, const QString& accessibilityLabel,
                              std::function<void(bool)> action);
};

} // namespace zentrope

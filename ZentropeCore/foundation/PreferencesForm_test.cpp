/*
 * Builds real preferences views, lays them out and measures the result: widths, insets,
 * separators, shortened texts and colours. Geometry tests own just the root widget and run
 * layOut() before measuring, since the builders leave layouts pending. The wheel and popover tests
 * show a window instead, because they depend on scrolling and visibility. Expected positions are
 * written as plain numbers, so changing a width or margin in the form means changing them here
 * too.
 */
#include "PreferencesForm.h"
#include "PreferencesInfoButton.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QLayout>
#include <QPushButton>
#include <QScrollArea>
#include <QScrollBar>
#include <QVBoxLayout>
#include <QWheelEvent>

#include <gtest/gtest.h>

#include <memory>

using namespace zentrope;

namespace {

// Lays a built view out as it would be once shown.
void layOut(QWidget* widget) {
    // Layouts normally settle on show or through the event loop. Neither happens here, so they are
    // activated by hand; otherwise the tests would read stale geometry.
    widget->adjustSize();
    for (QLayout* layout : widget->findChildren<QLayout*>()) layout->activate();
    if (widget->layout()) widget->layout()->activate();
}

// The rows have no parent yet: the caller must pass them to a section, whose layout takes them
// over.
QList<QWidget*> rows(int count) {
    QList<QWidget*> result;
    for (int i = 0; i < count; ++i) result.append(PreferencesForm::row(QStringLiteral("Row %1").arg(i)));
    return result;
}

QWidget* childInLayout(QWidget* widget, int index) {
    QLayoutItem* item = widget->layout()->itemAt(index);
    // Null for an index past the end, and also for an item that is not a widget, such as a
    // stretch.
    return item ? item->widget() : nullptr;
}

QString elided(const PreferencesForm::ElidingLabel* label) { return label->displayedText(); }

} // namespace

TEST(PreferencesForm, SeparatorsOnlyBetweenRowsInsetAtBothEnds) {
    // A separator precedes each row but the first, so one row gives none and three rows give two.
    for (const auto& [count, separators] : {std::pair{1, 0}, std::pair{3, 2}}) {
        std::unique_ptr<QWidget> section(PreferencesForm::section(QStringLiteral("General"), rows(count)));
        layOut(section.get());
        const auto found = section->findChildren<QWidget*>(PreferencesForm::separatorName);
        ASSERT_EQ(found.size(), separators) << count;
        for (QWidget* separator : found) {
            EXPECT_EQ(separator->size(), QSize(540, 1));
            // The separator is a full-width holder and the visible line is its child. With 12 off
            // each end of 540 the line runs from 12 to 527, as QRect::right() is the last pixel
            // inside.
            const auto* line = separator->findChild<QWidget*>();
            ASSERT_TRUE(line);
            EXPECT_EQ(line->geometry().left(), 12);
            EXPECT_EQ(line->geometry().right(), 540 - 12 - 1);
        }
        const auto* box = section->findChild<QWidget*>(PreferencesForm::groupBoxName);
        ASSERT_TRUE(box);
        EXPECT_EQ(box->width(), 540);
        // Rows and separators share one layout: three rows and two separators make five items.
        EXPECT_EQ(box->layout()->count(), count + separators);
    }
}

TEST(PreferencesForm, SectionTitleAndFootnoteFrameTheBox) {
    // Without a title or footnote no empty placeholder may be left in the layout, where it would
    // add spacing around the box.
    std::unique_ptr<QWidget> bare(PreferencesForm::section(std::nullopt, rows(2)));
    EXPECT_EQ(bare->layout()->count(), 1);
    EXPECT_EQ(childInLayout(bare.get(), 0)->objectName(), PreferencesForm::groupBoxName);

    std::unique_ptr<QWidget> full(
        PreferencesForm::section(QStringLiteral("Output"), rows(2), PreferencesForm::footnote(QStringLiteral("Note"))));
    ASSERT_EQ(full->layout()->count(), 3);
    EXPECT_EQ(childInLayout(full.get(), 1)->objectName(), PreferencesForm::groupBoxName);
    // Title and footnote each sit inside an indenting wrapper, so the label is looked up below the
    // layout's item.
    EXPECT_EQ(childInLayout(full.get(), 0)->findChild<QLabel*>()->font().weight(), QFont::DemiBold);
    EXPECT_EQ(childInLayout(full.get(), 2)->findChild<QLabel*>()->text(), "Note");
}

TEST(PreferencesForm, RowKeepsItsInsetsAndHeightWithoutControl) {
    std::unique_ptr<QWidget> row(PreferencesForm::row(QStringLiteral("Launch at login")));
    row->setFixedWidth(540);
    layOut(row.get());
    EXPECT_GE(row->height(), 44);
    EXPECT_EQ(row->layout()->contentsMargins(), QMargins(12, 8, 12, 8));
}

TEST(PreferencesForm, LongTextsShortenAndNeverPushTheControlOut) {
    // Both texts are far wider than the 516 left inside the row's margins, so each must give way
    // to the button.
    auto* detail = PreferencesForm::detailLabel(QStringLiteral("/home/someone/") + QString(200, QLatin1Char('d')) +
                                                QStringLiteral("/Screenshots"));
    auto* control = new QPushButton(QStringLiteral("Choose…"));
    const QString title = QString(30, QLatin1Char('T')) + QStringLiteral(" a very long title ") + QString(60, QLatin1Char('t'));
    std::unique_ptr<QWidget> row(PreferencesForm::row(title, std::nullopt, detail, control));
    row->setFixedWidth(540);
    layOut(row.get());

    // The button keeps its preferred width and ends inside the right margin, at 527 or before.
    EXPECT_EQ(control->width(), control->sizeHint().width());
    EXPECT_LE(control->geometry().right(), 540 - 12 - 1);

    // The row holds two eliding labels; the one that is not the detail is the title.
    const PreferencesForm::ElidingLabel* titleLabel = nullptr;
    for (const auto* label : row->findChildren<PreferencesForm::ElidingLabel*>())
        if (label != detail) titleLabel = label;
    ASSERT_TRUE(titleLabel);
    const QString shownTitle = elided(titleLabel);
    EXPECT_TRUE(shownTitle.endsWith(QChar(0x2026))) << shownTitle.toStdString();
    EXPECT_TRUE(shownTitle.startsWith(QStringLiteral("TTT")));

    // detailLabel() returns a plain QLabel pointer, but the object it makes is an ElidingLabel, so
    // the cast holds. Shortening in the middle keeps both the start of the path and its last
    // folder.
    const QString shownDetail = elided(static_cast<PreferencesForm::ElidingLabel*>(detail));
    EXPECT_TRUE(shownDetail.startsWith(QStringLiteral("/home/"))) << shownDetail.toStdString();
    EXPECT_TRUE(shownDetail.endsWith(QStringLiteral("/Screenshots"))) << shownDetail.toStdString();
    EXPECT_TRUE(shownDetail.contains(QChar(0x2026)));
}

TEST(PreferencesForm, GroupColoursFollowTheAppearance) {
    QPalette dark;
    // Only the window colour is set, as that is what decides between dark and light.
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QPalette light;
    light.setColor(QPalette::Window, QColor(236, 236, 236));
    EXPECT_EQ(PreferencesForm::groupFill(dark), QColor::fromRgbF(1, 1, 1, 0.05f));
    EXPECT_EQ(PreferencesForm::groupBorder(dark), QColor::fromRgbF(1, 1, 1, 0.08f));
    EXPECT_EQ(PreferencesForm::groupFill(light), QColor::fromRgbF(1, 1, 1, 0.7f));
    EXPECT_EQ(PreferencesForm::groupBorder(light), QColor::fromRgbF(0, 0, 0, 0.08f));
}

TEST(PreferencesForm, PaneHasTheFixedWidth) {
    std::unique_ptr<QWidget> pane(PreferencesForm::pane({PreferencesForm::section(QStringLiteral("A"), rows(1)),
                                                         PreferencesForm::section(std::nullopt, rows(2))}));
    layOut(pane.get());
    EXPECT_EQ(pane->width(), 580);
    // Mapped to the pane, each box starts at its left margin: 20 + 540 + 20 fills the 580.
    for (const auto* box : pane->findChildren<QWidget*>(PreferencesForm::groupBoxName))
        EXPECT_EQ(box->mapTo(pane.get(), QPoint()).x(), 20);
}

TEST(PreferencesForm, SwitchRunsItsActionOnlyWhenTheUserFlipsIt) {
    std::vector<bool> states;
    QCheckBox box;
    QCheckBox* prepared = PreferencesForm::switchControl(&box, QStringLiteral("Launch at login"),
                                                         [&](bool on) { states.push_back(on); });
    EXPECT_EQ(prepared, &box);
    EXPECT_EQ(box.accessibleName(), "Launch at login");
    // setChecked() does not emit clicked(), so this records nothing. The click() after it flips
    // the box from on to off, which leaves a single false.
    box.setChecked(true);
    box.click();
    EXPECT_EQ(states, std::vector<bool>{false});
}

TEST(PreferencesForm, WheelOverAnUnfocusedControlScrollsThePaneInsteadOfChangingIt) {
    QScrollArea area;
    area.resize(300, 200);
    auto* content = new QWidget;
    // Ten times the height of the area, so there is room to scroll for both controls.
    content->setFixedSize(280, 2000);
    auto* popup = new QComboBox(content);
    popup->addItems({"One", "Two", "Three"});
    // The middle entry, so a wheel step that reached the pop-up could move it and would be
    // noticed.
    popup->setCurrentIndex(1);
    auto* field = new QDoubleSpinBox(content);
    field->move(0, 40);
    field->setValue(5);
    area.setWidget(content);
    PreferencesForm::letWheelScroll(content);
    area.show();
    for (QWidget* control : QList<QWidget*>{popup, field}) {
        // Read anew for each control, since the wheel over the first has already moved the bar.
        const int before = area.verticalScrollBar()->value();
        const QPointF inside(5, 5);
        // One notch down: a negative delta raises the scroll bar's value. The event goes straight
        // to the control, so it meets the installed filter first.
        QWheelEvent wheel(inside, control->mapToGlobal(inside), {}, {0, -120}, Qt::NoButton, Qt::NoModifier,
                          Qt::NoScrollPhase, false);
        QApplication::sendEvent(control, &wheel);
        EXPECT_GT(area.verticalScrollBar()->value(), before) << control->metaObject()->className();
        // Had the control gained focus, the filter would let the next wheel through to it.
        EXPECT_FALSE(control->hasFocus());
    }
    EXPECT_EQ(popup->currentIndex(), 1);
    EXPECT_EQ(field->value(), 5);
    EXPECT_EQ(popup->focusPolicy(), Qt::StrongFocus);
}

TEST(PreferencesInfoButton, NamesItsRowAndTogglesAFreshPopover) {
    QWidget window;
    QWidget* row = PreferencesForm::row(QStringLiteral("Scrolling height"),
                                        QStringLiteral("How far a scrolling capture may grow."));
    (new QVBoxLayout(&window))->addWidget(row);
    window.show();
    auto* button = row->findChild<PreferencesInfoButton*>();
    ASSERT_TRUE(button);
    EXPECT_EQ(button->accessibleName(), "About Scrolling height");
    EXPECT_EQ(button->toolTip(), "How far a scrolling capture may grow.");

    button->click();
    // The popover deletes itself once closed, so it is held by a pointer that then turns null.
    QPointer<QWidget> first = button->popover();
    ASSERT_TRUE(first);
    EXPECT_TRUE(first->isVisible());
    const auto* label = first->findChild<QLabel*>();
    ASSERT_TRUE(label);
    EXPECT_EQ(label->width(), 280);
    EXPECT_TRUE(label->wordWrap());

    button->toggleInfo();
    QApplication::processEvents();
    // Deletion is deferred, so at this point the popover may be gone or merely hidden; both count
    // as closed.
    EXPECT_TRUE(!first || !first->isVisible());
    button->toggleInfo();
    ASSERT_TRUE(button->popover());
    // Reopening must build a new popover, not show the old one again.
    EXPECT_NE(button->popover(), first.data());
    button->toggleInfo();
}

/*
 * Checks what reaches the clipboard or a drag when the owner allows, refuses or is absent. The
 * selection is copied by direct call, by key event and through the real context menu, while a
 * counter records how often the owner was asked. The clipboard is the application's own and shared
 * by the tests, so each clears it before copying.
 */
#include "SelectableTextView.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QKeyEvent>
#include <QMenu>
#include <QMimeData>
#include <QTimer>

#include <gtest/gtest.h>

#include <memory>
#include <optional>

using namespace zentrope;

namespace {

// What a drag or the X11 selection would carry, reached as Qt reaches it.
class ExposedTextView : public SelectableTextView {
public:
    using SelectableTextView::createMimeDataFromSelection;
};

// Copy asks the owner and writes only on yes; a drag and the X11 selection never ask, and carry
// nothing while the owner withholds the text.
TEST(SelectableTextViewTest, theSelectionLeavesOnlyAsTheOwnerAllows) {
    // An empty optional leaves that callback unset, which is not the same as setting one that
    // returns false.
    struct Case {
        const char* name;
        std::optional<bool> allows;
        std::optional<bool> withholds;
        bool copies;
        bool carries;
    };
    const Case cases[] = {
        {"no owner", std::nullopt, std::nullopt, true, true},
        {"the owner says yes", true, false, true, true},
        {"the owner says no", false, true, false, false},
    };
    for (const Case& c : cases) {
        ExposedTextView view;
        view.setPlainText(QStringLiteral("someone@example.com"));
        int asked = 0;
        if (c.allows) view.mayCopy = [&] {
            ++asked;
            return *c.allows;
        };
        if (c.withholds) view.isWithheld = [&] { return *c.withholds; };
        QGuiApplication::clipboard()->clear();

        // With no selection the call returns before mayCopy, so the counter stays at 0 and the
        // later key press accounts for the single question.
        view.copySelection();
        EXPECT_EQ(asked, 0) << c.name << ": nothing selected, nothing asked";
        view.selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&view, &press);
        EXPECT_EQ(asked, c.allows ? 1 : 0) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copies ? QStringLiteral("someone@example.com") : QString()) << c.name;

        const std::unique_ptr<QMimeData> carried(view.createMimeDataFromSelection());
        // Withheld text still yields an object, only without text, so it can be dereferenced.
        EXPECT_EQ(carried->hasText(), c.carries) << c.name;
        EXPECT_EQ(asked, c.allows ? 1 : 0) << c.name << ": a drag never asks";
    }
}

// The context menu's Copy is the same Copy: it asks, and on no writes nothing.
TEST(SelectableTextViewTest, theContextMenusCopyAsksFirst) {
    SelectableTextView view;
    view.setPlainText(QStringLiteral("someone@example.com"));
    view.resize(200, 80);
    view.show();
    view.selectAll();
    int asked = 0;
    // isWithheld stays unset, so only this refusal can keep the clipboard empty.
    view.mayCopy = [&] {
        ++asked;
        return false;
    };
    QGuiApplication::clipboard()->clear();
    bool triggered = false;
    // The menu's exec blocks inside sendEvent, so the click on Copy is queued first and runs in
    // the menu's own event loop. Closing the menu at the end lets sendEvent return.
    QTimer::singleShot(0, [&] {
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        if (auto* copy = menu ? menu->findChild<QAction*>(QStringLiteral("edit-copy")) : nullptr) {
            copy->trigger();
            triggered = true;
        }
        if (menu) menu->close();
    });
    QContextMenuEvent click(QContextMenuEvent::Mouse, QPoint(10, 10), view.viewport()->mapToGlobal(QPoint(10, 10)));
    QApplication::sendEvent(view.viewport(), &click);
    ASSERT_TRUE(triggered) << "the menu has no Copy";
    EXPECT_EQ(asked, 1);
    EXPECT_TRUE(QGuiApplication::clipboard()->text().isEmpty());
}

} // namespace

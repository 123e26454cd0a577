#include "SelectableTextView.h"

#include <QApplication>
#include <QClipboard>
#include <QKeyEvent>
#include <QMimeData>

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

        view.copySelection();
        EXPECT_EQ(asked, 0) << c.name << ": nothing selected, nothing asked";
        view.selectAll();
        QKeyEvent press(QEvent::KeyPress, Qt::Key_C, Qt::ControlModifier);
        QApplication::sendEvent(&view, &press);
        EXPECT_EQ(asked, c.allows ? 1 : 0) << c.name;
        EXPECT_EQ(QGuiApplication::clipboard()->text(), c.copies ? QStringLiteral("someone@example.com") : QString()) << c.name;

        const std::unique_ptr<QMimeData> carried(view.createMimeDataFromSelection());
        EXPECT_EQ(carried->hasText(), c.carries) << c.name;
        EXPECT_EQ(asked, c.allows ? 1 : 0) << c.name << ": a drag never asks";
    }
}

} // namespace

/*
 * Checks the preview frame from outside: its size calculation, its layout in pixels, the size
 * text, hover hints and shortcuts. The tests use real child widgets and call hover callbacks and
 * performKeyEquivalent directly, so no pointer, focus or event loop takes part. What they read
 * back is geometry, label text and counters raised by the frame's callbacks.
 */
#include "PreviewFrameView.h"

#include "ChromeButton.h"
#include "FakeWindows.h"
#include "PreviewActionHint.h"
#include "PreviewFooterView.h"
#include "PreviewHeaderView.h"
#include "PreviewImageView.h"

#include <QKeyEvent>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

TEST(PreviewFrameView, preferredSizeFitsTheImageIntoAFixedWidthPanel) {
    struct Case { std::optional<QSizeF> image; QSize expected; };
    // The cases cover no image, one too small to enlarge, an exact fit, and limits by width and by
    // height. For 400 by 300 the factor is 0.8, so the height is 240 + 82 = 322; 400 by 2600 is
    // limited by height to 40 by 260, giving 342.
    const Case cases[] = {
        {std::nullopt, {340, 220}},   {QSizeF(10, 10), {340, 202}},  {QSizeF(320, 260), {340, 342}},
        {QSizeF(640, 520), {340, 342}}, {QSizeF(3200, 400), {340, 202}}, {QSizeF(400, 2600), {340, 342}},
        {QSizeF(1000, 500), {340, 242}}, {QSizeF(400, 300), {340, 322}},
    };
    for (const Case& c : cases)
        EXPECT_EQ(PreviewFrameView::preferredContentSize(c.image), c.expected)
            << (c.image ? c.image->width() : -1) << "x" << (c.image ? c.image->height() : -1);
}

TEST(PreviewFrameView, laysOutHeaderImageAndFooterAndNeverANegativeImage) {
    PreviewFrameView view;
    view.resize(340, 242);
    // Qt holds back resize events of a hidden widget until it is shown, and the layout runs from
    // those events.
    view.show();
    EXPECT_EQ(view.headerView()->geometry(), QRect(0, 0, 340, 34));
    EXPECT_EQ(view.footerView()->geometry(), QRect(0, 194, 340, 48));
    EXPECT_EQ(view.imageView()->geometry(), QRect(10, 34, 320, 160));
    PreviewFooterView* footer = view.footerView();
    EXPECT_EQ(footer->copyButton()->geometry(), QRect(8, 11, 28, 28));
    EXPECT_EQ(footer->pdfButton()->geometry(), QRect(38, 11, 28, 28));
    EXPECT_EQ(footer->saveButton()->geometry(), QRect(68, 11, 28, 28));
    EXPECT_EQ(footer->editButton()->geometry(), QRect(274, 11, 28, 28));
    EXPECT_EQ(footer->pinButton()->geometry(), QRect(304, 11, 28, 28));
    EXPECT_EQ(footer->workflowControl().button()->geometry(), QRect(149, 7, 42, 36));
    EXPECT_EQ(view.headerView()->closeButton()->geometry(), QRect(8, 6, 22, 22));
    EXPECT_EQ(view.headerView()->gripFrame(), QRectF(152, 14.5, 36, 5));
    // Header and footer need 82, more than the 60 given, so the image height must stop at zero.
    view.resize(340, 60);
    EXPECT_EQ(view.imageView()->height(), 0);
}

TEST(PreviewFrameView, sizeTextCutsTowardZero) {
    PreviewFrameView view;
    // The image is 4 by 3 on purpose different from the size passed in, which shows that the text
    // comes from the argument. Rounding would give 1920 for the width.
    view.updateContent(makeImageRef(QImage(4, 3, QImage::Format_RGBA8888_Premultiplied)), std::nullopt, QSizeF(1919.7, 1080.2));
    EXPECT_EQ(view.headerView()->sizeText(), QStringLiteral("1919 × 1080"));
}

TEST(PreviewFrameView, hoveredButtonsNameTheirKeysAndTheLaterEnterWins) {
    PreviewFrameView view;
    view.resize(340, 242);
    PreviewFooterView* footer = view.footerView();
    footer->copyButton()->onHoverChanged(true);
    EXPECT_EQ(view.actionHint()->text(), QStringLiteral("Copy (Ctrl+C)"));
    footer->pdfButton()->onHoverChanged(true);
    footer->copyButton()->onHoverChanged(false); // late exit of the previous button
    EXPECT_EQ(view.actionHint()->text(), QStringLiteral("Copy as PDF (Shift+Ctrl+C)"));
    // isHidden reads the hint's own flag; isVisible would be false here, as the frame itself is
    // never shown.
    EXPECT_FALSE(view.actionHint()->isHidden());
    footer->pinButton()->onHoverChanged(true);
    EXPECT_EQ(view.actionHint()->text(), QStringLiteral("Pin to Screen (Ctrl+P)"));
    // The run button has no entry in the footer's key list, but its hover takes the same route and
    // shows its own two-line description.
    footer->workflowControl().button()->onHoverChanged(true);
    EXPECT_EQ(view.actionHint()->text(), QStringLiteral("Run workflow (Return)\nChoose workflow (Ctrl+Return)"));

    // A new capture hides the hint until a button is entered again.
    view.updateContent(nullptr, std::nullopt, QSizeF(0, 0));
    EXPECT_TRUE(view.actionHint()->isHidden());
    EXPECT_EQ(footer->hoveredButton(), nullptr);
}

TEST(PreviewFrameView, keyEquivalentsFireTheirCallbacksOnlyWithCtrlAndTheRightShift) {
    PreviewFrameView view;
    int copies = 0, pdfs = 0, saves = 0;
    // Set after construction, so these also check that the children's callbacks read the frame's
    // members late.
    view.onCopy = [&] { ++copies; };
    view.onCopyPDF = [&] { ++pdfs; };
    view.onSave = [&] { ++saves; };
    auto press = [&](int key, Qt::KeyboardModifiers modifiers) {
        return view.performKeyEquivalent(QKeyEvent(QEvent::KeyPress, key, modifiers));
    };
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier));
    EXPECT_TRUE(press(Qt::Key_C, Qt::ControlModifier | Qt::ShiftModifier));
    EXPECT_TRUE(press(Qt::Key_S, Qt::ControlModifier));
    EXPECT_FALSE(press(Qt::Key_C, Qt::NoModifier));
    EXPECT_FALSE(press(Qt::Key_C, Qt::ControlModifier | Qt::AltModifier));
    // One count each proves that Shift separates the two C shortcuts and that the two refused
    // presses fired nothing.
    EXPECT_EQ(std::tie(copies, pdfs, saves), std::make_tuple(1, 1, 1));
}

} // namespace
} // namespace zentrope

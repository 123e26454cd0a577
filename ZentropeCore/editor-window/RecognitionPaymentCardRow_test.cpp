/*
 * Checks that the preview, the callbacks and the dragged PNG agree on masking, that the drag
 * provider outlives its row harmlessly, and how the row is laid out at ordinary and very small
 * sizes. The tests call the row's handlers and the drag button's functions directly, so no mouse
 * input or real drag is needed.
 */
#include "RecognitionPaymentCardRow.h"

#include "ChromeButton.h"
#include "EditorDragButton.h"
#include "PaymentCardRenderer.h"

#include <QCheckBox>

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zentrope {
namespace {

// The result of make is dereferenced unchecked, so the number has to be one it accepts.
const PaymentCard visaCard = *PaymentCard::make(u"4111111111111111"_s);

TEST(RecognitionPaymentCardRow, theCheckboxRevealsThePreviewAndEveryImageFollowsIt) {
    RecognitionPaymentCardRow row(visaCard);
    std::vector<std::pair<QString, bool>> calls;
    const auto record = [&calls](const char* what) {
        return [&calls, what](const PaymentCard&, bool flag) { calls.emplace_back(QString::fromLatin1(what), flag); };
    };
    row.onCopyImage = record("copy");
    row.onSaveImage = record("save");
    row.onRevealChanged = record("reveal");
    EXPECT_FALSE(row.showFullNumberButton()->isChecked());
    // Images are compared by content, so this relies on two renders of the same card with the same
    // flag being equal.
    EXPECT_EQ(row.previewImage(), *PaymentCardRenderer::render(visaCard, true));

    row.copyClicked();
    row.saveClicked();
    EXPECT_EQ(*row.dragButton()->pngDataProvider(), *PaymentCardRenderer::pngData(visaCard, true));
    // toggled is delivered during this call, so the preview and the flag have already changed on
    // the next line.
    row.showFullNumberButton()->setChecked(true);
    EXPECT_EQ(row.previewImage(), *PaymentCardRenderer::render(visaCard, false));
    row.copyClicked();
    row.saveClicked();
    EXPECT_EQ(*row.dragButton()->pngDataProvider(), *PaymentCardRenderer::pngData(visaCard, false));
    row.showFullNumberButton()->setChecked(false);

    // The flag's sense differs by entry: for copy and save true means masked, for reveal it means
    // the full number shows. Hence the first reveal is true while the copy after it is false.
    const std::vector<std::pair<QString, bool>> expected{{u"copy"_s, true},  {u"save"_s, true},  {u"reveal"_s, true},
                                                         {u"copy"_s, false}, {u"save"_s, false}, {u"reveal"_s, false}};
    EXPECT_EQ(calls, expected);
    EXPECT_EQ(row.previewImage(), *PaymentCardRenderer::render(visaCard, true));
}

TEST(RecognitionPaymentCardRow, aDroppedDragReportsTheFlagAndAGoneRowGivesNoData) {
    auto* row = new RecognitionPaymentCardRow(visaCard);
    // Starts empty, so a callback that never ran cannot pass for one that reported false.
    std::optional<bool> dropped;
    row->onDragCompleted = [&](const PaymentCard& card, bool masked) {
        EXPECT_EQ(card, visaCard);
        dropped = masked;
    };
    row->showFullNumberButton()->setChecked(true);
    row->dragButton()->onDragCompleted();
    EXPECT_EQ(dropped, false);
    // Copied first, because the button and the function it holds are destroyed with the row.
    const auto provider = row->dragButton()->pngDataProvider;
    delete row;
    EXPECT_FALSE(provider());
}

TEST(RecognitionPaymentCardRow, layoutKeepsThePreviewAtLeast100TallAndNeverNegative) {
    struct Case {
        int width;
        int height;
        QRect preview;
    };
    // Frames in Qt's top-left coordinates: the preview starts 38 above the bottom edge.
    const Case cases[] = {
        {360, 222, QRect(12, 10, 336, 174)},
        {360, 120, QRect(12, -18, 336, 100)},
        {20, 222, QRect(12, 10, 0, 174)},
    };
    for (const Case& c : cases) {
        RecognitionPaymentCardRow row(visaCard);
        // A hidden widget gets its resize event only when it is shown, so the row is shown first
        // to be laid out at once.
        row.show();
        row.resize(c.width, c.height);
        // For 360×120 the height 120 - 48 = 72 is raised to 100, which puts the top at 120 - 38 -
        // 100 = -18. For width 20, 20 - 24 is negative and becomes 0.
        EXPECT_EQ(row.imageView()->geometry(), c.preview) << c.width << "×" << c.height;
        EXPECT_EQ(row.dragButton()->geometry(), QRect(c.width - 38, c.height - 34, 24, 24));
    }
    EXPECT_EQ(RecognitionPaymentCardRow(visaCard).sizeHint().height(), 222);
}

} // namespace
} // namespace zentrope

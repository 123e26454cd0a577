/*
 * Builds a row for each payload, triggers both actions and checks what was copied, what was opened
 * and where the label lies. The link opener is shared state, so each pass swaps in a recorder and
 * puts the saved one back.
 */
#include "RecognitionQRRow.h"

#include "ChromeButton.h"
#include "FoundLinkActions.h"
#include "RecognitionValueLabel.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

namespace zentrope {
namespace {

TEST(RecognitionQRRow, onlyAWebPayloadGetsAnOpenButtonAndCopyKeepsThePayloadAsRead) {
    struct Case {
        QString payload;
        std::optional<QUrl> opens;
        int labelWidth;
    };
    // The label starts at 48 in a row 360 wide: with Copy alone it is 268 wide and ends at 316,
    // and Open takes 28 more, so it ends at 288.
    const Case cases[] = {
        {u"WIFI:S:home;T:WPA;P:secret;;"_s, std::nullopt, 360 - 92},
        {u"  https://example.com/menu \n"_s, QUrl(u"https://example.com/menu"_s), 360 - 120},
        {u"http://intranet/login"_s, std::nullopt, 360 - 92},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.payload.toStdString());
        const auto saved = FoundLinkActions::opener();
        std::vector<QUrl> opened;
        FoundLinkActions::opener() = [&](const QUrl& url) { opened.push_back(url); };
        RecognitionQRRow row(c.payload);
        std::vector<QString> copied;
        row.onCopy = [&](const QString& text) { copied.push_back(text); };
        row.show();
        row.resize(360, 52);
        row.copyClicked();
        row.openClicked();
        // Restored before the expectations, because the recorder refers to a vector that ends with
        // this pass of the loop.
        FoundLinkActions::opener() = saved;

        EXPECT_EQ(copied, std::vector<QString>{c.payload});
        EXPECT_EQ(row.openButton() != nullptr, c.opens.has_value());
        EXPECT_EQ(opened, c.opens ? std::vector<QUrl>{*c.opens} : std::vector<QUrl>{});
        if (row.openButton()) EXPECT_EQ(row.openButton()->toolTip(), u"Open "_s + c.payload);
        EXPECT_EQ(row.valueLabel()->geometry(), QRect(48, 6, c.labelWidth, 40));
        EXPECT_EQ(row.valueLabel()->toolTip(), c.payload);
        EXPECT_EQ(row.copyButton()->accessibleName(), u"Copy QR code"_s);
    }
}

} // namespace
} // namespace zentrope

/*
 * Runs the whole table reading on images drawn in memory, from pixels to masked cells, once
 * through the queued call and once on the test's own thread.
 */
#include "TableReader.h"

#include "TestSupport.h"
#include "TextReadingTesting.h"
#include "TextRecognizer.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Rows of cells drawn in the pinned test font at fixed column positions, on white.
QImage renderedTable(const std::vector<QStringList>& rows, const std::vector<int>& columns) {
    std::vector<std::pair<QPoint, QString>> texts;
    for (size_t r = 0; r < rows.size(); ++r) {
        // Row r has its baseline at 50 + 50 * r, so four rows sit at 50, 100, 150 and 200 in an
        // image 260 high, which leaves 60 below the last one. A row may have fewer cells than
        // there are columns, but not more.
        for (qsizetype c = 0; c < rows[r].size(); ++c) texts.push_back({{columns[size_t(c)], 50 + 50 * int(r)}, rows[r][c]});
    }
    return drawnTexts({900, 60 + 50 * int(rows.size())}, QStringLiteral("DejaVu Sans"), 24, texts);
}

TEST(TableReaderEndToEnd, ReadsRowsAndColumnsWithCardNumbersMasked) {
    platform::TextRecognizer::setShared(nullptr);
    const QImage image = renderedTable({{"Name", "City", "Amount"},
                                        {"Ann", "Berlin", "12"},
                                        {"Bob", "Paris"},
                                        {"Cara", "Oslo", "4111 1111 1111 1111"}},
                                       {20, 300, 560});
    std::optional<TableReader::Result> result;
    // The completion runs on the main queue after this call has returned, so the test has to wait
    // for the result to be filled.
    TableReader::read(makeImageRef(image), QStringLiteral("en-US"), [&](TableReader::Result r) { result = std::move(r); });
    ASSERT_TRUE(testing::waitUntil([&] { return result.has_value(); }, std::chrono::seconds(180)));
    // Three layers are checked in turn: the completion came, the reading had no error, and a table
    // was found.
    ASSERT_TRUE(result->has_value());
    ASSERT_TRUE(result->value().has_value());
    const ExtractedTable& table = *result->value();
    EXPECT_EQ(table.rows(), (std::vector<QStringList>{{"Name", "City", "Amount"},
                                                      {"Ann", "Berlin", "12"},
                                                      {"Bob", "Paris", ""},
                                                      {"Cara", "Oslo", "•••• •••• •••• 1111"}}));
}

TEST(TableReaderEndToEnd, ABlankImageHasNoTable) {
    platform::TextRecognizer::setShared(nullptr);
    QImage blank(400, 200, QImage::Format_RGB32);
    blank.fill(Qt::white);
    const auto result = TableReader::readSynchronously(blank, QStringLiteral("en-US"));
    // Finding nothing is a success: the outer result holds a value, and the optional inside it is
    // empty.
    ASSERT_TRUE(result.has_value());
    EXPECT_FALSE(result->has_value());
}

} // namespace
} // namespace zentrope

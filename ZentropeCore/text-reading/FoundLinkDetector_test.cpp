/*
 * Checks link detection from single addresses up to whole images, mostly with tables of inputs and
 * expected results. The early tests cover text matching, the verdict on one URL and the display
 * forms, without any geometry. The later ones build barcodes and text lines with simple round
 * sizes, so that the expected pixel boxes can be worked out by hand. The last test joins text
 * links and code links the way a reader of an image does, then merges them.
 */
#include "FoundLinkDetector.h"

#include "TextReadingTesting.h"

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// One expected link; the URL is compared as text, so its scheme and letter case count.
struct Found {
    FoundLink::Kind kind;
    const char* url;
};

TEST(FoundLinkDetector, AcceptsWebAndEmailAddressesInText) {
    const struct {
        const char* text;
        std::vector<Found> links;
    } cases[] = {
        {"see example.com today", {{FoundLink::Kind::web, "https://example.com"}}},
        {"at http://example.com/a", {{FoundLink::Kind::web, "http://example.com/a"}}},
        {"HTTPS://Example.com/Path", {{FoundLink::Kind::web, "https://example.com/Path"}}},
        {"open notes.txt now", {}},
        {"open report.pdf now", {}},
        {"www.notes.txt", {{FoundLink::Kind::web, "https://www.notes.txt"}}},
        {"docs.rs/serde", {{FoundLink::Kind::web, "https://docs.rs/serde"}}},
        {"mail ann@example.com please", {{FoundLink::Kind::email, "mailto:ann@example.com"}}},
        {"ftp://example.com/file", {}},
        {"", {}},
        {"a.com and b.org", {{FoundLink::Kind::web, "https://a.com"}, {FoundLink::Kind::web, "https://b.org"}}},
        {"read Example.Com/docs first", {{FoundLink::Kind::web, "https://example.com/docs"}}},
        {"at http://192.168.1.20:8080/ on the LAN", {{FoundLink::Kind::web, "http://192.168.1.20:8080/"}}},
    };
    for (const auto& c : cases) {
        const auto matches = FoundLinkDetector::matches(QString::fromUtf8(c.text));
        // Stops the test on a wrong count, because the loop below indexes both lists by the same
        // position.
        ASSERT_EQ(matches.size(), c.links.size()) << c.text;
        for (size_t i = 0; i < matches.size(); ++i) {
            EXPECT_EQ(matches[i].link.kind, c.links[i].kind) << c.text;
            EXPECT_EQ(absoluteString(matches[i].link.url), QString::fromUtf8(c.links[i].url)) << c.text;
        }
    }
}

TEST(FoundLinkDetector, JudgesDetectorResultsByTheirHost) {
    const struct {
        const char* url;
        const char* shown;
        bool accepted;
    } cases[] = {
        {"http://localhost/x", "http://localhost/x", false},
        {"http://.example.com", "http://.example.com", false},
        {"http://example.com.", "http://example.com.", false},
        {"http://notes.txt", "notes.txt", false},
        {"http://notes.txt/", "notes.txt/", false},
        {"http://notes.txt/a", "notes.txt/a", true},
        {"mailto:ann@example.com", "ann@example.com", true},
        {"mailto:ann example.com", "ann example.com", false},
        {"mailto:annexample.com", "annexample.com", false},
        {"file:///etc/passwd", "file:///etc/passwd", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoundLinkDetector::link(QUrl(QString::fromUtf8(c.url)), QString::fromUtf8(c.shown)).has_value(),
                  c.accepted)
            << c.url;
    }
}

TEST(FoundLinkDetector, AddressesForDisplay) {
    const struct {
        FoundLink::Kind kind;
        const char* url;
        const char* address;
        const char* shortAddress;
    } cases[] = {
        {FoundLink::Kind::web, "https://www.example.com/", "https://www.example.com/", "example.com"},
        {FoundLink::Kind::web, "HTTP://WWW.example.com/a/", "http://www.example.com/a/", "example.com/a"},
        {FoundLink::Kind::web, "https://example.com/a//", "https://example.com/a//", "example.com/a/"},
        {FoundLink::Kind::email, "mailto:ann@example.com", "ann@example.com", "ann@example.com"},
    };
    for (const auto& c : cases) {
        const FoundLink link{c.kind, QUrl(QString::fromUtf8(c.url)), {}, {}};
        EXPECT_EQ(link.address(), QString::fromUtf8(c.address)) << c.url;
        EXPECT_EQ(link.shortAddress(), QString::fromUtf8(c.shortAddress)) << c.url;
    }
}

// A payload needs its own http or https scheme, so "example.com" is refused here although the same
// words in running text make a link. Whitespace around the payload is allowed, whitespace inside
// the host is not.
TEST(FoundLinkDetector, TakesOnlyWebAddressesFromQRCodes) {
    const struct {
        const char* payload;
        bool link;
    } cases[] = {
        {"  https://example.com/x \n", true},
        {"HTTP://example.com", true},
        {"mailto:ann@example.com", false},
        {"https://localhost", false},
        {"example.com", false},
        {"https://exa mple.com", false},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(FoundLinkDetector::webURL(QString::fromUtf8(c.payload)).has_value(), c.link) << c.payload;
    }
    const std::vector<RecognisedBarcode> barcodes{
        {QStringLiteral("https://example.com"), 1, Rect(0.5, 0.75, 0.25, 0.5)}, // runs off the top
        {std::nullopt, 1, Rect(0, 0, 0.5, 0.5)},
        {QStringLiteral("text"), 1, Rect(0, 0, 0.5, 0.5)},
        {QStringLiteral("https://example.org"), 1, Rect(2, 2, 0.5, 0.5)},       // off the image: no boxes
    };
    const auto links = FoundLinkDetector::links(barcodes, Size{200, 100});
    // Two of the four codes give links: the one with no payload and the one with plain text are
    // skipped.
    ASSERT_EQ(links.size(), 2u);
    // The code starts at 0.75 of the height and would reach 1.25, so it is cut at the top edge:
    // 0.25 of 100 pixels leaves a height of 25.
    EXPECT_EQ(links[0].rects, std::vector<Rect>{Rect(100, 75, 50, 25)});
    EXPECT_EQ(links[0].codeRects, std::vector<Rect>{Rect(100, 75, 50, 25)});
    // A code wholly outside the image loses its boxes but not its link.
    EXPECT_TRUE(links[1].rects.empty());
}

TEST(FoundLinkDetector, MergesOneAddressFromTextAndCode) {
    // Each line is 10 pixels per character wide: "example.com" starts after three characters, at x
    // 30, and its 11 characters take 110 pixels.
    const EditorTextIndex index({EditorTextLine(QStringLiteral("go example.com"), Rect(0, 80, 140, 10)),
                                 EditorTextLine(QStringLiteral("or EXAMPLE.com"), Rect(0, 40, 140, 10)),
                                 EditorTextLine(QStringLiteral("mail ann@example.com"), Rect(0, 0, 200, 10))},
                                Size{300, 100});
    std::vector<FoundLink> links = FoundLinkDetector::links(index);
    const auto codes = FoundLinkDetector::links(
        std::vector<RecognisedBarcode>{{QStringLiteral("https://example.com"), 1, Rect(0.5, 0, 0.25, 0.5)}},
        Size{300, 100});
    // Codes go after the text, and merging keeps that order, so the code's box is the third one of
    // the shared address.
    links.insert(links.end(), codes.begin(), codes.end());
    const auto merged = FoundLinkDetector::merged(links);
    ASSERT_EQ(merged.size(), 2u);
    EXPECT_EQ(merged[0].kind, FoundLink::Kind::web);
    ASSERT_EQ(merged[0].rects.size(), 3u);
    EXPECT_TRUE(rectsNear(merged[0].rects[0], Rect(30, 80, 110, 10)));
    EXPECT_TRUE(rectsNear(merged[0].rects[1], Rect(30, 40, 110, 10)));
    // Half of 300 gives x 150, a quarter of 300 gives width 75, and half of 100 gives height 50.
    EXPECT_EQ(merged[0].rects[2], Rect(150, 0, 75, 50));
    EXPECT_EQ(merged[0].codeRects, std::vector<Rect>{Rect(150, 0, 75, 50)});
    EXPECT_EQ(merged[1].kind, FoundLink::Kind::email);
    EXPECT_EQ(merged[1].address(), QStringLiteral("ann@example.com"));

    // Plain lines are merged as well: the two spellings of example.com count once, beside b.org.
    EXPECT_EQ(FoundLinkDetector::links(QStringList{"example.com", "Example.COM", "b.org"}).size(), 2u);
}

} // namespace
} // namespace zentrope

/*
 * Checks which addresses the detector finds in plain text, which URL each one gets and where it
 * stands. The table compares URL and shown text together, and a separate test pins the units of
 * the ranges.
 */
#include "LinkDetector.h"

#include <gtest/gtest.h>

#include <QString>

using namespace Qt::StringLiterals;

using namespace zentrope::platform;

namespace {

// Cuts the shown text out of the input by the reported range, so a wrong range fails the
// comparison even when the URL is right.
std::vector<std::pair<QString, QString>> found(const QString& text)
{
    std::vector<std::pair<QString, QString>> result;
    for (const auto& link : LinkDetector::links(text))
        result.emplace_back(link.url, text.mid(link.range.location, link.range.length));
    return result;
}

} // namespace

TEST(LinkDetector, FindsAddressesInText)
{
    using Links = std::vector<std::pair<QString, QString>>;
    struct Case {
        QString text;
        Links expected;
    };
    // The rows cover trimmed sentence punctuation, a balanced bracket that stays in the address,
    // and added schemes. File names such as "notes.txt" do count as links, since their ending is a
    // lower-case label. "e.g" fails because its last label has one letter, and "end.Next" because
    // of its mixed case.
    const Case cases[] = {
        {u"See https://example.com/a?b=1."_s, {{"https://example.com/a?b=1", "https://example.com/a?b=1"}}},
        {u"go to www.Example.org/docs/ now"_s, {{"http://www.Example.org/docs/", "www.Example.org/docs/"}}},
        {u"(example.com)"_s, {{"http://example.com", "example.com"}}},
        {u"Mail me: Jane.Doe+x@mail.example.co.uk, thanks"_s,
         {{"mailto:Jane.Doe+x@mail.example.co.uk", "Jane.Doe+x@mail.example.co.uk"}}},
        {u"mailto:a@b.io"_s, {{"mailto:a@b.io", "mailto:a@b.io"}}},
        {u"http://en.wikipedia.org/wiki/C_(language) and"_s,
         {{"http://en.wikipedia.org/wiki/C_(language)", "http://en.wikipedia.org/wiki/C_(language)"}}},
        {u"notes.txt and main.swift"_s, {{"http://notes.txt", "notes.txt"}, {"http://main.swift", "main.swift"}}},
        {u"version 1.2.3, e.g. this; end.Next"_s, {}},
        {u"HTTP://EXAMPLE.COM"_s, {{"HTTP://EXAMPLE.COM", "HTTP://EXAMPLE.COM"}}},
        {u"Docs at Example.Com/docs."_s, {{"http://Example.Com/docs", "Example.Com/docs"}}},
        {u"Open http://192.168.1.20:8080/ now"_s, {{"http://192.168.1.20:8080/", "http://192.168.1.20:8080/"}}},
    };
    for (const auto& c : cases)
        EXPECT_EQ(found(c.text), c.expected) << c.text.toStdString();
}

TEST(LinkDetector, RangesAreUtf16)
{
    const QString text = QStringLiteral("\U0001F600 a@b.de");
    const auto links = LinkDetector::links(text);
    ASSERT_EQ(links.size(), 1u);
    // The emoji takes two UTF-16 units and the space one, so the address starts at 3.
    EXPECT_EQ(links[0].range, (Utf16Range{3, 6}));
}

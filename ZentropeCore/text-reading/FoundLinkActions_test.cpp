#include "FoundLinkActions.h"

#include "FakeWorkspace.h"
#include "MemoryClipboard.h"
#include "RefusingClipboard.h"
#include "PreviewToast.h"
#include "TestSupport.h"

#include <QApplication>
#include <QLabel>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Reads toasts from outside by collecting the label texts of all visible top-level windows, so a
// toast still showing from an earlier copy is included too.
QStringList toastTexts() {
    QStringList texts;
    for (QWidget* window : QApplication::topLevelWidgets()) {
        if (!window->isVisible()) continue;
        for (const QLabel* label : window->findChildren<QLabel*>()) texts.append(label->text());
    }
    return texts;
}

TEST(FoundLinkActions, OpensOnlyWebAndMailAddresses) {
    auto workspace = std::make_shared<platform::FakeWorkspace>();
    platform::Workspace::setShared(workspace);
    const char* urls[] = {"https://example.com", "HTTP://example.com", "mailto:ann@example.com",
                          "file:///etc/passwd", "javascript:alert(1)", "example.com", "ssh://host"};
    for (const char* url : urls) FoundLinkActions::open(QUrl(QString::fromUtf8(url)));
    FoundLinkActions::open(FoundLink{FoundLink::Kind::web, QUrl(QStringLiteral("https://b.org")), {}, {}});
    EXPECT_EQ(workspace->openedURLs, (std::vector<QUrl>{QUrl("https://example.com"), QUrl("http://example.com"),
                                                        QUrl("mailto:ann@example.com"), QUrl("https://b.org")}));
    platform::Workspace::setShared(nullptr);
}

TEST(FoundLinkActions, CopiesAddressesOnePerLine) {
    auto clipboard = std::make_shared<platform::MemoryClipboard>();
    platform::Clipboard::setGeneral(clipboard);
    const FoundLink web{FoundLink::Kind::web, QUrl(QStringLiteral("https://example.com/a")), {}, {}};
    const FoundLink mail{FoundLink::Kind::email, QUrl(QStringLiteral("mailto:ann@example.com")), {}, {}};

    // With nothing to copy, neither the clipboard nor the screen may change.
    FoundLinkActions::copy({});
    EXPECT_EQ(clipboard->changeCount(), 0);
    EXPECT_EQ(PreviewToast::visibleCount(), 0);

    FoundLinkActions::copy({web, mail});
    ASSERT_EQ(clipboard->items().size(), 1u);
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::plainText),
              QByteArray("https://example.com/a\nann@example.com"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Links copied")));

    // A single link takes the singular wording, and its text replaces the two lines copied before.
    FoundLinkActions::copy({mail});
    EXPECT_EQ(clipboard->items()[0].data(platform::ClipboardType::plainText), QByteArray("ann@example.com"));
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Link copied")));
    platform::Clipboard::setGeneral(nullptr);
    // Toasts must not outlive the application object.
    EXPECT_TRUE(testing::waitUntil([] { return PreviewToast::visibleCount() == 0; }));
}

TEST(FoundLinkActions, ARefusedCopySaysSo) {
    platform::Clipboard::setGeneral(std::make_shared<platform::RefusingClipboard>());
    const FoundLink web{FoundLink::Kind::web, QUrl(QStringLiteral("https://example.com/a")), {}, {}};
    // The same link twice still counts as two, since copying does not merge duplicates, so the
    // plural wording is expected.
    FoundLinkActions::copy({web, web});
    EXPECT_TRUE(toastTexts().contains(QStringLiteral("Could not copy the links")));
    EXPECT_FALSE(toastTexts().contains(QStringLiteral("Links copied")));
    platform::Clipboard::setGeneral(nullptr);
    EXPECT_TRUE(testing::waitUntil([] { return PreviewToast::visibleCount() == 0; }));
}

} // namespace
} // namespace zentrope

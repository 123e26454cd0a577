#pragma once

#include <QByteArray>
#include <QString>
#include <QStringList>

#include <memory>
#include <optional>
#include <utility>
#include <vector>

namespace zentrope::platform {

// Clipboard representation types (MIME types on Linux).
namespace ClipboardType {
inline const QString png = QStringLiteral("image/png");
inline const QString tiff = QStringLiteral("image/tiff");
inline const QString gif = QStringLiteral("image/gif");
inline const QString uriList = QStringLiteral("text/uri-list");
inline const QString plainText = QStringLiteral("text/plain;charset=utf-8");
inline const QString tabSeparatedText = QStringLiteral("text/tab-separated-values");
inline const QString html = QStringLiteral("text/html");
inline const QString pdf = QStringLiteral("application/pdf");
} // namespace ClipboardType

// One clipboard item: its representations in the order they are offered, built by hand so
// that an item offers exactly the types given and nothing converted.
class ClipboardItem {
public:
    ClipboardItem() = default;
    ClipboardItem(const QString& type, QByteArray data) { set(type, std::move(data)); }

    // Adds a representation, or replaces the data of a type already offered.
    void set(const QString& type, QByteArray data);
    std::optional<QByteArray> data(const QString& type) const;
    QStringList types() const;
    bool isEmpty() const { return representations_.empty(); }

    const std::vector<std::pair<QString, QByteArray>>& representations() const { return representations_; }

private:
    std::vector<std::pair<QString, QByteArray>> representations_;
};

// The general clipboard.
class Clipboard {
public:
    virtual ~Clipboard() = default;

    virtual void clearContents() = 0;
    // Replaces the contents with the items. An X11 selection holds one item, so several items
    // are offered together as one (the first data of each type wins).
    virtual void writeItems(const std::vector<ClipboardItem>& items) = 0;
    virtual std::vector<ClipboardItem> items() const = 0;
    // The primary selection, which terminals of the xterm family paste with Shift+Insert; none
    // where the desktop has no such selection.
    virtual void writeSelectionText(const QString& /*text*/) {}
    virtual std::optional<QString> selectionText() const { return std::nullopt; }

    // The one checked way to put something on the clipboard: replaces the contents with the
    // items in one step (nothing is cleared first, so a refused write leaves what was there),
    // then reads back. True only when the clipboard now offers every representation given
    // with the very bytes (on X11: we own the selection); a copy is reported done only then.
    [[nodiscard]] bool replaceContents(const std::vector<ClipboardItem>& items);

    // The same checked write for one plain-text item.
    [[nodiscard]] bool writeText(const QString& text);

    static Clipboard& general();
    static void setGeneral(std::shared_ptr<Clipboard> clipboard);
};

} // namespace zentrope::platform

#pragma once

#include <QString>
#include <QStringList>

namespace zentrope {

namespace platform {
class Clipboard;
}

// Source code read from an image: one string per line, indentation kept, no line breaks.
class ExtractedCode {
public:
    ExtractedCode() = default;
    explicit ExtractedCode(QStringList lines) : lines_(std::move(lines)) {}

    const QStringList& lines() const { return lines_; }
    int lineCount() const { return static_cast<int>(lines_.size()); }
    // The lines joined with line feeds, without a trailing one.
    QString text() const { return lines_.join(u'\n'); }

    // Replaces the clipboard's contents with the text as plain text.
    bool write(platform::Clipboard& clipboard) const;

    friend bool operator==(const ExtractedCode&, const ExtractedCode&) = default;

private:
    QStringList lines_;
};

} // namespace zentrope

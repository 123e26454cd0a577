#pragma once

#include <QString>
#include <QStringList>

#include <vector>

namespace zentrope {

namespace platform {
class Clipboard;
}

// A table read from an image: rows of cell strings, every row as long as the first.
class ExtractedTable {
public:
    ExtractedTable() = default;
    explicit ExtractedTable(std::vector<QStringList> rows) : rows_(std::move(rows)) {}

    const std::vector<QStringList>& rows() const { return rows_; }
    int rowCount() const { return static_cast<int>(rows_.size()); }
    // The length of the first row; 0 without rows.
    int columnCount() const { return rows_.empty() ? 0 : static_cast<int>(rows_.front().size()); }

    // Cells joined with tabs, rows with line feeds; tabs and line breaks inside a cell
    // become spaces so that they cannot split it.
    QString tabSeparatedText() const;
    // A UTF-8 HTML table, one line per row.
    QString html() const;
    // A cell's text for HTML: line breaks and tabs as spaces, then & < > " as entities.
    static QString escaped(const QString& text);

    // Replaces the clipboard's contents with one item offering the table as plain text,
    // tab-separated text and HTML. Returns whether the clipboard took it.
    bool write(platform::Clipboard& clipboard) const;

    friend bool operator==(const ExtractedTable&, const ExtractedTable&) = default;

private:
    std::vector<QStringList> rows_;
};

} // namespace zentrope

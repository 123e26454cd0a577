#pragma once

#include <QHash>
#include <QString>

#include <optional>

namespace zentrope {

// A "Localizable.strings" table: lines of the form  "key" = "value";  in UTF-8, with
// /* block */ and // line comments, and the escapes \" \\ \n \t \r and \Uxxxx.
class StringsTable {
public:
    StringsTable() = default;

    // Parses the text; entries after a syntax error are dropped and the error is reported.
    static StringsTable parse(const QString& text, QString* error = nullptr);
    // Reads and parses a file; a missing or unreadable file gives an empty table.
    static StringsTable load(const QString& path);

    std::optional<QString> value(const QString& key) const;
    qsizetype size() const { return entries_.size(); }
    const QHash<QString, QString>& entries() const { return entries_; }

private:
    QHash<QString, QString> entries_;
};

} // namespace zentrope

/*
 * Turns the rows of a table into tab-separated text and HTML and offers both on the clipboard.
 * Both forms flatten a cell first, so that tabs and line breaks in the output come only from the
 * table's own structure.
 */
#include "ExtractedTable.h"

#include "Clipboard.h"

namespace zentrope {

namespace {

bool isNewline(char16_t c) {
    switch (c) {
    case u'\n': case u'\v': case u'\f': case u'\r': case u'\u0085': case u'\u2028': case u'\u2029':
        return true;
    default:
        return false;
    }
}

// Every newline code unit and tab becomes one space, so a CR LF pair gives two.
QString flattened(const QString& text) {
    QString result = text;
    for (QChar& c : result) {
        if (isNewline(c.unicode()) || c == u'\t') c = u' ';
    }
    return result;
}

} // namespace

QString ExtractedTable::tabSeparatedText() const {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows_.size()));
    for (const QStringList& row : rows_) {
        QStringList cells;
        cells.reserve(row.size());
        // An empty cell is appended too, so the later cells keep their columns.
        for (const QString& cell : row) cells.append(flattened(cell));
        lines.append(cells.join(u'\t'));
    }
    return lines.join(u'\n');
}

QString ExtractedTable::escaped(const QString& text) {
    QString result = flattened(text);
    // The ampersand has to go first; otherwise the "&lt;" made from "<" would turn into
    // "&amp;lt;".
    result.replace(u'&', QStringLiteral("&amp;"));
    result.replace(u'<', QStringLiteral("&lt;"));
    result.replace(u'>', QStringLiteral("&gt;"));
    result.replace(u'"', QStringLiteral("&quot;"));
    return result;
}

QString ExtractedTable::html() const {
    QStringList lines;
    lines.reserve(static_cast<qsizetype>(rows_.size()));
    for (const QStringList& row : rows_) {
        QString line = QStringLiteral("<tr>");
        for (const QString& cell : row) line += QStringLiteral("<td>") + escaped(cell) + QStringLiteral("</td>");
        line += QStringLiteral("</tr>");
        lines.append(line);
    }
    // The charset is named because the clipboard gets this text as UTF-8 bytes.
    return QStringLiteral("<meta charset=\"utf-8\"><table>\n") + lines.join(u'\n') + QStringLiteral("\n</table>");
}

bool ExtractedTable::write(platform::Clipboard& clipboard) const {
    const QByteArray text = tabSeparatedText().toUtf8();
    // One item holds all three forms, so they stand for the same table and a receiver can pick the
    // one it understands.
    platform::ClipboardItem item;
    item.set(platform::ClipboardType::plainText, text);
    item.set(platform::ClipboardType::tabSeparatedText, text);
    item.set(platform::ClipboardType::html, html().toUtf8());
    return clipboard.replaceContents({item});
}

} // namespace zentrope

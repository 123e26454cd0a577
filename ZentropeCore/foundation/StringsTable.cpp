/*
 * Reads a strings table in one forward pass and answers lookups from the resulting hash. load
 * hands the decoded file to parse, which drives a small cursor-based parser through key, equals
 * sign, value and semicolon until the text ends. A syntax error stops the pass, and what was read
 * before it is still returned.
 */
#include "StringsTable.h"

#include <QFile>

namespace zentrope {

namespace {

// Holds a reference to the text, not a copy, so the text must outlive the parser.
class Parser {
public:
    explicit Parser(const QString& text) : s_(text) {}

    // False means a block comment without its end; the position then stays on its opening slash.
    bool skipSpaceAndComments() {
        while (i_ < s_.size()) {
            const QChar c = s_[i_];
            if (c.isSpace()) {
                ++i_;
            } else if (c == u'/' && peek(1) == u'*') {
                const qsizetype end = s_.indexOf(QStringLiteral("*/"), i_ + 2);
                if (end < 0) return false;
                i_ = end + 2;
            } else if (c == u'/' && peek(1) == u'/') {
                const qsizetype end = s_.indexOf(u'\n', i_);
                i_ = end < 0 ? s_.size() : end + 1;
            } else {
                break;
            }
        }
        return true;
    }

    bool atEnd() const { return i_ >= s_.size(); }
    bool consume(QChar c) {
        if (i_ < s_.size() && s_[i_] == c) {
            ++i_;
            return true;
        }
        return false;
    }

    // Nothing is returned when the opening quote is missing, the text ends before the closing one,
    // or a hex escape does not parse; the position may have moved by then.
    std::optional<QString> quoted() {
        if (!consume(u'"')) return std::nullopt;
        QString out;
        while (i_ < s_.size()) {
            const QChar c = s_[i_++];
            if (c == u'"') {
                // Appending grows the capacity ahead of the text; a table keeps its strings
                // for the life of the process, so each keeps only what it holds.
                out.squeeze();
                return out;
            }
            if (c != u'\\') {
                out.append(c);
                continue;
            }
            if (i_ >= s_.size()) return std::nullopt;
            const QChar e = s_[i_++];
            switch (e.unicode()) {
            case 'n': out.append(u'\n'); break;
            case 't': out.append(u'\t'); break;
            case 'r': out.append(u'\r'); break;
            case 'U':
            case 'u': {
                bool ok = false;
                // Four hex digits give one UTF-16 unit: 0041 appends A, and a character beyond
                // that range takes two escapes, one per surrogate.
                const uint code = s_.mid(i_, 4).toUInt(&ok, 16);
                if (!ok) return std::nullopt;
                i_ += 4;
                out.append(QChar(static_cast<char16_t>(code)));
                break;
            }
            // Covers the escaped quote and backslash; an unknown escape yields its character
            // without the backslash.
            default: out.append(e); break;
            }
        }
        return std::nullopt;
    }

    qsizetype position() const { return i_; }

private:
    QChar peek(qsizetype offset) const { return i_ + offset < s_.size() ? s_[i_ + offset] : QChar(); }

    const QString& s_;
    qsizetype i_ = 0;
};

} // namespace

StringsTable StringsTable::parse(const QString& text, QString* error) {
    StringsTable table;
    Parser p(text);
    auto fail = [&](const char* what) {
        if (error) *error = QStringLiteral("%1 at offset %2").arg(QLatin1String(what)).arg(p.position());
        return table;
    };
    while (true) {
        if (!p.skipSpaceAndComments()) return fail("unterminated comment");
        if (p.atEnd()) break;
        const auto key = p.quoted();
        if (!key) return fail("expected a quoted key");
        // The result can be ignored: after an unterminated comment the position is on a slash, so
        // the check that follows fails.
        p.skipSpaceAndComments();
        if (!p.consume(u'=')) return fail("expected '='");
        p.skipSpaceAndComments();
        const auto value = p.quoted();
        if (!value) return fail("expected a quoted value");
        p.skipSpaceAndComments();
        if (!p.consume(u';')) return fail("expected ';'");
        // Most English values repeat their key: they share its characters.
        table.entries_.insert(*key, *value == *key ? *key : *value);
    }
    return table;
}

StringsTable StringsTable::load(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return {};
    return parse(QString::fromUtf8(file.readAll()));
}

std::optional<QString> StringsTable::value(const QString& key) const {
    const auto it = entries_.constFind(key);
    if (it == entries_.cend()) return std::nullopt;
    return *it;
}

} // namespace zentrope

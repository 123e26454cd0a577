/*
 * Tests the text lookup from language names down to filled-in formats. Some tests use small
 * literals to pin the rules of the parser and the formatter; others read the real tables from the
 * bundle, so they fail when a translation is missing or breaks a wording rule. The table tests go
 * through the list of supported languages, so a language added there is checked without a change
 * here. Those tests need the bundle's localisation folders to be present.
 */
#include "PositionalFormat.h"
#include "StringsTable.h"
#include "ZentropeLocalisation.h"

#include "Bundle.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>

#include <gtest/gtest.h>

#include <cerrno>
#include <cstring>

using namespace zentrope;

TEST(ZentropeLocalisation, CanonicalLanguages) {
    // The region is ignored except that all Portuguese becomes "pt-BR". "-fr" splits into an empty
    // part and "fr", and the empty one is skipped. "zh-Hans" fails on its first non-empty part,
    // "zh", and falls back to English.
    const std::pair<std::optional<QString>, const char*> cases[] = {
        {QStringLiteral("de_AT"), "de"}, {QStringLiteral("PT_pt"), "pt-BR"}, {QStringLiteral("pt"), "pt-BR"},
        {QStringLiteral("zh-Hans"), "en"}, {QString(), "en"}, {std::nullopt, "en"},
        {QStringLiteral("tr"), "tr"}, {QStringLiteral("en-GB"), "en"}, {QStringLiteral("pl-PL"), "pl"},
        {QStringLiteral("-fr"), "fr"},
    };
    for (const auto& [input, expected] : cases)
        EXPECT_EQ(ZentropeLocalisation::canonicalLanguage(input), QLatin1String(expected)) << input.value_or("none").toStdString();
}

TEST(ZentropeLocalisation, MissingTranslationShowsTheKey) {
    EXPECT_EQ(ZentropeLocalisation::string("No such text anywhere", QStringLiteral("de")), "No such text anywhere");
    // The key has no German entry to find, so the lookup hands it back; a format goes through the
    // same lookup before its arguments are filled in.
    EXPECT_EQ(ZentropeLocalisation::format("Key %1$ld", QStringLiteral("en"), {50}), "Key 50");
}

TEST(ZentropeLocalisation, EveryTableParsesAndTranslatesEveryEnglishKey) {
    const platform::Bundle& bundle = platform::Bundle::main();
    // Parses the file directly instead of going through the localisation functions, so that a
    // syntax error is reported with its message and no fallback to English can hide a gap.
    auto load = [&](const QString& folder, QString* error) {
        QFile file(QDir(bundle.pathForLocalization(folder).value_or(QString())).filePath("Localizable.strings"));
        EXPECT_TRUE(file.open(QIODevice::ReadOnly)) << folder.toStdString();
        return StringsTable::parse(QString::fromUtf8(file.readAll()), error);
    };
    QString error;
    const StringsTable english = load("en", &error);
    // Stops the test here, because without a complete set of English keys the loop below would
    // compare too little and could pass for nothing.
    ASSERT_TRUE(error.isEmpty()) << error.toStdString();
    for (const QString& lang : ZentropeLocalisation::supportedLanguages()) {
        const StringsTable table = load(lang, &error);
        EXPECT_TRUE(error.isEmpty()) << lang.toStdString() << ": " << error.toStdString();
        // Checks one direction only: a key that a language has and English lacks is not reported.
        for (auto it = english.entries().cbegin(); it != english.entries().cend(); ++it)
            EXPECT_TRUE(table.value(it.key()).has_value()) << lang.toStdString() << " lacks \"" << it.key().toStdString() << "\"";
    }
}

// Key names as the table names them ("Strg", "Eingabe"), never the English ones beside them, and
// German addresses the user as "Sie" only.
TEST(ZentropeLocalisation, TablesKeepTheirKeyNamesAndGermanItsFormOfAddress) {
    const platform::Bundle& bundle = platform::Bundle::main();
    for (const QString& lang : ZentropeLocalisation::supportedLanguages()) {
        QFile file(QDir(bundle.pathForLocalization(lang).value_or(QString())).filePath("Localizable.strings"));
        ASSERT_TRUE(file.open(QIODevice::ReadOnly)) << lang.toStdString();
        QString error;
        const StringsTable table = StringsTable::parse(QString::fromUtf8(file.readAll()), &error);
        for (const char* key : {"Return", "Ctrl", "Shift"}) {
            const QString english = QString::fromLatin1(key);
            // A language that has no name of its own for the key, or keeps the English one, may
            // use the English name in its texts.
            if (table.value(english).value_or(english) == english) continue;
            // The name must stand alone between spaces, brackets, plus signs or the ends of the
            // text: "Ctrl+C" matches, "Returned" does not.
            const QRegularExpression keyName(QStringLiteral("(^|[(+ ])%1([)+ ]|$)").arg(english));
            for (auto it = table.entries().cbegin(); it != table.entries().cend(); ++it)
                EXPECT_FALSE(keyName.match(it.value()).hasMatch()) << lang.toStdString() << ": " << it.value().toStdString();
        }
        if (lang != QStringLiteral("de")) continue;
        // The word boundaries keep "durch" and "direkt" from matching "du" and "dir", while
        // "dein\w*" also takes in "deine" and "deinen".
        const QRegularExpression informal(QStringLiteral("\\b(du|dich|dir|dein\\w*|Du|Dein\\w*)\\b"));
        for (auto it = table.entries().cbegin(); it != table.entries().cend(); ++it)
            EXPECT_FALSE(informal.match(it.value()).hasMatch()) << it.value().toStdString();
    }
}

TEST(PositionalFormat, FillsByPositionInTheLocale) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    const QLocale de(QLocale::German, QLocale::Germany);
    EXPECT_EQ(formatPositional("%2$@ then %1$@", en, {"a", "b"}), "b then a");
    // Whole numbers get the locale's grouping, so 262145 becomes "262,145".
    EXPECT_EQ(formatPositional("(%1$ld×%2$ld pixels)", en, {262145, 1}), "(262,145×1 pixels)");
    EXPECT_EQ(formatPositional("%.3fs", de, {1.5}), "1,500s");
    // Specifiers without a position take the arguments in turn. "%%" uses none up, so "%ld" gets
    // the 7.
    EXPECT_EQ(formatPositional("%@ %d%% %ld", en, {"x", 5, 7}), "x 5% 7");
    // Position 3 with a single argument has nothing to show, so the specifier stays visible.
    EXPECT_EQ(formatPositional("%3$@ missing", en, {"a"}), "%3$@ missing");
}

TEST(PositionalFormat, WidthsAndPrecisionsBeyondTheBoundStayAsWritten) {
    const QLocale en(QLocale::English, QLocale::UnitedStates);
    // Filling this in would mean padding the 5 to more than two thousand million characters.
    EXPECT_EQ(formatPositional("%2147483647d|", en, {5}), "%2147483647d|");
    EXPECT_EQ(formatPositional("%.2147483647f|%1$@", en, {1.5}), "%.2147483647f|1.5");
    // The width has twenty digits and is too large even for an unsigned 64-bit integer, so reading
    // the number must cope with overflow too.
    EXPECT_EQ(formatPositional("%1$99999999999999999999d", en, {5}), "%1$99999999999999999999d");
    EXPECT_EQ(formatPositional("%5d|%.2f", en, {7, 0.5}), "    7|0.50");
    // 1024 is the largest size accepted: here 1023 characters of padding and one digit. The 1025
    // below is refused.
    EXPECT_EQ(formatPositional("%1024d", en, {1}).size(), 1024);
    // "%%" is a literal percent sign, so the 99999 after it is plain text and not a width.
    EXPECT_TRUE(hasBoundedSpecifiers("%1$@ %1024.1024f %%99999d"));
    EXPECT_FALSE(hasBoundedSpecifiers("%1$@ %.1025f"));
}

TEST(StringsTable, ParsesEntriesCommentsAndEscapes) {
    QString error;
    // The backslashes are doubled for C++, so the parser itself receives \", \n and \U00e7 and has
    // to decode them. The last entry also has no spaces around its equals sign.
    const auto table = StringsTable::parse(QStringLiteral(
        "/* block\n comment */\n\"Say \\\"hi\\\"\" = \"Sag \\\"hallo\\\"\";\n// line\n\"a\\nb\"=\"\\U00e7\";"), &error);
    EXPECT_TRUE(error.isEmpty()) << error.toStdString();
    EXPECT_EQ(table.value("Say \"hi\""), QStringLiteral("Sag \"hallo\""));
    EXPECT_EQ(table.value("a\nb"), QString(QChar(0xe7)));

    StringsTable::parse(QStringLiteral("\"broken\" = ;"), &error);
    EXPECT_FALSE(error.isEmpty());
}

// The reasons a failed save gives are the C library's words; in a Turkish sentence they are
// said in Turkish too.
TEST(ZentropeLocalisation, SystemReasonsOfFailedWritesAreSaidInEveryLanguage) {
    // The C library's own wording is the lookup key, so a table entry must match what strerror
    // returns on this platform.
    for (int code : {ENOENT, EACCES, EROFS, ENOSPC, EDQUOT, EISDIR, ENOTDIR, ENAMETOOLONG, EIO, EEXIST}) {
        const QString reason = QString::fromLocal8Bit(std::strerror(code));
        for (const QString& language : ZentropeLocalisation::supportedLanguages()) {
            if (language == QLatin1String("en")) continue;
            EXPECT_NE(ZentropeLocalisation::string(reason, language), reason) << reason.toStdString() << " " << language.toStdString();
        }
        // systemReason uses the process's interface language, so this expectation needs the tests
        // to run in English.
        EXPECT_EQ(ZentropeLocalisation::systemReason(reason), reason);
    }
    EXPECT_EQ(ZentropeLocalisation::systemReason(QStringLiteral("Something new")), QStringLiteral("Something new"));
}

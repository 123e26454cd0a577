/*
 * Checks the stage tables and the trail's texts with a clock that moves only when the test moves
 * it, so the seconds are exact. The trail tests read the times back through the lines, the summary
 * and the report. One test switches both the C library and Qt to a decimal comma; these settings
 * are process-wide, so it puts the C one back and sets Qt to its C locale at the end.
 */
#include "TranslateRunTrail.h"

#include "Graphemes.h"

#include <gtest/gtest.h>

#include <QLocale>
#include <QProcess>
#include <QTemporaryDir>

#include <clocale>
#include <cstdio>
#include <cstdlib>

using namespace Qt::StringLiterals;

using namespace zentrope;

TEST(TranslateStage, BudgetsMessagesAndRawValues)
{
    const QString notStarted = u"Translation stopped: the translator did not start. Try again."_s;
    const QString noTranslation = u"Translation stopped: the translator did not return a translation. Try again."_s;
    struct Case {
        TranslateStage stage;
        QString raw;
        std::optional<double> budgetForNone;
        std::optional<double> budgetForTwelve;
        QString message;
    };
    // The two budget columns are for 0 and 12 blocks. Only translating differs between them: 45
    // and 45 + 12 = 57.
    const Case cases[] = {
        {TranslateStage::readingText, u"reading text"_s, 180, 180,
         u"Translation stopped: reading the text took too long. Try again."_s},
        {TranslateStage::groupingText, u"grouping text"_s, 10, 10, notStarted},
        {TranslateStage::choosingModels, u"choosing models"_s, 30, 30, notStarted},
        {TranslateStage::startingSession, u"starting session"_s, 20, 20, notStarted},
        {TranslateStage::translating, u"translating"_s, 45, 57, noTranslation},
        {TranslateStage::waitingForDownload, u"waiting for download"_s, std::nullopt, std::nullopt, noTranslation},
        {TranslateStage::finished, u"finished"_s, std::nullopt, std::nullopt, noTranslation},
    };
    // Makes a newly listed stage fail here until it gets a row in the table.
    ASSERT_EQ(allCases<TranslateStage>().size(), std::size(cases));
    for (const auto& c : cases) {
        EXPECT_EQ(rawValue(c.stage), c.raw);
        EXPECT_EQ(fromRawValue<TranslateStage>(c.raw), c.stage);
        EXPECT_EQ(stallBudget(c.stage, 0), c.budgetForNone) << c.raw.toStdString();
        EXPECT_EQ(stallBudget(c.stage, 12), c.budgetForTwelve) << c.raw.toStdString();
        EXPECT_EQ(stalledMessage(c.stage), c.message) << c.raw.toStdString();
    }
    // Raw values match exactly: neither another case nor the enumerator's name is accepted.
    EXPECT_EQ(fromRawValue<TranslateStage>(u"Reading text"_s), std::nullopt);
    EXPECT_EQ(fromRawValue<TranslateStage>(u"readingText"_s), std::nullopt);
}

namespace {

// Sets a German numeric locale for the C library (decimal comma), compiling it into a
// temporary folder when the system has none installed; false when neither works.
bool useCommaLocale(QTemporaryDir& folder)
{
    if (std::setlocale(LC_NUMERIC, "de_DE.UTF-8")) return true;
    // The exit code is ignored, since the setlocale call below shows whether a usable locale was
    // written.
    QProcess::execute(QStringLiteral("localedef"), {QStringLiteral("-i"), QStringLiteral("de_DE"), QStringLiteral("-f"),
                                                     QStringLiteral("UTF-8"), folder.filePath(QStringLiteral("de_DE.UTF-8"))});
    // The C library looks in this folder for a subfolder named after the locale, which is why the
    // output above is called de_DE.UTF-8. The variable is needed only during the setlocale call
    // and is removed afterwards.
    setenv("LOCPATH", folder.path().toLocal8Bit().constData(), 1);
    const bool set = std::setlocale(LC_NUMERIC, "de_DE.UTF-8") != nullptr;
    unsetenv("LOCPATH");
    return set;
}

// The returned clock points back to this object, so the object must outlive the trail and must not
// be moved.
struct ManualClock {
    double now = 1000;
    TranslateRunTrail::Clock clock()
    {
        return [this] { return now; };
    }
};

} // namespace

TEST(TranslateRunTrail, LinesSummaryAndReportText)
{
    // A comma locale must not change the seconds.
    const char* saved = std::setlocale(LC_NUMERIC, nullptr);
    // Copied because a later setlocale call may overwrite the string it returned earlier.
    const std::string previous = saved ? saved : "C";
    QTemporaryDir locales;
    if (useCommaLocale(locales)) {
        char probe[16];
        // Proves that the comma is really in force; otherwise the checks on the seconds would pass
        // without testing anything. When no such locale can be set, the test goes on with Qt's
        // German locale alone.
        std::snprintf(probe, sizeof probe, "%.1f", 0.5);
        EXPECT_STREQ(probe, "0,5");
    }
    QLocale::setDefault(QLocale(QLocale::German, QLocale::Germany));

    ManualClock time;
    TranslateRunTrail trail(time.clock());
    EXPECT_EQ(trail.stage(), TranslateStage::readingText);
    EXPECT_EQ(trail.summary(), QString());
    EXPECT_EQ(trail.reportText(), u"Latest Translate run:"_s);
    time.now += 4;
    // With no entry yet, the time in the stage counts from the start of the run.
    EXPECT_EQ(trail.secondsInStage(), 4);

    trail.mark(TranslateStage::readingText, u"1280x800 px"_s);
    time.now += 1.26;
    trail.mark(TranslateStage::groupingText, u"14 lines"_s);
    time.now += 1.74;
    trail.mark(TranslateStage::finished);
    time.now += 0.5;

    EXPECT_EQ(trail.entries().size(), 3u);
    EXPECT_EQ(trail.stage(), TranslateStage::finished);
    EXPECT_DOUBLE_EQ(trail.secondsInStage(), 0.5);
    EXPECT_DOUBLE_EQ(trail.total(), 7.5);
    // The times are 4, 4 + 1.26 = 5.26, shown as 5.3, and 5.26 + 1.74 = 7. Each is the moment the
    // stage was entered, not how long it lasted.
    EXPECT_EQ(trail.summary(), u"reading text 4.0s (1280x800 px) > grouping text 5.3s (14 lines) > finished 7.0s"_s);
    EXPECT_EQ(trail.reportText(), u"Latest Translate run:\nreading text 4.0s (1280x800 px)\n"
                                  u"grouping text 5.3s (14 lines)\nfinished 7.0s"_s);
    EXPECT_EQ(trail.id().size(), 4);
    // The id belongs to the log lines and stays out of the report.
    EXPECT_FALSE(trail.reportText().contains(trail.id()));

    // printf rounding of the stored double; the same stage twice gives two entries.
    EXPECT_EQ(TranslateRunTrail::line({TranslateStage::translating, u"7 blocks"_s, 12.45}), u"translating 12.4s (7 blocks)"_s);
    EXPECT_EQ(TranslateRunTrail::line({TranslateStage::translating, {}, 0.06}), u"translating 0.1s"_s);

    QLocale::setDefault(QLocale::c());
    std::setlocale(LC_NUMERIC, previous.c_str());
}

TEST(TranslateRunTrail, ReportTextIsCutAfterWholeCharacters)
{
    ManualClock time;
    TranslateRunTrail trail(time.clock());
    // A family emoji is one character of several code points.
    QString detail;
    // Each family takes 8 UTF-16 units but counts as one character. The heading, line break and
    // start of the entry take 40 characters, so 1960 whole families fit into the 2000.
    for (int i = 0; i < 2500; ++i) detail += u"\U0001F468\u200D\U0001F469\u200D\U0001F467"_s;
    trail.mark(TranslateStage::translating, detail);
    const QString report = trail.reportText();
    EXPECT_EQ(zentrope::platform::graphemeCount(report), TranslateRunTrail::reportTextLimit);
    // The last code point of the sequence must be there, which shows that the cut did not fall
    // inside a family.
    EXPECT_TRUE(report.endsWith(u"\U0001F467"_s));
    EXPECT_TRUE(report.startsWith(u"Latest Translate run:\ntranslating 0.0s ("_s));
}

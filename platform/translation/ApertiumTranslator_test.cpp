/*
 * Exercises the translator from its pure line handling up to real child processes. Most tests
 * start a batch through run(), which records the callbacks in an Outcome, and then wait, because
 * the folder is read on another thread and the answer comes back through the main thread. Tests
 * that translate need the Spanish to English pair installed in the default folder. The last one
 * starts this same test binary as a helper application and kills it, to see that no process of the
 * pipeline outlives it.
 */
#include "ApertiumTranslator.h"

#include "TestSupport.h"

#include <QCoreApplication>
#include <QProcess>

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <thread>

using namespace Qt::StringLiterals;

using namespace zentrope;
using namespace zentrope::platform;

namespace {

// Each request carries its index as the identifier, "0", "1" and so on, so that a response can be
// matched to its line.
std::vector<TranslationRequest> requests(const QStringList& texts)
{
    std::vector<TranslationRequest> result;
    for (qsizetype index = 0; index < texts.size(); ++index) result.push_back({texts[index], QString::number(index)});
    return result;
}


// The result has two levels: the optional stays empty until the completion runs, and the value
// inside it then holds either the responses or an error.
struct Outcome {
    bool started = false;
    std::optional<Translator::Result> result;
};

// Both callbacks refer to the outcome, so it has to stay alive while the batch can still answer.
void run(ApertiumTranslator& translator, const QString& source, const QString& target, const QStringList& texts,
         Outcome& outcome)
{
    translator.translate(source, target, requests(texts), [&outcome] { outcome.started = true; },
                         [&outcome](Translator::Result result) { outcome.result = std::move(result); });
}

} // namespace

TEST(ApertiumTranslator, BatchLinesAndAnswers)
{
    // Covers a newline, a Unicode line separator and an empty text, which still takes up a line so
    // that later answers keep their index.
    const auto batch = requests({u"Hola\nmundo"_s, u"El gato\u2028negro"_s, u""_s});
    EXPECT_EQ(ApertiumTranslator::input(batch), QByteArray("Hola mundo\nEl gato negro\n\n"));
    // Line i answers request i; a missing line gives no response, an extra one is dropped.
    EXPECT_EQ(ApertiumTranslator::responses("Hello world\nThe black cat", batch),
              (std::vector<TranslationResponse>{{u"0"_s, u"Hello world"_s}, {u"1"_s, u"The black cat"_s}}));
    // Splitting at the newlines gives "a", "b", "", "extra" and "", and the first three answer the
    // three requests, the last of them with an empty text.
    EXPECT_EQ(ApertiumTranslator::responses("a\nb\n\nextra\n", batch).size(), 3u);
}

TEST(ApertiumTranslator, ListsTheTargetsOfTheInstalledPairs)
{
    ApertiumTranslator translator;
    std::optional<QStringList> languages;
    translator.supportedLanguages([&](QStringList found) { languages = std::move(found); });
    // The folder is read in the background, so the list is not there yet when the call returns.
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return languages.has_value(); }));
    for (const QString& language : {u"en"_s, u"es"_s, u"fr"_s, u"pt"_s}) EXPECT_TRUE(languages->contains(language));
    EXPECT_FALSE(languages->contains(u"de"_s));
}

TEST(ApertiumTranslator, TranslatesEachLineOfABatch)
{
    ApertiumTranslator translator;
    Outcome outcome;
    run(translator, u"es"_s, u"en"_s, {u"Hola mundo"_s, u"El gato est\u00E1 en la casa."_s}, outcome);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return outcome.result.has_value(); }, std::chrono::seconds(60)));
    ASSERT_TRUE(outcome.result->has_value()) << outcome.result->error().detail.toStdString();
    EXPECT_TRUE(outcome.started);
    const auto& responses = **outcome.result;
    ASSERT_EQ(responses.size(), 2u);
    EXPECT_EQ(responses[0].clientIdentifier, u"0"_s);
    // Lower-cased because the capitals of this translation are not what the test is about.
    EXPECT_EQ(responses[0].targetText.toLower(), u"hello world"_s);
    EXPECT_EQ(responses[1].targetText, u"The cat is in the house."_s);
    // The run is let go before the completion is called, so no group is reported once the result
    // is in.
    EXPECT_EQ(translator.runningProcessGroup(), std::nullopt);
}

// A desktop whose locale is not generated on the system (LANG=de_DE.UTF-8 without the locale):
// Apertium's programs would abort, the pipeline would still exit 0, and every text come back
// empty.
TEST(ApertiumTranslator, TranslatesUnderALocaleTheSystemLacks)
{
    // A null value means the variable was unset, which is restored differently from one that was
    // set but empty.
    const QByteArray previous = qgetenv("LC_ALL");
    // Stays in place until the batch has answered, because the child's environment is put together
    // only when the process is started, after the folder has been read. The translator has to
    // override this value there.
    qputenv("LC_ALL", "xx_XX.UTF-8");
    ApertiumTranslator translator;
    Outcome outcome;
    run(translator, u"es"_s, u"en"_s, {u"Ma\u00F1ana tenemos una reuni\u00F3n"_s}, outcome);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return outcome.result.has_value(); }, std::chrono::seconds(60)));
    if (previous.isNull()) qunsetenv("LC_ALL");
    else qputenv("LC_ALL", previous);
    ASSERT_TRUE(outcome.result->has_value()) << outcome.result->error().detail.toStdString();
    ASSERT_EQ((*outcome.result)->size(), 1u);
    EXPECT_EQ((**outcome.result)[0].targetText, u"Tomorrow we have a meeting"_s);
}

TEST(ApertiumTranslator, APairThatIsNotInstalledIsUnsupported)
{
    ApertiumTranslator translator;
    Outcome outcome;
    run(translator, u"fr"_s, u"en"_s, {u"Bonjour"_s}, outcome);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return outcome.result.has_value(); }));
    ASSERT_FALSE(outcome.result->has_value());
    // No mode leads from "fr" to "en", so the batch ends before a process is created and before
    // the started callback could run.
    EXPECT_EQ(outcome.result->error().code, TranslatorError::Code::unsupportedLanguagePairing);
    EXPECT_FALSE(outcome.started);
}

TEST(ApertiumTranslator, CancellingKillsThePipeline)
{
    ApertiumTranslator translator;
    Outcome outcome;
    run(translator, u"es"_s, u"en"_s, {u"Hola mundo"_s}, outcome);
    // The started callback runs after the process group has been recorded, so the group can be
    // read straight away.
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return outcome.started; }, std::chrono::seconds(30)));
    // Copied before the cancel, which drops the run and the group with it.
    const auto group = translator.runningProcessGroup();
    ASSERT_TRUE(group);
    translator.cancel();
    // cancel() calls the completion before it returns, so there is nothing to wait for.
    ASSERT_TRUE(outcome.result.has_value());
    ASSERT_FALSE(outcome.result->has_value());
    EXPECT_EQ(outcome.result->error().code, TranslatorError::Code::cancelled);
    // Cancelling waits for the leader of the group only; the other programs are killed too but may
    // take a moment to disappear.
    EXPECT_TRUE(zentrope::testing::waitUntil([&] { return zentrope::testing::livingProcessesInGroup(*group) == 0; }));
    // The killed batch never answers a second time.
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(200));
    // A late success would have replaced the error recorded above.
    EXPECT_FALSE(outcome.result->has_value());
}

TEST(ApertiumTranslator, AMissingProgramFailsTheBatch)
{
    // A program name with a slash is used as it is, without a search of the PATH, so the failure
    // comes from starting the process. The pair itself must be installed, or the batch would end
    // as an unsupported pairing first.
    ApertiumTranslator translator(ApertiumModes::defaultFolder, u"/nonexistent/apertium"_s);
    Outcome outcome;
    run(translator, u"es"_s, u"en"_s, {u"Hola"_s}, outcome);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return outcome.result.has_value(); }));
    ASSERT_FALSE(outcome.result->has_value());
    EXPECT_EQ(outcome.result->error().code, TranslatorError::Code::engineFailed);
}

// Run only as the helper of the next test: starts a long batch, says the pipeline's group and
// waits to be killed.
TEST(ApertiumTranslator, DISABLED_BatchUntilKilled)
{
    ApertiumTranslator translator;
    Outcome outcome;
    QStringList texts;
    // The batch must still be running when the group is printed, since there is none after it
    // ends; hence so many lines.
    for (int i = 0; i < 20'000; ++i) texts << u"El gato est\u00E1 en la casa n\u00FAmero %1."_s.arg(i);
    run(translator, u"es"_s, u"en"_s, texts, outcome);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return outcome.started; }, std::chrono::seconds(30)));
    zentrope::testing::spinEventLoop(std::chrono::milliseconds(1500));
    std::printf("group %d\n", int(*translator.runningProcessGroup()));
    // Standard output is a pipe here and buffered, so without the flush the line would not reach
    // the waiting test during the sleep.
    std::fflush(stdout);
    // A busy main thread reads nothing more: the pipeline's pipes fill, as they do under load.
    std::this_thread::sleep_for(std::chrono::seconds(120));
}

// A killed application once left the whole Apertium pipeline running behind it.
TEST(ApertiumTranslator, ThePipelineDiesWithTheApplication)
{
    QProcess helper;
    // The flag lets the disabled test run, and the filter keeps the helper from running the
    // others, this one included.
    helper.start(QCoreApplication::applicationFilePath(),
                 {u"--gtest_also_run_disabled_tests"_s, u"--gtest_filter=ApertiumTranslator.DISABLED_BatchUntilKilled"_s});
    std::optional<long> group;
    ASSERT_TRUE(zentrope::testing::waitUntil(
        [&] {
            helper.waitForReadyRead(50);
            // Peeking leaves the output in the buffer, so a line that arrives in pieces is
            // complete at a later try.
            const QByteArray output = helper.peek(1 << 16);
            const qsizetype at = output.indexOf("group ");
            const qsizetype end = output.indexOf('\n', at);
            // In "group 4321\n" the number starts six characters after the match and ends at the
            // newline, which has to be there or the number could be cut short.
            if (at >= 0 && end > at) group = output.mid(at + 6, end - at - 6).toLong();
            return group.has_value();
        },
        std::chrono::seconds(60)));
    // Guards the kill at the end: a number that does not parse becomes 0, and the negated values 0
    // and -1 would signal this test's own group or every process it may signal.
    ASSERT_GT(*group, 1);
    // Shows that the pipeline is really up; otherwise finding no process later would prove
    // nothing.
    ASSERT_GT(zentrope::testing::livingProcessesInGroup(*group), 3);
    // This signal cannot be handled, so neither cancel() nor the destructor runs in the helper,
    // and the pipeline has to end by its own parent-death signals.
    zentrope::testing::signalProcess(helper, SIGKILL);
    helper.waitForFinished(10'000);
    // Left alone, the pipeline works through what its pipes hold for seconds before it notices.
    EXPECT_TRUE(zentrope::testing::waitUntil([&] { return zentrope::testing::livingProcessesInGroup(*group) == 0; },
                                             std::chrono::milliseconds(1000)));
    ::kill(pid_t(-*group), SIGKILL);
}

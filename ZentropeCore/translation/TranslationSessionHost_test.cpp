/*
 * Drives the host with a fake engine that answers when told to, so a test can act between the
 * queued start, the engine's start and its answer. Tests that need a batch wait until the engine
 * has one pending; the answer then reaches the recorded Call without another wait.
 */
#include "TranslationSessionHost.h"

#include "FakeTranslator.h"
#include "TestSupport.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace zentrope;

namespace {

// Records the stages in order and the latest result. The callbacks capture this, so a Call must
// stay in place until its run has ended.
struct Call {
    std::vector<std::pair<TranslateStage, QString>> stages;
    std::optional<TextTranslating::Result> result;

    TextTranslating::StageCallback onStage()
    {
        return [this](TranslateStage stage, const QString& detail) { stages.emplace_back(stage, detail); };
    }
    std::function<void(TextTranslating::Result)> completion()
    {
        return [this](TextTranslating::Result answer) { result = std::move(answer); };
    }
};

const platform::LanguageTag spanish(u"es"_s);
const platform::LanguageTag english(u"en"_s);

} // namespace

TEST(TranslationSessionHost, OneBatchWithStagesMappedBackToTheTexts)
{
    auto engine = std::make_shared<platform::FakeTranslator>();
    TranslationSessionHost host(nullptr, engine);
    Call call;
    host.translate({u"uno"_s, u"dos"_s, u"tres"_s}, spanish, english, call.onStage(), call.completion());
    // The batch is sent on a later main-queue turn, so the test has to wait for it after
    // translate().
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return engine->pending().has_value(); }));
    EXPECT_EQ(engine->pending()->source, u"es"_s);
    EXPECT_EQ(engine->pending()->target, u"en"_s);
    engine->start();
    // Answers in reverse order, one out of range and none for the second text.
    engine->answer(std::vector<platform::TranslationResponse>{{u"2"_s, u"three"_s}, {u"7"_s, u"seven"_s}, {u"0"_s, u"one"_s}});
    ASSERT_TRUE(call.result && call.result->has_value());
    // Identifiers 2 and 0 fill the third and first place, 7 is beyond the three texts, and the
    // unanswered second text stays empty. The first star opens the optional, the second the
    // expected value.
    EXPECT_EQ(**call.result, (QStringList{u"one"_s, QString(), u"three"_s}));
    const std::vector<std::pair<TranslateStage, QString>> stages{
        {TranslateStage::choosingModels, {}},
        {TranslateStage::choosingModels, u"single engine"_s},
        {TranslateStage::startingSession, {}},
        {TranslateStage::translating, u"3 blocks"_s},
    };
    EXPECT_EQ(call.stages, stages);
}

TEST(TranslationSessionHost, IdentifiersThatNameNoText)
{
    const std::vector<platform::TranslationResponse> responses{
        {u"+1"_s, u"plus"_s}, {u"-0"_s, u"zero"_s}, {u"x"_s, u"letters"_s}, {u""_s, u"none"_s},
        {u"-1"_s, u"negative"_s}, {u"3"_s, u"beyond"_s}, {u"1"_s, u"later"_s}, {u"++2"_s, u"twice"_s}};
    // +1 fills index 1 until the later 1 replaces it, and -0 parses as 0. The identifiers x, the
    // empty one, -1, 3 and ++2 are ignored, which leaves index 2 empty.
    EXPECT_EQ(TranslationSessionHost::mapped(responses, 3), (QStringList{u"zero"_s, u"later"_s, QString()}));
    EXPECT_EQ(TranslationSessionHost::mapped({}, 0), QStringList());
}

TEST(TranslationSessionHost, CancelWhileChoosingTheEngine)
{
    auto engine = std::make_shared<platform::FakeTranslator>();
    TranslationSessionHost host(nullptr, engine);
    host.cancel();  // before any run: no effect
    Call call;
    host.translate({u"uno"_s}, spanish, english, call.onStage(), call.completion());
    host.cancel();
    // cancel() found no started run to end, so the cancellation arrives with the queued turn.
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return call.result.has_value(); }));
    ASSERT_FALSE(call.result->has_value());
    EXPECT_EQ(call.result->error().kind, TextTranslationError::Kind::cancelled);
    // Just the stage reported inside translate() itself was seen; the one naming the engine
    // belongs to the skipped start.
    EXPECT_EQ(call.stages.size(), 1u);
    EXPECT_TRUE(engine->batches().empty());
}

TEST(TranslationSessionHost, ANewerCallCancelsThePendingOne)
{
    auto engine = std::make_shared<platform::FakeTranslator>();
    TranslationSessionHost host(nullptr, engine);
    Call first, second;
    host.translate({u"uno"_s}, spanish, english, first.onStage(), first.completion());
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return engine->pending().has_value(); }));
    engine->start();
    host.translate({u"dos"_s, u"tres"_s}, spanish, english, second.onStage(), second.completion());
    // No wait is needed: the second translate() ends the started first run before it returns.
    ASSERT_TRUE(first.result.has_value());
    EXPECT_EQ(first.result->error().kind, TextTranslationError::Kind::cancelled);
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return engine->pending().has_value(); }));
    // engine->start() is not called for this batch, so the result does not depend on that step.
    engine->answerEach([](const QString& text) { return text.toUpper(); });
    ASSERT_TRUE(second.result && second.result->has_value());
    EXPECT_EQ(**second.result, (QStringList{u"DOS"_s, u"TRES"_s}));
    // Errors of the engine reach the caller in the host's terms.
    Call third;
    host.translate({u"uno"_s}, spanish, english, third.onStage(), third.completion());
    ASSERT_TRUE(zentrope::testing::waitUntil([&] { return engine->pending().has_value(); }));
    engine->answer(std::unexpected(platform::TranslatorError{platform::TranslatorError::Code::unsupportedLanguagePairing, {}}));
    ASSERT_TRUE(third.result.has_value());
    EXPECT_EQ(third.result->error().kind, TextTranslationError::Kind::unsupportedLanguagePairing);
    EXPECT_EQ(third.result->error().description(), u"unsupportedLanguagePairing"_s);
}

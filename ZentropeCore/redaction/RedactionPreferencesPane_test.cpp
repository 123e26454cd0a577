/*
 * Drives the pane through its public handlers and checks what reached an in-memory store, what the
 * rows say and which alerts were run. The pane and a second store object share the same defaults,
 * so a test can read or plant values without going through the pane. Each test calls view() first,
 * which loads the controls and builds the rule rows. Dialogs are answered at once with a fixed
 * button and recorded.
 */
#include "RedactionPreferencesPane.h"

#include "Dialogs.h"
#include "MemoryUserDefaults.h"

#include <QAbstractButton>
#include <QComboBox>
#include <QCoreApplication>
#include <QLabel>
#include <QPushButton>

#include <nlohmann/json.hpp>

#include <gtest/gtest.h>

#include <algorithm>

using namespace zentrope;
using RuleError = RedactionPreferencesPane::RuleError;

namespace {

class AnsweringDialogs final : public platform::Dialogs {
public:
    std::vector<platform::Alert> alerts;
    // A button index. In the add form 1 is Cancel, so a test that wants to add sets 0.
    int answer = 1;
    int runAlert(const platform::Alert& alert) override {
        // The copy keeps the accessory pointer, but the form behind it is gone once addRuleClicked
        // returns: a test may compare it with null, not follow it.
        alerts.push_back(alert);
        return answer;
    }
    std::optional<QStringList> runOpenPanel(const platform::OpenPanel&) override { return std::nullopt; }
};

// The order matters: defaults and dialogs must exist before the pane and the store that are built
// from them.
struct Pane {
    std::shared_ptr<platform::MemoryUserDefaults> defaults = std::make_shared<platform::MemoryUserDefaults>();
    std::shared_ptr<AnsweringDialogs> dialogs = std::make_shared<AnsweringDialogs>();
    RedactionPreferencesPane pane{ZentropePreferencesStore(defaults), dialogs};
    ZentropePreferencesStore store{defaults};

    QStringList texts() const {
        // The search goes through all levels of the container. Rows from before a rebuild are not
        // found, because their section is detached at once, even though it is freed later.
        QStringList result;
        for (const QLabel* label : pane.rulesContainer()->findChildren<QLabel*>()) result << label->text();
        return result;
    }
};

} // namespace

TEST(RedactionPreferencesPane, SwitchesWriteTheirKeysAndOnlyScanSettingsAskForAWarmUp)
{
    Pane test;
    test.pane.view();
    int changes = 0;
    test.pane.onScanSettingsChanged = [&] { ++changes; };
    EXPECT_TRUE(test.pane.secretsSwitch()->isChecked());
    test.pane.secretsSwitch()->click();
    EXPECT_FALSE(test.store.detectsSecrets());
    // The click on the secrets switch was stored but did not count as a change of scan settings.
    EXPECT_EQ(changes, 0);
    test.pane.autoRedactSwitch()->click();
    test.pane.facesSwitch()->click();
    EXPECT_TRUE(test.store.autoRedactEnabled());
    EXPECT_TRUE(test.store.detectsFaces());
    // One for Auto Redact and one for faces.
    EXPECT_EQ(changes, 2);
    // Setting the index in code does not emit activated, so the handler is called by hand on the
    // next line.
    test.pane.redactionStylePopup()->setCurrentIndex(1);
    test.pane.redactionStyleChanged();
    EXPECT_EQ(test.defaults->value(ZentropePreferencesStore::redactionStyleKey).toString(), QStringLiteral("pixelated"));
}

TEST(RedactionPreferencesPane, AddsListsAndRemovesRules)
{
    Pane test;
    // Shown for real, because only widgets added to a visible pane would stay hidden until the
    // next turn, which is what rulesShown checks.
    test.pane.view()->show();
    EXPECT_TRUE(test.texts().contains(QStringLiteral("No custom rules yet.")));
    // The window measures the pane when told of a new layout: the rebuilt rules count already.
    bool rulesShown = false;
    // Runs at each rebuild from here on, so rulesShown holds the result of the last one. Only
    // direct children are looked at, which is the new section alone.
    test.pane.onLayoutChange = [&] {
        const auto sections = test.pane.rulesContainer()->findChildren<QWidget*>(Qt::FindDirectChildrenOnly);
        rulesShown = !sections.isEmpty() && std::ranges::none_of(sections, &QWidget::isHidden);
    };
    const struct {
        QString pattern;
        bool regularExpression;
        std::optional<RuleError> error;
    } cases[] = {
        {QStringLiteral("  \n"), false, RuleError::empty},
        {QStringLiteral("(unclosed"), true, RuleError::invalidExpression},
        {QString(501, u'a'), false, RuleError::tooLong},
        {QString(501, u'a'), true, RuleError::invalidExpression},
        {QStringLiteral("(unclosed"), false, std::nullopt},
        // Expressions that backtrack without end on some line are refused when added; the same
        // text taken literally is harmless.
        {QStringLiteral("(a+)+$"), true, RuleError::tooSlow},
        {QStringLiteral("(a|aa)+$"), true, RuleError::tooSlow},
        {QStringLiteral("^(\\d+)+!?$"), true, RuleError::tooSlow},
        {QStringLiteral("(x+x+)+y"), true, RuleError::tooSlow},
        // Alternatives that repeat a word of the rule run away on a line of that word.
        {QStringLiteral("(ab|ab)+$"), true, RuleError::tooSlow},
        {QStringLiteral("^(token|token)*!?$"), true, RuleError::tooSlow},
        {QStringLiteral("(\\.com|\\.com)+$"), true, RuleError::tooSlow},
        // Alternatives that differ by a dot or a class run away on pairs of single characters.
        {QStringLiteral("(a.|.b)+$"), true, RuleError::tooSlow},
        {QStringLiteral("(\\d.|.x)+$"), true, RuleError::tooSlow},
        {QStringLiteral("^(k.|.y)*!?$"), true, RuleError::tooSlow},
        {QStringLiteral("(a.|b.)+$"), true, std::nullopt},
        {QStringLiteral("(ab|cd)+$"), true, std::nullopt},
        {QStringLiteral("(a+)+$"), false, std::nullopt},
        {QStringLiteral("ACME-[0-9]{6}"), true, std::nullopt},
    };
    // The name is a single space, which is trimmed to nothing, so the rules fall back on their
    // pattern as the display name.
    for (const auto& c : cases)
        EXPECT_EQ(test.pane.addRule(QStringLiteral(" "), c.pattern, c.regularExpression), c.error) << c.pattern.toStdString();
    const auto rules = test.store.redactionRules();
    // The five cases without an error: "(unclosed" and "(a+)+$" as plain text, and three
    // expressions, of which ACME-[0-9]{6} is last and so has index 4.
    ASSERT_EQ(rules.size(), 5u);
    EXPECT_TRUE(rulesShown);
    EXPECT_EQ(rules[4].displayName(), QStringLiteral("ACME-[0-9]{6}"));
    // Compact JSON with the upper-case id.
    const QByteArray stored = test.defaults->value(ZentropePreferencesStore::redactionRulesKey).toByteArray();
    EXPECT_FALSE(stored.contains(' ') && stored.contains("\n"));
    EXPECT_TRUE(stored.contains(rules[4].id.toString(QUuid::WithoutBraces).toUpper().toUtf8()));
    EXPECT_TRUE(test.texts().contains(QStringLiteral("ACME-[0-9]{6} · Regular expression")));

    // Does not parse as a UUID, so the handler returns before it writes.
    test.pane.removeRuleClicked(QStringLiteral("not a uuid"));
    EXPECT_EQ(test.store.redactionRules().size(), 5u);
    test.pane.removeRuleClicked(rules[0].id.toString(QUuid::WithoutBraces).toUpper());
    // Removing the first rule leaves the other four unchanged and in their order.
    EXPECT_EQ(test.store.redactionRules(), (std::vector<PrivateHandoffRule>{rules[1], rules[2], rules[3], rules[4]}));
}

TEST(RedactionPreferencesPane, RefusesRulesBeyondTheLimitAndSaysWhy)
{
    Pane test;
    test.pane.view();
    std::vector<PrivateHandoffRule> rules;
    for (int i = 0; i < PrivateHandoffRule::maximumRuleCount; ++i)
        rules.emplace_back(QString(), QStringLiteral("rule %1").arg(i));
    // Written after the rows were built. addRule still sees all of them, because it reads the
    // store at each call and not the rows.
    test.store.setRedactionRules(rules);
    EXPECT_EQ(test.pane.addRule(QString(), QStringLiteral("one more"), false), RuleError::tooMany);
    EXPECT_EQ(test.store.redactionRules().size(), std::size_t(PrivateHandoffRule::maximumRuleCount));
    EXPECT_EQ(RedactionPreferencesPane::ruleErrorText(RuleError::tooMany),
              QStringLiteral("You can have at most 100 custom rules. Remove one to add another."));
}

TEST(RedactionPreferencesPane, UnreadableStoredRulesAreNamedAndKeptAsideBeforeTheNextWrite)
{
    Pane test;
    // The id "x" is not a UUID, so this entry cannot be read as a rule.
    test.defaults->setValue(ZentropePreferencesStore::redactionRulesKey, QByteArray(R"([{"id":"x"}])"));
    test.pane.view();
    EXPECT_FALSE(test.texts().contains(QStringLiteral("No custom rules yet.")));
    // The add succeeds despite the unreadable value. The old bytes must then be found unchanged
    // under the second key, and the list holds only the new rule.
    EXPECT_EQ(test.pane.addRule(QString(), QStringLiteral("secret"), false), std::nullopt);
    EXPECT_EQ(test.defaults->value(ZentropePreferencesStore::redactionRulesKey + QStringLiteral(".unreadable")).toByteArray(),
              QByteArray(R"([{"id":"x"}])"));
    EXPECT_EQ(test.store.redactionRules().size(), 1u);
}

TEST(RedactionPreferencesPane, TheAddFormAndItsErrorGoThroughTheDialogs)
{
    Pane test;
    test.pane.view();
    // Presses Add on a form left blank, so addRule returns RuleError::empty and a second alert is
    // queued.
    test.dialogs->answer = 0;
    test.pane.addRuleClicked();
    ASSERT_EQ(test.dialogs->alerts.size(), 1u);
    EXPECT_NE(test.dialogs->alerts[0].accessory, nullptr);
    // The error is posted to the event loop so that it appears after the form has gone. Only the
    // first alert exists until the events are processed.
    QCoreApplication::processEvents();
    ASSERT_EQ(test.dialogs->alerts.size(), 2u);
    EXPECT_EQ(test.dialogs->alerts[1].informativeText, QStringLiteral("Enter the text or pattern to redact."));
}

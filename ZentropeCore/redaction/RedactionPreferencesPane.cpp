/*
 * Builds the redaction settings and writes each change straight to the preferences store. The
 * constructor makes and connects the controls; the first call of view() fills them from the store
 * and lays them out. Custom rules have no copy in the pane: adding or removing one reads the list
 * from the store, changes it and hands it to writeRules, which saves it and rebuilds the rows.
 * addRule decides whether a new rule is accepted, while addRuleClicked only carries the form's
 * text to it and has a refusal shown in a second dialog.
 */
#include "RedactionPreferencesPane.h"

#include "Dialogs.h"
#include "Dispatch.h"
#include "Graphemes.h"
#include "PreferencesForm.h"
#include "PrivateHandoffLineCandidates.h"
#include "RedactionRuleFormView.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QUuid>
#include <QVBoxLayout>

namespace zentrope {

RedactionPreferencesPane::RedactionPreferencesPane(ZentropePreferencesStore preferences,
                                                   std::shared_ptr<platform::Dialogs> dialogs)
    : preferences_(std::move(preferences)), dialogs_(std::move(dialogs)), autoRedactSwitch_(new QCheckBox),
      secretsSwitch_(new QCheckBox), facesSwitch_(new QCheckBox), stylePopup_(new QComboBox),
      autoRedactDetail_(PreferencesForm::detailLabel()), rulesContainer_(new QWidget),
      rulesLayout_(new QVBoxLayout(rulesContainer_)), addRuleButton_(new QPushButton(L(QStringLiteral("Add Rule…")))) {
    rulesLayout_->setContentsMargins(0, 0, 0, 0);
    PreferencesForm::switchControl(autoRedactSwitch_, L(QStringLiteral("Scan every capture before copying")),
                                   [this](bool) { autoRedactChanged(); });
    PreferencesForm::switchControl(secretsSwitch_, L(QStringLiteral("Detect secrets and API keys")),
                                   [this](bool) { secretsChanged(); });
    PreferencesForm::switchControl(facesSwitch_, L(QStringLiteral("Redact faces")), [this](bool) { facesChanged(); });
    // The order of allCases sets the popup's indexes. showStoredStyle and redactionStyleChanged
    // take 0 for opaque and 1 for pixelated, so a reordered or longer enumeration means changing
    // both.
    for (const RedactionStyle style : allCases<RedactionStyle>()) stylePopup_->addItem(title(style));
    stylePopup_->setObjectName(QStringLiteral("redactionStyle"));
    stylePopup_->setAccessibleName(L(QStringLiteral("Redaction style")));
    // activated comes only from the user's choice, so setting the index from the store does not
    // write it back.
    QObject::connect(stylePopup_, &QComboBox::activated, [this](int) { redactionStyleChanged(); });
    addRuleButton_->setAccessibleName(L(QStringLiteral("Add a custom redaction rule")));
    QObject::connect(addRuleButton_, &QPushButton::clicked, [this] { addRuleClicked(); });
}

RedactionPreferencesPane::~RedactionPreferencesPane() {
    if (view_) return;
    // Controls that never joined a view are ours to free.
    for (QWidget* control : std::initializer_list<QWidget*>{autoRedactSwitch_, secretsSwitch_, facesSwitch_, stylePopup_,
                                                            autoRedactDetail_, rulesContainer_, addRuleButton_})
        if (!control->parent()) delete control;
}

QAbstractButton* RedactionPreferencesPane::autoRedactSwitch() const { return autoRedactSwitch_; }
QAbstractButton* RedactionPreferencesPane::secretsSwitch() const { return secretsSwitch_; }
QAbstractButton* RedactionPreferencesPane::facesSwitch() const { return facesSwitch_; }

// Asked anew on each call, so without injected dialogs the platform's current ones are used, even
// if they changed since the pane was made.
platform::Dialogs& RedactionPreferencesPane::dialogs() const {
    return dialogs_ ? *dialogs_ : platform::Dialogs::current();
}

QWidget* RedactionPreferencesPane::view() {
    // Built once: later calls return the same widget and do not read the switches from the store
    // again.
    if (view_) return view_;
    // Blocked until this method returns. Otherwise loading the stored values could run the change
    // handlers, which would write the values back and call onScanSettingsChanged.
    const QSignalBlocker a(autoRedactSwitch_), s(secretsSwitch_), f(facesSwitch_);
    autoRedactSwitch_->setChecked(preferences_.autoRedactEnabled());
    secretsSwitch_->setChecked(preferences_.detectsSecrets());
    facesSwitch_->setChecked(preferences_.detectsFaces());
    // Calls onLayoutChange if it is already set, at a time when view_ is still empty.
    rebuildRules();
    showStoredStyle();
    QWidget* autoRedact = PreferencesForm::section(
        L(QStringLiteral("Auto Redact")),
        {PreferencesForm::row(L(QStringLiteral("Scan every capture before copying")), std::nullopt, autoRedactDetail_,
                              autoRedactSwitch_),
         PreferencesForm::row(L(QStringLiteral("Redaction style")), std::nullopt,
                              PreferencesForm::detailLabel(L(QStringLiteral("Used for new captures and Editor sessions."))),
                              stylePopup_),
         PreferencesForm::row(L(QStringLiteral("Detect secrets and API keys")), std::nullopt, nullptr, secretsSwitch_),
         PreferencesForm::row(L(QStringLiteral("Redact faces")), std::nullopt,
                              PreferencesForm::detailLabel(L(QStringLiteral("Found on this Mac, never identified."))),
                              facesSwitch_)},
        PreferencesForm::footnote(L(QStringLiteral(
            "Scans run on this Mac. Matches use the selected redaction style and open in the Editor for review. Detection "
            "can miss items. Pixelation retains visual information and is weaker than an opaque mask."))));
    view_ = PreferencesForm::pane({autoRedact, rulesContainer_});
    return view_;
}

void RedactionPreferencesPane::showStoredStyle() {
    // A style other than pixelated shows as the first item.
    stylePopup_->setCurrentIndex(preferences_.redactionStyle() == RedactionStyle::pixelated ? 1 : 0);
    autoRedactDetail_->setText(L(QStringLiteral("Runs on this Mac before anything is copied.")));
}

// Replaces the whole section with one made from the stored rules. The Add button sits inside the
// old section, so it is taken out before that section is deleted; otherwise it would be freed as a
// child and addRuleButton_ would dangle.
void RedactionPreferencesPane::rebuildRules() {
    while (QLayoutItem* item = rulesLayout_->takeAt(0)) {
        if (QWidget* widget = item->widget()) {
            // The Add button outlives every rebuild.
            addRuleButton_->setParent(nullptr);
            // Out of the pane at once; freed on the next turn, after any click that led here.
            widget->hide();
            widget->setParent(nullptr);
            widget->deleteLater();
        }
        // takeAt hands over the layout item, which does not own its widget, so the two are freed
        // separately.
        delete item;
    }
    addRuleButton_->setParent(nullptr);
    QList<QWidget*> rows;
    for (const PrivateHandoffRule& rule : preferences_.redactionRules()) {
        // The detail line under the name: the expression ACME-[0-9]{6} gives "ACME-[0-9]{6} ·
        // Regular expression". addRule refuses invalid patterns, so the third part is for rules
        // that reached the store another way.
        QStringList parts{rule.pattern};
        if (rule.isRegularExpression) parts << L(QStringLiteral("Regular expression"));
        if (!rule.isValid()) parts << L(QStringLiteral("Invalid pattern"));
        auto* remove = new QPushButton(L(QStringLiteral("Remove")));
        // The click handler keeps the id by value, because the rule is a loop variable that is
        // gone by then. An id also finds the right rule after others were removed, which a row
        // number would not.
        const QString identifier = rule.id.toString(QUuid::WithoutBraces).toUpper();
        remove->setObjectName(identifier);
        remove->setAccessibleName(LF(QStringLiteral("Remove rule %1$@"), rule.displayName()));
        QObject::connect(remove, &QPushButton::clicked, [this, identifier] { removeRuleClicked(identifier); });
        rows << PreferencesForm::row(rule.displayName(), std::nullopt,
                                     PreferencesForm::detailLabel(parts.join(QStringLiteral(" · "))), remove);
    }
    // Unreadable rules also leave the list empty, so the two cases are told apart here; otherwise
    // the user would read that there were none.
    if (rows.isEmpty())
        rows << PreferencesForm::textRow(preferences_.hasUnreadableRedactionRules()
                                             ? L(QStringLiteral("The stored custom rules could not be read. They are kept "
                                                                "aside when you add or remove a rule."))
                                             : L(QStringLiteral("No custom rules yet.")));
    rows << PreferencesForm::row(L(QStringLiteral("Hide your own text, such as customer IDs")), std::nullopt, nullptr,
                                 addRuleButton_);
    QWidget* section = PreferencesForm::section(
        L(QStringLiteral("Custom rules")), rows,
        PreferencesForm::footnote(L(QStringLiteral("Rules apply to Auto Redact and Private Handoff. Text rules ignore case. "
                                                   "Turn on Regular expression for patterns such as ACME-[0-9]{6}."))));
    rulesLayout_->addWidget(section);
    // A layout shows a widget added to a visible pane only on the next turn; the window measures
    // the pane now, and would leave the new section out.
    section->show();
    if (onLayoutChange) onLayoutChange();
}

void RedactionPreferencesPane::autoRedactChanged() {
    const bool enabled = autoRedactSwitch_->isChecked();
    preferences_.setAutoRedactEnabled(enabled);
    showStoredStyle();
    if (onScanSettingsChanged) onScanSettingsChanged();
}

void RedactionPreferencesPane::redactionStyleChanged() {
    const int index = stylePopup_->currentIndex();
    // The index is -1 when nothing is selected; the stored style then stays as it is.
    if (index != 0 && index != 1) return;
    preferences_.setRedactionStyle(index == 1 ? RedactionStyle::pixelated : RedactionStyle::opaque);
}

// Unlike the switches for Auto Redact and faces, this one does not call onScanSettingsChanged.
void RedactionPreferencesPane::secretsChanged() { preferences_.setDetectsSecrets(secretsSwitch_->isChecked()); }

void RedactionPreferencesPane::facesChanged() {
    const bool enabled = facesSwitch_->isChecked();
    preferences_.setDetectsFaces(enabled);
    if (onScanSettingsChanged) onScanSettingsChanged();
}

void RedactionPreferencesPane::addRuleClicked() {
    // The alert only borrows the form. It lives on the stack until the end of this method, because
    // its fields are read after the dialog has been answered.
    RedactionRuleFormView form;
    platform::Alert alert;
    alert.messageText = L(QStringLiteral("Add a custom redaction rule"));
    alert.informativeText = L(QStringLiteral("Rules apply to Auto Redact and Private Handoff. Matching ignores case."));
    alert.buttons = {L(QStringLiteral("Add")), L(QStringLiteral("Cancel"))};
    alert.accessory = &form;
    // The answer is the index in buttons: 0 is Add, and anything else leaves the rules alone.
    if (dialogs().runAlert(alert) != 0) return;
    if (const auto error = addRule(form.nameField()->text(), form.patternField()->text(),
                                   form.regularExpressionButton()->isChecked()))
        showRuleError(*error);
}

// Returns nothing when the rule was stored, or the first check that failed, with the store
// untouched. The checks run from cheap to slow, and the timed trial comes last.
std::optional<RedactionPreferencesPane::RuleError>
RedactionPreferencesPane::addRule(const QString& name, const QString& pattern, bool isRegularExpression) {
    // Only the ends are trimmed, so "  \n" becomes empty and is refused below. An empty name is
    // allowed; the row is then titled with the pattern.
    const PrivateHandoffRule rule(name.trimmed(), pattern.trimmed(), isRegularExpression);
    if (rule.pattern.isEmpty()) return RuleError::empty;
    // Counts characters as the user sees them, not UTF-16 units, so an emoji made of several code
    // points counts once. With the limit at 500, a text of 501 letters is tooLong, while an
    // expression of that length is reported as invalid.
    if (platform::graphemeCount(rule.pattern) > PrivateHandoffRule::maximumPatternLength)
        return isRegularExpression ? RuleError::invalidExpression : RuleError::tooLong;
    // Plain text goes through here too, but is matched literally: "(unclosed" passes as text and
    // fails as an expression.
    const std::optional<platform::RegularExpression> expression = rule.expression();
    if (!expression) return RuleError::invalidExpression;
    std::vector<PrivateHandoffRule> rules = preferences_.redactionRules();
    // With the limit at 100, the hundredth rule is accepted and the next refused. Checked before
    // the trial, so nobody waits for a rule that could not be stored anyway.
    if (std::ssize(rules) >= PrivateHandoffRule::maximumRuleCount) return RuleError::tooMany;
    // A rule that runs away on some line would fail every later scan: it is tried now, while the
    // user can still change it.
    if (isRegularExpression &&
        !PrivateHandoffLineCandidates::finishesOnHardLines(*expression, std::chrono::milliseconds(PrivateHandoffRule::trialTimeBudget)))
        return RuleError::tooSlow;
    rules.push_back(rule);
    writeRules(rules);
    return std::nullopt;
}

void RedactionPreferencesPane::removeRuleClicked(const QString& identifier) {
    const QUuid id = QUuid::fromString(identifier);
    // Text that is not a UUID parses to the null id and changes nothing. A valid id that no rule
    // has still rewrites the list and rebuilds the rows.
    if (id.isNull()) return;
    std::vector<PrivateHandoffRule> rules = preferences_.redactionRules();
    std::erase_if(rules, [&](const PrivateHandoffRule& rule) { return rule.id == id; });
    writeRules(rules);
}

void RedactionPreferencesPane::writeRules(const std::vector<PrivateHandoffRule>& rules) {
    // Must come before the write: setRedactionRules replaces the stored value, and rules that
    // could not be read would be lost with it.
    preferences_.keepUnreadableRedactionRulesAside();
    preferences_.setRedactionRules(rules);
    rebuildRules();
}

QString RedactionPreferencesPane::ruleErrorText(RuleError error) {
    switch (error) {
    case RuleError::empty: return L(QStringLiteral("Enter the text or pattern to redact."));
    // The 500 is written into the text, unlike the rule count below, so it has to change together
    // with maximumPatternLength.
    case RuleError::tooLong: return L(QStringLiteral("That text is too long. Use at most 500 characters."));
    case RuleError::invalidExpression: return L(QStringLiteral("That regular expression is not valid."));
    case RuleError::tooSlow:
        return L(QStringLiteral("That regular expression takes too long on some lines of text and would hold up every "
                                "scan. Avoid repeating a group that repeats itself, such as (a+)+."));
    case RuleError::tooMany:
        return LF(QStringLiteral("You can have at most %1$ld custom rules. Remove one to add another."),
                  qlonglong(PrivateHandoffRule::maximumRuleCount));
    }
    // Reached only by a value outside the enumeration.
    return {};
}

void RedactionPreferencesPane::showRuleError(RuleError error) {
    platform::Alert alert;
    alert.style = platform::Alert::Style::warning;
    alert.messageText = L(QStringLiteral("That rule could not be added"));
    alert.informativeText = ruleErrorText(error);
    alert.buttons = {L(QStringLiteral("OK"))};
    // After the add form has gone.
    std::weak_ptr<platform::Dialogs> injected = dialogs_;
    // A weak pointer to dialogs that are gone and one that was never set both lock to null. This
    // flag tells them apart: injected dialogs that have been freed show nothing, rather than
    // falling back to the desktop's.
    const bool usesInjected = dialogs_ != nullptr;
    // Captures copies and not the pane, so the pane may be destroyed before this runs.
    platform::mainAsync([alert, injected, usesInjected] {
        if (!usesInjected) return void(platform::Dialogs::current().runAlert(alert));
        if (const auto dialogs = injected.lock()) dialogs->runAlert(alert);
    });
}

} // namespace zentrope

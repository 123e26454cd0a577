// The Advanced pane of the preferences window: text recognition, the scrolling-capture height
// and the AI-agents section.

#include "PreferencesForm.h"
#include "PreferencesWindowController.h"
#include "UserDefaults.h"
#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QComboBox>
#include <QRegularExpressionValidator>
#include <QLineEdit>

namespace zentrope {

// Fills controls_ from the stored preferences, connects each control to its change handler and
// lays them out in sections. The handlers read the controls back through controls_, so each field
// must be assigned before its handler can run.
QWidget* PreferencesWindowController::makeAdvancedView() {
    Controls& c = controls_;
    c.ocrLanguagePopup = new QComboBox;
    c.ocrLanguagePopup->addItems(ZentropePreferencesStore::supportedOCRLanguages());
    c.ocrLanguagePopup->setAccessibleName(L(QStringLiteral("Primary OCR language")));
    // A stored language that is no longer offered leaves the first item showing and the setting alone.
    const int stored = c.ocrLanguagePopup->findText(preferences_.ocrLanguage(), Qt::MatchExactly);
    // Set before the signal is connected, so that building the pane neither writes the setting nor
    // reports a scan change. Connected earlier, a stored language missing from the list could be
    // overwritten by the first item.
    c.ocrLanguagePopup->setCurrentIndex(stored >= 0 ? stored : 0);
    QObject::connect(c.ocrLanguagePopup, &QComboBox::currentIndexChanged, this, [this] { ocrLanguageChanged(); });

    c.removeLineBreaksSwitch = PreferencesForm::switchControl(
        new QCheckBox, L(QStringLiteral("Remove recognised line breaks when copying")),
        [this](bool) { removeLineBreaksChanged(); });
    // Comes after the assignment above, because removeLineBreaksChanged() ignores the passed state
    // and reads the switch through controls_.
    c.removeLineBreaksSwitch->setChecked(preferences_.removeOCRLineBreaks());

    c.scrollingHeightField = new QLineEdit(QString::number(preferences_.scrollingMaximumHeight()));
    c.scrollingHeightField->setAlignment(Qt::AlignRight);
    // Digits only, in any range: a range validator would hold back Return on 500 or 200000 (its
    // "intermediate" input), so nothing would be clamped, stored or shown as in use.
    c.scrollingHeightField->setValidator(
        new QRegularExpressionValidator(QRegularExpression(QStringLiteral("[0-9]{1,9}")), c.scrollingHeightField));
    c.scrollingHeightField->setAccessibleName(L(QStringLiteral("Maximum scrolling capture height in pixels")));
    c.scrollingHeightField->setFixedWidth(90);
    // Can fire more than once for the same text, on Return and again when the focus leaves. The
    // handler copes, as it writes only a changed height.
    QObject::connect(c.scrollingHeightField, &QLineEdit::editingFinished, this, [this] { scrollingHeightChanged(); });

    QList<QWidget*> sections{
        PreferencesForm::section(
            L(QStringLiteral("Recognition")),
            {PreferencesForm::row(L(QStringLiteral("Primary OCR language")), std::nullopt, nullptr, c.ocrLanguagePopup),
             PreferencesForm::row(L(QStringLiteral("Remove recognised line breaks when copying")), std::nullopt,
                                  nullptr, c.removeLineBreaksSwitch)}),
        PreferencesForm::section(
            L(QStringLiteral("Scrolling capture")),
            {PreferencesForm::row(L(QStringLiteral("Maximum height (px)")), std::nullopt, nullptr,
                                  c.scrollingHeightField)},
            PreferencesForm::footnote(L(QStringLiteral(
                "Scrolling targets standard browser and document surfaces and stops at this height."))))};
    // Without an agent section the pane ends after the scrolling one.
    if (agentSection_) sections.append(agentSection_->makeSection());
    return PreferencesForm::pane(sections);
}

// Stores the item's text, not its index, so the setting does not depend on the order of the list.
// The write comes before the callback, so a listener that reads the setting finds the new
// language.
void PreferencesWindowController::ocrLanguageChanged() {
    const int index = controls_.ocrLanguagePopup->currentIndex();
    // The index is -1 when nothing is selected, for example in an emptied list; the stored
    // language then stays.
    if (index < 0) return;
    preferences_.defaults()->setValue(ZentropePreferencesStore::ocrLanguageKey,
                                      controls_.ocrLanguagePopup->itemText(index));
    if (onScanSettingsChanged_) onScanSettingsChanged_();
}

// Stores the switch state without calling onScanSettingsChanged_, unlike the language.
void PreferencesWindowController::removeLineBreaksChanged() {
    preferences_.defaults()->setValue(ZentropePreferencesStore::removeOCRLineBreaksKey,
                                      controls_.removeLineBreaksSwitch->isChecked());
}

// Clamps the entered height, stores it if it differs from the one in use, then shows the height in
// use. With limits of 1000 and 100000, typing 500 stores and shows 1000.
void PreferencesWindowController::scrollingHeightChanged() {
    bool ok = false;
    // The validator allows at most nine digits, so the conversion cannot overflow.
    const qint64 entered = controls_.scrollingHeightField->text().trimmed().toLongLong(&ok);
    if (ok) {
        const qint64 height = std::clamp<qint64>(entered, ZentropePreferencesStore::minimumScrollingMaximumHeight,
                                                 ZentropePreferencesStore::maximumScrollingMaximumHeight);
        // Compared after clamping. Confirming an untouched default therefore writes nothing, and
        // the key stays unset.
        if (height != preferences_.scrollingMaximumHeight())
            preferences_.defaults()->setValue(ZentropePreferencesStore::scrollingMaximumHeightKey, height);
    }
    // Runs even when the text was no number, which puts the height in use back. setText does not
    // emit editingFinished, so this does not call the handler again.
    controls_.scrollingHeightField->setText(QString::number(preferences_.scrollingMaximumHeight()));
}

} // namespace zentrope

/*
 * Lays out a name field, a pattern field and a checkbox in the constructor and holds no logic of
 * its own. Callers fill and read the widgets through the header's accessors; the form is their Qt
 * parent and deletes them, so those pointers must not outlive it.
 */
#include "RedactionRuleFormView.h"

#include "ZentropeLocalisation.h"

#include <QCheckBox>
#include <QLineEdit>
#include <QVBoxLayout>

namespace zentrope {

RedactionRuleFormView::RedactionRuleFormView()
    : nameField_(new QLineEdit(this)), patternField_(new QLineEdit(this)),
      regularExpressionButton_(new QCheckBox(L(QStringLiteral("Regular expression")), this)) {
    nameField_->setPlaceholderText(L(QStringLiteral("Rule name")));
    // Placeholder first, since the accessible name is read back from it.
    nameField_->setAccessibleName(nameField_->placeholderText());
    patternField_->setPlaceholderText(L(QStringLiteral("Text or pattern to redact")));
    patternField_->setAccessibleName(patternField_->placeholderText());
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(6);
    layout->addWidget(nameField_);
    layout->addWidget(patternField_);
    layout->addWidget(regularExpressionButton_);
    setMinimumWidth(320);
    setTabOrder(nameField_, patternField_);
    setTabOrder(patternField_, regularExpressionButton_);
}

} // namespace zentrope

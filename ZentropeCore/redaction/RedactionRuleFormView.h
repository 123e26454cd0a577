#pragma once

#include <QWidget>

class QCheckBox;
class QLineEdit;

namespace zentrope {

// The form of the add-rule alert: a name, the text or pattern, and whether it is a regular
// expression; Tab moves through them in that order.
class RedactionRuleFormView final : public QWidget {
public:
    RedactionRuleFormView();

    QLineEdit* nameField() const { return nameField_; }
    QLineEdit* patternField() const { return patternField_; }
    QCheckBox* regularExpressionButton() const { return regularExpressionButton_; }

private:
    QLineEdit* nameField_;
    QLineEdit* patternField_;
    QCheckBox* regularExpressionButton_;
};

} // namespace zentrope

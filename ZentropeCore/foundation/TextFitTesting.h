#pragma once

// For tests: finds the texts a window shows cut short, and runs a test once in each interface
// language (the language is worked out once per process, so each runs in a process of its own).

#include "PreferencesForm.h"
#include "ZentropeLocalisation.h"

#include <QAbstractButton>
#include <QCoreApplication>
#include <QLabel>
#include <QProcess>
#include <QWidget>

#include <gtest/gtest.h>

namespace zentrope::testing {

inline QString describe(const QWidget* widget, const QString& text) {
    return QStringLiteral("%1 “%2” (%3×%4, wants %5×%6)")
        .arg(widget->metaObject()->className(), text)
        .arg(widget->width())
        .arg(widget->height())
        .arg(widget->sizeHint().width())
        .arg(widget->hasHeightForWidth() ? widget->heightForWidth(widget->width()) : widget->sizeHint().height());
}

// Whether a view lies partly outside one of its parents up to the root, which cuts it off.
inline bool clipped(const QWidget* view, const QWidget* root) {
    QRect place = view->rect();
    for (const QWidget* child = view; child != root && child->parentWidget(); child = child->parentWidget()) {
        place.translate(child->pos());
        if (!child->parentWidget()->rect().contains(place)) return true;
    }
    return false;
}

// Every shown label and button under the root whose text does not fit where it is laid out:
// a wrapping label shorter than its wrapped text, a single-line label or button narrower or
// shorter than its text, an eliding label that had to elide.
inline QStringList cutTexts(const QWidget* root) {
    QStringList cut;
    for (const QLabel* label : root->findChildren<QLabel*>()) {
        if (!label->isVisibleTo(root) || label->text().isEmpty() || !label->pixmap().isNull()) continue;
        if (const auto* eliding = dynamic_cast<const PreferencesForm::ElidingLabel*>(label)) {
            if (eliding->displayedText() != label->text()) cut << describe(label, label->text());
            continue;
        }
        const QRect inside = label->contentsRect();
        const bool fits = label->wordWrap() ? inside.height() + 1 >= label->heightForWidth(label->width()) - label->margin() * 2
                                            : label->width() >= label->minimumSizeHint().width() &&
                                                  label->height() >= label->minimumSizeHint().height();
        if (!fits || clipped(label, root)) cut << describe(label, label->text());
    }
    for (const QAbstractButton* button : root->findChildren<QAbstractButton*>()) {
        if (!button->isVisibleTo(root) || button->text().isEmpty()) continue;
        if (button->width() < button->minimumSizeHint().width() || clipped(button, root))
            cut << describe(button, button->text());
    }
    return cut;
}

// The language a test process runs in when started by runInEveryLanguage, else empty.
inline QString languageUnderTest() { return qEnvironmentVariable("ZENTROPE_TEST_LANGUAGE"); }

// Runs the current test again in a process of its own for every supported language; each
// process sees languageUnderTest() set and LANGUAGE naming it.
inline void runInEveryLanguage() {
    const auto* info = ::testing::UnitTest::GetInstance()->current_test_info();
    const QString filter = QStringLiteral("--gtest_filter=%1.%2").arg(info->test_suite_name(), info->name());
    for (const QString& language : ZentropeLocalisation::supportedLanguages()) {
        QProcess child;
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        environment.insert(QStringLiteral("LANGUAGE"), QString(language).replace(QLatin1Char('-'), QLatin1Char('_')));
        environment.insert(QStringLiteral("ZENTROPE_TEST_LANGUAGE"), language);
        child.setProcessEnvironment(environment);
        child.setProcessChannelMode(QProcess::MergedChannels);
        child.start(QCoreApplication::applicationFilePath(), {filter});
        ASSERT_TRUE(child.waitForFinished(120000)) << language.toStdString();
        EXPECT_EQ(child.exitCode(), 0) << language.toStdString() << ":\n" << child.readAll().toStdString();
    }
}

} // namespace zentrope::testing

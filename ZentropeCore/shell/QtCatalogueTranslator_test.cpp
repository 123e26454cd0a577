/*
 * Loads the catalogue of each supported language in turn, installs it and checks that known Qt
 * dialog texts no longer come back in English. English itself must load nothing. The loop needs
 * the catalogues to be installed with Qt, since a missing one ends the test.
 */
#include "QtCatalogueTranslator.h"

#include "ZentropeLocalisation.h"

#include <QCoreApplication>

#include <gtest/gtest.h>

namespace zentrope {
namespace {

// Qt's file dialog, colour chooser and standard buttons read these contexts.
TEST(QtCatalogueTranslator, QtsDialogsSpeakEveryInterfaceLanguageButEnglishFromItsCatalogue) {
    for (const QString& language : ZentropeLocalisation::supportedLanguages()) {
        SCOPED_TRACE(language.toStdString());
        QtCatalogueTranslator translator(language);
        if (language == QLatin1String("en")) {
            EXPECT_TRUE(translator.isEmpty());
            continue;
        }
        ASSERT_FALSE(translator.isEmpty()) << "no Qt catalogue " << QtCatalogueTranslator::catalogueName(language).toStdString();
        QCoreApplication::installTranslator(&translator);
        for (const auto& [context, text] : {std::pair{"QPlatformTheme", "Cancel"}, std::pair{"QFileDialog", "Save As"},
                                            std::pair{"QFileDialog", "File &name:"}, std::pair{"QColorDialog", "Select Color"}}) {
            const QString translated = QCoreApplication::translate(context, text);
            EXPECT_NE(translated, QString::fromLatin1(text)) << context << " " << text;
        }
        // Removed before the next language, so that its texts are not answered by this one; the
        // last check relies on this to get English back.
        QCoreApplication::removeTranslator(&translator);
    }
    EXPECT_EQ(QCoreApplication::translate("QPlatformTheme", "Cancel"), QStringLiteral("Cancel"));
}

} // namespace
} // namespace zentrope

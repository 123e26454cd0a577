/*
 * Checks the mapping from data names to language tags, first name by name, then through a
 * temporary folder of empty data files that TESSDATA_PREFIX points to during one call.
 */
#include "RecognitionLanguages.h"

#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <gtest/gtest.h>

using namespace zentrope::platform;

TEST(RecognitionLanguages, DataNamesBecomeTags) {
    // "aze_cyrl" is not in the fixed table, so it is split: ICU shortens "aze" to "az" and the
    // four-letter part is appended as "Cyrl".
    const std::pair<const char*, const char*> cases[] = {
        {"eng", "en-US"}, {"deu", "de-DE"}, {"tur", "tr-TR"}, {"fra", "fr-FR"}, {"spa", "es-ES"},
        {"por", "pt-BR"}, {"pol", "pl-PL"}, {"chi_tra", "zh-Hant"},
        {"ces", "cs"}, {"heb", "he"}, {"aze_cyrl", "az-Cyrl"}, {"frk", "frk"},
        {"osd", nullptr}, {"equ", nullptr}, {"script/Latin", nullptr}, {"jpn_vert", nullptr},
    };
    for (const auto& [name, expected] : cases) {
        const auto tag = RecognitionLanguages::tag(QString::fromLatin1(name));
        if (expected) {
            EXPECT_EQ(tag, QString::fromLatin1(expected)) << name;
        } else {
            EXPECT_FALSE(tag) << name << " gave " << tag.value_or(QString()).toStdString();
        }
    }
}

TEST(RecognitionLanguages, ListsTheInstalledData) {
    QTemporaryDir folder;
    ASSERT_TRUE(folder.isValid());
    // QFile creates no folders, so opening script/Latin.traineddata would fail without this.
    QDir(folder.path()).mkdir(QStringLiteral("script"));
    for (const char* file : {"eng.traineddata", "osd.traineddata", "chi_sim.traineddata",
                             "chi_sim_vert.traineddata", "script/Latin.traineddata", "notes.txt"}) {
        QFile data(folder.filePath(QString::fromLatin1(file)));
        ASSERT_TRUE(data.open(QIODevice::WriteOnly));
    }
    const QByteArray previous = qgetenv("TESSDATA_PREFIX");
    qputenv("TESSDATA_PREFIX", (folder.path() + QLatin1Char('/')).toLocal8Bit());
    QStringList tags = RecognitionLanguages::supported();
    // Null means the variable was unset, which differs from set but empty; restored before the
    // check because the environment is process-wide.
    if (previous.isNull()) qunsetenv("TESSDATA_PREFIX"); else qputenv("TESSDATA_PREFIX", previous);

    // supported() promises no order.
    tags.sort();
    EXPECT_EQ(tags, (QStringList{"en-US", "zh-Hans"}));
}

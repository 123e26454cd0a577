/*
 * Checks the parsing of mode names and the choice among a typical set of pairs, without touching
 * the file system. The first test feeds single names through the table. The second builds one list
 * from file names and puts the target, pair and source lookups to it, so its expected values
 * depend on the sorted order of that list.
 */
#include "ApertiumModes.h"

#include <gtest/gtest.h>

using namespace Qt::StringLiterals;

using namespace zentrope::platform;

TEST(ApertiumModes, NamesMapToLanguagesThroughTheTable)
{
    struct Case {
        QString name;
        std::optional<ApertiumMode> mode;
    };
    // Three-letter and two-letter names lead to the same tags, while the mode keeps the name as it
    // was spelled, since that is what gets passed to Apertium.
    const Case cases[] = {
        {u"spa-eng"_s, ApertiumMode{u"spa-eng"_s, u"es"_s, u"en"_s}},
        {u"spa-eng_US"_s, ApertiumMode{u"spa-eng_US"_s, u"es"_s, u"en-US"_s}},
        {u"eng-spa"_s, ApertiumMode{u"eng-spa"_s, u"en"_s, u"es"_s}},
        {u"es-pt_BR"_s, ApertiumMode{u"es-pt_BR"_s, u"es"_s, u"pt-BR"_s}},
        {u"fr-es"_s, ApertiumMode{u"fr-es"_s, u"fr"_s, u"es"_s}},
        {u"pt-es"_s, ApertiumMode{u"pt-es"_s, u"pt"_s, u"es"_s}},
        {u"eco-fr-es"_s, std::nullopt},    // a variant pipeline
        {u"pol-szl"_s, std::nullopt},      // a language outside the table
        {u"spa-eng_GB"_s, std::nullopt},   // a region outside the table
        {u"spa-eng_"_s, std::nullopt},
        {u"spa"_s, std::nullopt},
    };
    for (const auto& c : cases) EXPECT_EQ(ApertiumModes::mode(c.name), c.mode) << c.name.toStdString();
}

TEST(ApertiumModes, TargetsAndChoiceOfTheDebianPairs)
{
    // The variant "eco-es-fr" and the file without the extension must both drop out and leave
    // eight modes.
    const auto modes = ApertiumModes::modes({u"eco-es-fr.mode"_s, u"eng-spa.mode"_s, u"es-fr.mode"_s, u"es-pt.mode"_s,
                                             u"es-pt_BR.mode"_s, u"fr-es.mode"_s, u"pt-es.mode"_s, u"spa-eng.mode"_s,
                                             u"spa-eng_US.mode"_s, u"README"_s});
    // Sorted by name the modes run eng-spa, es-fr, es-pt, es-pt_BR, fr-es, pt-es, spa-eng,
    // spa-eng_US; taking each target at its first appearance gives this order.
    EXPECT_EQ(ApertiumModes::targets(modes), (QStringList{u"es"_s, u"fr"_s, u"pt"_s, u"pt-BR"_s, u"en"_s, u"en-US"_s}));

    struct Case {
        QString source;
        QString target;
        std::optional<QString> mode;
    };
    // "es-MX" has no exact match, so it falls back to the code "es"; es-pt and es-pt_BR both fit
    // then, and the one with the bare target wins.
    const Case cases[] = {
        {u"es"_s, u"en"_s, u"spa-eng"_s},
        {u"es"_s, u"en-US"_s, u"spa-eng_US"_s},
        {u"es"_s, u"en-GB"_s, u"spa-eng"_s},  // same language, no pair of that region
        {u"es"_s, u"pt-BR"_s, u"es-pt_BR"_s},
        {u"es-MX"_s, u"pt"_s, u"es-pt"_s},
        {u"fr"_s, u"es"_s, u"fr-es"_s},
        {u"fr"_s, u"en"_s, std::nullopt},     // no pivot through Spanish
        {u"de"_s, u"en"_s, std::nullopt},
    };
    for (const auto& c : cases) {
        const auto chosen = ApertiumModes::choose(modes, c.source, c.target);
        EXPECT_EQ(chosen ? std::optional(chosen->name) : std::nullopt, c.mode)
            << c.source.toStdString() << " to " << c.target.toStdString();
    }

    // The languages text is read in for a target: what the pairs into it translate from.
    EXPECT_EQ(ApertiumModes::sources(modes, u"en"_s), QStringList{u"es"_s});
    // No mode has the target "en-GB", so the source is found by language code alone.
    EXPECT_EQ(ApertiumModes::sources(modes, u"en-GB"_s), QStringList{u"es"_s});
    // The order follows the modes eng-spa, fr-es and pt-es.
    EXPECT_EQ(ApertiumModes::sources(modes, u"es"_s), (QStringList{u"en"_s, u"fr"_s, u"pt"_s}));
    EXPECT_EQ(ApertiumModes::sources(modes, u"pt-BR"_s), QStringList{u"es"_s});
    EXPECT_TRUE(ApertiumModes::sources(modes, u"de"_s).isEmpty());
}

/*
 * Checks the overloads that take their input as arguments, so the results do not depend on the
 * bundle the tests run in.
 */
#include "ZentropeConfiguration.h"

#include <gtest/gtest.h>

using namespace zentrope;
namespace C = zentrope::ZentropeConfiguration;

TEST(ZentropeConfiguration, DevelopmentBuildsEndInDev) {
    EXPECT_TRUE(C::isDevelopmentBuild("com.zentrope.app.dev"));
    EXPECT_FALSE(C::isDevelopmentBuild("com.zentrope.app"));
    // Only the ending counts: ".dev" in the middle does not make a development build.
    EXPECT_FALSE(C::isDevelopmentBuild("com.zentrope.dev.app"));
}

TEST(ZentropeConfiguration, HttpsURLSettings) {
    // One entry for each way to fail, beside a good one; "absent" is deliberately not in the map.
    const QVariantMap info{{"http", "http://example.test/privacy"},
                           {"noHost", "https:///path"},
                           {"good", "https://example.test/a/b?x=1"},
                           {"number", 42}};
    EXPECT_FALSE(C::httpsURL("http", info));
    EXPECT_FALSE(C::httpsURL("noHost", info));
    EXPECT_FALSE(C::httpsURL("number", info));
    EXPECT_FALSE(C::httpsURL("absent", info));
    EXPECT_EQ(C::httpsURL("good", info), QUrl("https://example.test/a/b?x=1"));
}

TEST(ZentropeConfiguration, BugReportURLKeepsSchemeHostAndPortOnly) {
    // Port 8443 survives, while the user, password, old path, query and fragment are dropped.
    EXPECT_EQ(C::bugReportURL(QUrl("https://user:pw@example.test:8443/base/path?q=1#frag")),
              QUrl("https://example.test:8443/bug-report"));
    EXPECT_FALSE(C::bugReportURL(QUrl("http://example.test/")));
}

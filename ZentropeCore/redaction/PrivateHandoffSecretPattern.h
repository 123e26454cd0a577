#pragma once

#include "RegularExpression.h"

#include <QString>

#include <span>
#include <vector>

namespace zentrope {

// The built-in secret patterns, in the order they are matched.
enum class PrivateHandoffSecretPattern {
    awsAccessKey,
    githubToken,
    stripeKey,
    slackToken,
    googleAPIKey,
    aiProviderKey,
    ageSecretKey,
    jsonWebToken,
    bearerToken,
    privateKeyHeader,
    encodedKeyMaterial,
    credentialAssignment,
};

namespace PrivateHandoffSecretPatterns {

std::span<const PrivateHandoffSecretPattern> allCases();
// The ICU expression text of the pattern.
QString pattern(PrivateHandoffSecretPattern secret);

struct Compiled {
    PrivateHandoffSecretPattern pattern;
    platform::RegularExpression expression;
};
// Every pattern that compiles, in case order; compiled once per process.
const std::vector<Compiled>& expressions();

} // namespace PrivateHandoffSecretPatterns

} // namespace zentrope

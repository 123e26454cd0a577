#include "PrivateHandoffSecretPattern.h"

#include <array>

namespace zentrope {

namespace {

using enum PrivateHandoffSecretPattern;

constexpr std::array cases{awsAccessKey,  githubToken,  stripeKey,        slackToken,
                           googleAPIKey,  aiProviderKey, ageSecretKey,    jsonWebToken,
                           bearerToken,   privateKeyHeader, encodedKeyMaterial, credentialAssignment};

} // namespace

std::span<const PrivateHandoffSecretPattern> PrivateHandoffSecretPatterns::allCases() { return cases; }

QString PrivateHandoffSecretPatterns::pattern(PrivateHandoffSecretPattern secret) {
    switch (secret) {
    case awsAccessKey: return QStringLiteral(R"(\b(?:AKIA|ASIA|AGPA|AIDA|AROA)[0-9A-Z]{16}\b)");
    case githubToken: return QStringLiteral(R"(\b(?:gh[pousr]_[A-Za-z0-9]{30,}|github_pat_[A-Za-z0-9_]{30,}))");
    case stripeKey: return QStringLiteral(R"(\b(?:(?:sk|rk|pk)_(?:live|test)_[A-Za-z0-9]{16,}|whsec_[A-Za-z0-9]{24,}))");
    case slackToken: return QStringLiteral(R"(\bxox[abposr]-[A-Za-z0-9-]{10,})");
    case googleAPIKey: return QStringLiteral(R"(\bAIza[0-9A-Za-z_-]{35})");
    case aiProviderKey: return QStringLiteral(R"(\bsk-(?:ant-|proj-)?[A-Za-z0-9_-]{20,})");
    case ageSecretKey: return QStringLiteral(R"(\bAGE-SECRET-KEY-1[0-9A-Z]{40,}\b)");
    case jsonWebToken: return QStringLiteral(R"(\beyJ[A-Za-z0-9_-]{6,}\.[A-Za-z0-9_-]{6,}\.[A-Za-z0-9_-]{6,})");
    case bearerToken: return QStringLiteral(R"((?i)\bbearer\s+[A-Za-z0-9._~+/=-]{16,})");
    case privateKeyHeader:
        return QStringLiteral(R"([-–—]+\s*(?:BEGIN|END)\s+[A-Z0-9 ]*PRIVATE KEY(?:\s+BLOCK)?\s*[-–—]+)");
    case encodedKeyMaterial:
        return QStringLiteral(R"(^(?!cs_(?:live|test)_)(?=.*[0-9])(?=.*[a-z])(?=.*[A-Z])[A-Za-z0-9+/_-]{40,}={0,2}$)");
    case credentialAssignment:
        return QStringLiteral(
            R"((?i)\b(?:password|passwd|pwd|passphrase|secret(?:[\s_-]?key)?|private[\s_-]?key|signing[\s_-]?key|)"
            R"(master[\s_-]?key|encryption[\s_-]?key|ssh[\s_-]?key|licen[cs]e[\s_-]?key|recovery[\s_-]?(?:key|code)|)"
            R"(api[\s_-]?key|access[\s_-]?token|auth[\s_-]?token|refresh[\s_-]?token|client[\s_-]?secret|)"
            R"(bearer[\s_-]?token)\s*[:=]\s*\S{4,})");
    }
    return {};
}

const std::vector<PrivateHandoffSecretPatterns::Compiled>& PrivateHandoffSecretPatterns::expressions() {
    static const std::vector<Compiled> compiled = [] {
        std::vector<Compiled> result;
        for (const PrivateHandoffSecretPattern secret : cases)
            if (auto expression = platform::RegularExpression::make(pattern(secret)))
                result.push_back({secret, std::move(*expression)});
        return result;
    }();
    return compiled;
}

} // namespace zentrope

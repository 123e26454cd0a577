#pragma once

// The text heuristics of the sensitive-data scan: masked card numbers, plausible phone numbers,
// private-key blocks, secret headings and key-like lines. Pure; the expressions are compiled
// once per process and shared by every thread. An expression that does not compile is absent:
// its test answers no.

#include "RegularExpression.h"

#include <QString>
#include <QStringView>

#include <vector>

namespace zentrope::PrivateHandoffTextClassifier {

// The glyphs that stand for hidden digits: * • x X · ●.
bool isMaskGlyph(char32_t character);

// Masked card numbers of the text, by expression then position, not overlapping.
std::vector<platform::Utf16Range> maskedCardMatches(QStringView text);
bool isCollapsedMaskedCard(QStringView text);
bool isLikelyPhoneNumber(QStringView candidate, platform::Utf16Range range, QStringView lineText);
bool isPEMPrivateKeyBegin(QStringView text);
bool isPEMPrivateKeyEnd(QStringView text);
bool isSecretHeading(QStringView text);
bool isNonSecretReferenceHeading(QStringView text);
bool isOpaqueKeyContinuation(QStringView text);

// Every built-in expression with its text, for the test that compiles them all.
std::vector<QString> expressionPatterns();

} // namespace zentrope::PrivateHandoffTextClassifier

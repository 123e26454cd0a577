#pragma once

#include <QStringList>

#include <functional>

namespace zentrope::TranslationLanguages {

// The languages the platform's translator can translate into, found off the main thread; the
// completion runs on the main thread.
void supported(std::function<void(QStringList)> completion);

} // namespace zentrope::TranslationLanguages

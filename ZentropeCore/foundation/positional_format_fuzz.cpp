// Formats come from tables on disk: any format must fill in bounded time and memory, its
// output never more than a bounded amount longer per character of the format.

#include "PositionalFormat.h"

#include <cstdint>
#include <cstdlib>
#include <limits>

using namespace zentrope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QString format = QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size));
    static const QVariantList arguments{QStringLiteral("text"), std::numeric_limits<qlonglong>::min(), 1e308,
                                        QVariant::fromValue(std::numeric_limits<qulonglong>::max()), -0.0};
    for (const QLocale& locale : {QLocale::c(), QLocale(QLocale::Polish, QLocale::Poland)}) {
        const QString out = formatPositional(format, locale, arguments);
        // The widest specifier: a bounded width or precision plus the digits of the largest real.
        if (out.size() > format.size() * 2 * (maximumFieldWidth + 512) + 64) std::abort();
    }
    return 0;
}

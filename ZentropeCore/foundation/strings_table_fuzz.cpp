// Localisation tables are files on disk: any text must parse, and every value must format
// with the arguments the application passes, within bounded time and memory.

#include "PositionalFormat.h"
#include "StringsTable.h"

#include <cstdint>

using namespace zentrope;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    QString error;
    const StringsTable table = StringsTable::parse(QString::fromUtf8(reinterpret_cast<const char*>(data), qsizetype(size)), &error);
    const QLocale locale(QLocale::German, QLocale::Germany);
    const QVariantList arguments{QStringLiteral("Zentrope"), qlonglong(-1234567), 2.5};
    for (auto it = table.entries().cbegin(); it != table.entries().cend(); ++it) {
        if (hasBoundedSpecifiers(it.value())) formatPositional(it.value(), locale, arguments);
        (void)table.value(it.key());
    }
    return 0;
}

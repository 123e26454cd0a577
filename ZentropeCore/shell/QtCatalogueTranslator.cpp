#include "QtCatalogueTranslator.h"

#include "ZentropeLocalisation.h"

#include <QLibraryInfo>

namespace zentrope {

QtCatalogueTranslator::QtCatalogueTranslator(std::optional<QString> language, QObject* parent) : QTranslator(parent) {
    const QString chosen = language.value_or(ZentropeLocalisation::language());
    if (chosen == QLatin1String("en")) return;
    // Left empty when the catalogue is missing: every text then falls through to Qt's English.
    (void)load(catalogueName(chosen), QLibraryInfo::path(QLibraryInfo::TranslationsPath));
}

QString QtCatalogueTranslator::catalogueName(const QString& language) {
    return QStringLiteral("qtbase_") + QString(language).replace(QLatin1Char('-'), QLatin1Char('_'));
}

} // namespace zentrope

#pragma once

#include <QTranslator>

#include <optional>

namespace zentrope {

// Qt's own catalogue (the file dialog, the colour chooser, the standard OK and Cancel buttons)
// in the interface language, so that Qt's dialogs speak the language the rest of Zentrope
// speaks. English needs no catalogue; a language whose catalogue is not installed stays empty
// and Qt's texts stay English.
class QtCatalogueTranslator final : public QTranslator {
public:
    // In the interface language unless one is given.
    explicit QtCatalogueTranslator(std::optional<QString> language = std::nullopt, QObject* parent = nullptr);

    // The catalogue's file name for one of the supported languages: "qtbase_pt_BR" for "pt-BR".
    static QString catalogueName(const QString& language);
};

} // namespace zentrope

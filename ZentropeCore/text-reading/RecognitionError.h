#pragma once

#include <QString>

namespace zentrope {

// A capture recognition that failed, with the reason the recogniser gave.
struct RecognitionError {
    QString message;

    static RecognitionError failed(QString message) { return {std::move(message)}; }
    // "Zentrope could not recognise this capture: <reason>", localised.
    QString localizedDescription() const;

    friend bool operator==(const RecognitionError&, const RecognitionError&) = default;
};

} // namespace zentrope

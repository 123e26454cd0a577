#pragma once

#include "FoundLink.h"
#include "PaymentCard.h"
#include "PaymentCardDetector.h"
#include "RecognitionItem.h"

#include <QSet>
#include <QString>
#include <QStringList>

#include <vector>

namespace zentrope {

// Everything textual read from one capture: lines in reading order, distinct QR payloads and
// the payment cards with their places. Every text it gives out masks card numbers, except
// the numbers the caller names as revealed; the stored lines stay unmasked.
class RecognitionResult {
public:
    RecognitionResult() = default;
    // Keeps the non-empty lines and payloads in order; one card per distinct number.
    RecognitionResult(const QStringList& textLines, const QStringList& qrCodes,
                      std::vector<PaymentCardDetector::Match> paymentCardMatches = {});
    // The same from one text, split at every line break.
    static RecognitionResult fromText(const QString& text, const QStringList& qrCodes,
                                      std::vector<PaymentCardDetector::Match> paymentCardMatches = {});

    const QStringList& textLines() const { return textLines_; }
    const QStringList& qrCodes() const { return qrCodes_; }
    const std::vector<PaymentCard>& paymentCards() const { return paymentCards_; }
    const std::vector<PaymentCardDetector::Match>& paymentCardMatches() const { return paymentCardMatches_; }

    bool isEmpty() const;
    // The lines joined with line feeds, every card number masked but those revealed.
    QString transcript(const QSet<QString>& revealingCardNumbers = {}) const;
    // The transcript with every card number masked.
    QString text() const { return transcript(); }
    // One text item per masked transcript line, then one QR item per payload.
    std::vector<RecognitionItem> items() const;
    // The links of the lines; QR payloads are not included.
    std::vector<FoundLink> links() const;
    // The text for the clipboard: transcript lines (line breaks inside a line turned into
    // spaces when asked), then the QR payloads, one per output line.
    QString copiedText(bool removeLineBreaks, const QSet<QString>& revealingCardNumbers = {}) const;
    static QString copiedText(const std::vector<RecognitionItem>& items, bool removeLineBreaks);

    friend bool operator==(const RecognitionResult&, const RecognitionResult&) = default;

private:
    QStringList transcriptLines(const QSet<QString>& revealingCardNumbers) const;
    std::vector<RecognitionItem> items(const QStringList& lines) const;

    QStringList textLines_;
    QStringList qrCodes_;
    std::vector<PaymentCard> paymentCards_;
    std::vector<PaymentCardDetector::Match> paymentCardMatches_;
};

} // namespace zentrope

// Image files for the agent tests, made the way an agent finds them in its folder:
//   AgentFixtureImages <agent folder> <application folder>
// writes notes.png (one sentence) and invoice.png (a line of text beside a QR code made with
// ZXing's writer) into the agent's folder, and a notes.png with another sentence into the
// folder the application is started from, which a relative path must never reach.

#define ZX_USE_UTF8 1
#include <ZXing/BitMatrix.h>
#include <ZXing/MultiFormatWriter.h>

#include "TextImage.h"

#include <QDir>
#include <QGuiApplication>

namespace {

using zentrope::testing::textImage;

bool writeNotes(const QString& folder, const QString& sentence) {
    return textImage(QSize(1100, 160), 40, {{QPointF(40, 100), sentence}}).save(QDir(folder).filePath("notes.png"));
}

// The text on the left, the code on the right, both on white, well apart.
bool writeInvoice(const QString& folder) {
    QImage image = textImage(QSize(1200, 400), 40, {{QPointF(40, 200), QStringLiteral("Scan to pay invoice 7731")}});
    const ZXing::BitMatrix matrix =
        ZXing::MultiFormatWriter(ZXing::BarcodeFormat::QRCode).setMargin(0).encode("https://pay.example/invoice/7731", 240, 240);
    for (int y = 0; y < matrix.height(); ++y)
        for (int x = 0; x < matrix.width(); ++x)
            image.setPixel(880 + x, 80 + y, matrix.get(x, y) ? qRgb(0, 0, 0) : qRgb(255, 255, 255));
    return image.save(QDir(folder).filePath("invoice.png"));
}

} // namespace

int main(int argc, char** argv) {
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    if (argc < 3) return 2;
    const QString agentFolder = QString::fromLocal8Bit(argv[1]);
    const QString applicationFolder = QString::fromLocal8Bit(argv[2]);
    const bool written = writeNotes(agentFolder, QStringLiteral("Minutes kept in the agent folder")) &&
                         writeInvoice(agentFolder) &&
                         writeNotes(applicationFolder, QStringLiteral("Decoy left beside the application"));
    return written ? 0 : 1;
}

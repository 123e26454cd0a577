#include "BarcodeDetector.h"

#include "PluginLoader.h"
#include "SharedService.h"

namespace zentrope::platform {

namespace {

// ZXing, from the barcodes module, loaded by the first detection rather than at start. Without
// the module no code is found; the loader has said why in the log.
class ModuleBarcodeDetector final : public BarcodeDetector {
public:
    std::vector<DetectedBarcode> detectQRCodes(const QImage& image) override
    {
        BarcodeDetector* detector = module_.orNull();
        return detector ? detector->detectQRCodes(image) : std::vector<DetectedBarcode>();
    }

private:
    LazyModule<BarcodeDetector> module_{QStringLiteral("barcodes"), "zentrope_barcodes_module"};
};

} // namespace

std::shared_ptr<BarcodeDetector> BarcodeDetector::shared()
{
    return SharedService<BarcodeDetector, ModuleBarcodeDetector>::get();
}

void BarcodeDetector::setShared(std::shared_ptr<BarcodeDetector> detector)
{
    SharedService<BarcodeDetector, ModuleBarcodeDetector>::set(std::move(detector));
}

} // namespace zentrope::platform

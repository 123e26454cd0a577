// The entry of the barcodes module: ZXing is mapped only once a code is first looked for.

#include "PluginLoader.h"
#include "ZXingBarcodeDetector.h"

extern "C" ZENTROPE_PLUGIN_ENTRY zentrope::platform::BarcodeDetector* zentrope_barcodes_module()
{
    static zentrope::platform::ZXingBarcodeDetector detector;
    return &detector;
}

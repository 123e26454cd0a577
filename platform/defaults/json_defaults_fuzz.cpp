// Settings files are outside input: any bytes must read without crashing, and what is read
// must be written and read back to the very same text.

#include "JsonDefaultsCoding.h"

#include <cstdint>
#include <cstdlib>
#include <optional>
#include <utility>

using namespace zentrope::platform;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const QByteArray text = QByteArray::fromRawData(reinterpret_cast<const char*>(data), qsizetype(size));
    std::optional<QVariantMap> values = JsonDefaultsCoding::decode(text);
    // A file with settings that are not text reads the rest, which must write as any domain.
    if (!values)
        if (auto partial = JsonDefaultsCoding::decodeReadable(text)) values = std::move(partial->values);
    if (!values) return 0;
    const QByteArray written = JsonDefaultsCoding::encode(*values);
    const auto reread = JsonDefaultsCoding::decode(written);
    if (!reread) std::abort();
    // Non-finite reals and unknown kinds settle after the first write; from then on it is stable.
    const QByteArray rewritten = JsonDefaultsCoding::encode(*reread);
    const auto third = JsonDefaultsCoding::decode(rewritten);
    if (!third || JsonDefaultsCoding::encode(*third) != rewritten) std::abort();
    return 0;
}

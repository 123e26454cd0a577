#pragma once

#include "CancellationFlag.h"
#include "CaptureComparison.h"
#include "CodeReader.h"
#include "EditorTextIndex.h"
#include "ImageRef.h"
#include "RecognitionService.h"
#include "TableReader.h"

#include <functional>
#include <optional>

namespace zentrope {

// The readers the agent image tools work with. Each runs off the main thread and calls its
// completion once on the main queue; tests put scripted ones in their place.
struct AgentImageReaders {
    template <typename Result>
    using Reader = std::function<void(ImageRef image, const QString& language, std::function<void(Result)>)>;

    // The one reading an agent can stop: a large image keeps a core busy for a long time.
    std::function<void(ImageRef image, const QString& language, platform::CancellationFlag,
                       std::function<void(std::expected<RecognitionResult, RecognitionError>)>)>
        recognise;
    Reader<TableReader::Result> readTable;
    Reader<CodeReader::Result> readCode;
    Reader<std::optional<EditorTextIndex>> index;
    std::function<void(ImageRef before, ImageRef after, std::function<void(CaptureComparison::Outcome)>)> compare;

    // The text-reading subsystem's readers and the capture comparison.
    static AgentImageReaders live();
};

} // namespace zentrope

/*
 * Binds each reader slot to its real service, passing image, language and completion straight
 * through, so the tool runner needn't know which service does the reading.
 */
#include "AgentImageReaders.h"

#include "EditorTextIndexer.h"

namespace zentrope {

AgentImageReaders AgentImageReaders::live() {
    AgentImageReaders readers;
    readers.recognise = [](ImageRef image, const QString& language, platform::CancellationFlag cancellation,
                           auto completion) {
        // The flag comes before the completion in the reader's signature but after it in the
        // service's, so the two change places here.
        RecognitionService().recognise(std::move(image), language, std::move(completion), cancellation);
    };
    readers.readTable = [](ImageRef image, const QString& language, auto completion) {
        TableReader::read(std::move(image), language, std::move(completion));
    };
    readers.readCode = [](ImageRef image, const QString& language, auto completion) {
        CodeReader::read(std::move(image), language, std::move(completion));
    };
    readers.index = [](ImageRef image, const QString& language, auto completion) {
        EditorTextIndexer::index(std::move(image), language, std::move(completion));
    };
    readers.compare = [](ImageRef before, ImageRef after, auto completion) {
        CaptureComparison::compare(std::move(before), std::move(after), std::move(completion));
    };
    return readers;
}

} // namespace zentrope

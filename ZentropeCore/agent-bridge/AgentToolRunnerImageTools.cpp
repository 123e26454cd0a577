// The six tools that work on an image that already exists: read_text, read_table, read_code,
// find_text, compare and redact. They read the full-resolution image, never capture, never
// touch the clipboard and show nothing.

#include "AgentComparison.h"
#include "AgentImageWork.h"
#include "AgentOutsideText.h"
#include "AgentToolRunner.h"
#include "Dispatch.h"
#include "PaymentCardMasking.h"

namespace zentrope {

namespace {

// Sets the text alone, so an outcome such as "No text found." reaches the agent as an ordinary
// answer, while failure() is kept for calls that could not be carried out.
AgentBridgeResponse textAnswer(const QString& text) { return AgentBridgeResponse{text.toStdString(), std::nullopt, std::nullopt}; }

// An empty value counts as absent, exactly like a missing key. compare relies on this: before
// "/a.png" with after "" is one path, not two, and is refused.
std::optional<std::string> presentArgument(const AgentToolRunner::Arguments& arguments, const char* key) {
    const auto found = arguments.find(key);
    if (found == arguments.end() || found->second.empty()) return std::nullopt;
    return found->second;
}

// The lines, then one line per QR code. A code's payload comes from outside and stays on its
// own line, so a line break in it cannot pass for text of the image; a card number in it is
// masked as it is in the lines.
QString readTextAnswer(const RecognitionResult& result) {
    // With no text lines nothing is appended for them, so an image holding just a code gives "QR
    // code: …" without an empty line above it.
    QStringList lines;
    if (!result.textLines().isEmpty()) lines.append(result.text());
    // Masking sees the payload as it was read; the escapes are put in afterwards.
    for (const QString& payload : result.qrCodes()) lines.append(QStringLiteral("QR code: ") + AgentOutsideText::oneLine(maskedCardNumbers(payload)));
    return lines.join(u'\n');
}

// Pixels of the full image, the same space as the boxes in the answer, not the smaller size an
// image may be sent at.
QString sizeText(const ActiveCapture& capture) {
    return QStringLiteral("%1×%2 px").arg(capture.image()->width()).arg(capture.image()->height());
}

} // namespace

// Links the call's cancellation to a flag that the recognition also receives. The flag is captured
// by value in three places, and its copies share one state, so cancelling through one is seen by
// all.
void AgentToolRunner::readText(const Arguments& arguments, Reply reply, AgentBridgeCancellation* cancellation) {
    platform::CancellationFlag flag;
    // Registered before the image is fetched, so that a cancellation during the file load is
    // already noted when the capture arrives.
    if (cancellation) cancellation->onCancel([flag] { flag.cancel(); });
    image(arguments, "path", reply, [self = shared_from_this(), reply, flag](const ActiveCapture& capture) {
        // Cancelled while the image was loading: recognition is not begun and no reply is sent.
        if (flag.isCancelled()) return;
        self->services_.readers.recognise(capture.image(), self->language(), flag, [reply](auto result) {
            if (!result) return reply(failure(result.error().localizedDescription()));
            // Codes count as content here: a result with a QR code but no lines goes on to
            // readTextAnswer.
            if (result->isEmpty()) return reply(textAnswer(QStringLiteral("No text found.")));
            reply(textAnswer(readTextAnswer(*result)));
        });
    });
}

// The result has two layers: an error when reading failed, then an empty optional when the image
// was read but holds no table. Only the first is a failure for the agent.
void AgentToolRunner::readTable(const Arguments& arguments, Reply reply) {
    image(arguments, "path", reply, [self = shared_from_this(), reply](const ActiveCapture& capture) {
        self->services_.readers.readTable(capture.image(), self->language(), [reply](TableReader::Result result) {
            if (!result) return reply(failure(result.error().description));
            if (!*result) return reply(textAnswer(QStringLiteral("No table found.")));
            // The first star opens the expected, the second the optional; both were checked above.
            // The reference points into the lambda's own parameter, which lives until the reply
            // has been made.
            const ExtractedTable& table = **result;
            reply(textAnswer(QStringLiteral("%1 rows × %2 columns, tab-separated:\n")
                                 .arg(table.rowCount())
                                 .arg(table.columnCount()) +
                             table.tabSeparatedText()));
        });
    });
}

// Separates failure from "nothing there" as readTable does, but sends the code without a heading,
// so the answer can be used as source text unchanged.
void AgentToolRunner::readCode(const Arguments& arguments, Reply reply) {
    image(arguments, "path", reply, [self = shared_from_this(), reply](const ActiveCapture& capture) {
        self->services_.readers.readCode(capture.image(), self->language(), [reply](CodeReader::Result result) {
            if (!result) return reply(failure(CodeReader::localizedDescription(result.error())));
            if (!*result) return reply(textAnswer(QStringLiteral("No code found.")));
            reply(textAnswer((*result)->text()));
        });
    });
}

void AgentToolRunner::findText(const Arguments& arguments, Reply reply) {
    const QString query = QString::fromStdString(presentArgument(arguments, "query").value_or("")).trimmed();
    // Checked before the image is fetched, so a blank query is refused without opening the file.
    // Trimming comes first: "   " is refused and " Save " searches for "Save".
    if (query.isEmpty()) return reply(failure(QStringLiteral("Say what text to find.")));
    image(arguments, "path", reply, [self = shared_from_this(), query, reply](const ActiveCapture& capture) {
        self->services_.readers.index(capture.image(), self->language(), [capture, query, reply](std::optional<EditorTextIndex> index) {
            // No index means the text could not be read, which is a failure; an index without
            // matches is a valid answer below.
            if (!index) return reply(failure(QStringLiteral("Zentrope could not read the text in this image.")));
            const std::vector<Rect> matches = index->matches(query);
            const QString quoted = QStringLiteral("\u201C") + query + QStringLiteral("\u201D");
            if (matches.empty())
                return reply(textAnswer(QStringLiteral("%1 does not appear in the %2 image.").arg(quoted, sizeText(capture))));
            // The values go to one arg() call, which replaces all markers in a single pass. With
            // chained calls, a query containing "%2" would itself be filled in by the next value.
            reply(textAnswer(QStringLiteral("Found %1 %2 %3 in the %4 image, as boxes from the top-left corner:\n%5")
                                 .arg(quoted, QString::number(matches.size()),
                                      matches.size() == 1 ? QStringLiteral("time") : QStringLiteral("times"),
                                      sizeText(capture), AgentImageWork::boxList(matches, capture.image()->height()))));
        });
    });
}

// Takes its two images either from the history or from two paths, never one from each, and passes
// both routes through the same finish step.
void AgentToolRunner::compare(const Arguments& arguments, Reply reply) {
    const auto before = presentArgument(arguments, "before");
    const auto after = presentArgument(arguments, "after");
    // Keeps the newer capture for the answer, because the changed regions are in its pixels and
    // are outlined on it.
    const auto finish = [self = shared_from_this(), reply](const ActiveCapture& older, const ActiveCapture& newer) {
        self->services_.readers.compare(older.image(), newer.image(), [newer, reply](CaptureComparison::Outcome outcome) {
            using Kind = CaptureComparison::Outcome::Kind;
            switch (outcome.kind) {
            case Kind::unchanged: return reply(textAnswer(QStringLiteral("No visible changes.")));
            case Kind::sizeMismatch:
                return reply(failure(QStringLiteral("The two images are different sizes, so Zentrope cannot compare "
                                                    "them. Capture the same window or display again without resizing it.")));
            case Kind::failed: return reply(failure(QStringLiteral("Zentrope could not compare these images.")));
            case Kind::changed: return reply(AgentComparison::response(newer.image(), outcome.regions));
            }
        });
    };
    if (!before && !after) {
        // The pair exists only when exactly two captures are held, so a single one leads to the
        // failure below.
        const auto pair = history_.pair();
        if (!pair)
            return reply(failure(QStringLiteral("Take two agent screenshots of the same window or display first, or "
                                                "pass before and after paths.")));
        return finish(pair->first, pair->second);
    }
    if (!before || !after)
        return reply(failure(QStringLiteral("Pass both before and after paths, or neither to compare the last two agent "
                                            "screenshots.")));
    // The second image is fetched only after the first has arrived. A failed fetch replies and
    // drops its continuation, so two bad paths still give one reply, about "before"; parallel
    // loads could reply twice.
    image(arguments, "before", reply, [self = shared_from_this(), arguments, reply, finish](const ActiveCapture& older) {
        self->image(arguments, "after", reply, [older, finish](const ActiveCapture& newer) { finish(older, newer); });
    });
}

void AgentToolRunner::redact(const Arguments& arguments, Reply reply) {
    // image() would fall back to the latest agent capture when no path is given, so the path has
    // to be demanded here first.
    if (!presentArgument(arguments, "path")) return reply(failure(QStringLiteral("Pass the path of the image to redact.")));
    image(arguments, "path", reply, [self = shared_from_this(), reply](const ActiveCapture& capture) {
        // Read once before the scan starts, so a preference changed during the scan does not
        // affect this call.
        const RedactionStyle style = self->services_.preferences.redactionStyle();
        self->scan(capture, [self, capture, style, reply](std::optional<Findings> findings) {
            // No findings object means the scan did not happen; an empty one means it ran and
            // found nothing. Mixing them up would send an unscanned image as one with nothing to
            // hide.
            if (!findings)
                return reply(failure(QStringLiteral("Zentrope could not scan this image, so nothing was returned.")));
            if (findings->empty())
                return reply(imageResponse(capture, QStringLiteral("the image; nothing to redact was found, so it is unchanged"), 0));
            // When drawing fails the reply is an error without any image, so the unredacted
            // original is not sent in its place.
            const std::optional<ActiveCapture> redacted = self->services_.redaction->redactedCapture(capture, *findings, style);
            if (!redacted)
                return reply(failure(QStringLiteral("Zentrope could not draw the redactions, so nothing was returned.")));
            reply(imageResponse(*redacted, QStringLiteral("the redacted image"), long(findings->size())));
        });
    });
}

} // namespace zentrope

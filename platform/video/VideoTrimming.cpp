/*
 * Cuts a time range out of a video by copying its compressed packets into a new MP4, with no
 * decoding or encoding. The copy seeks to a key frame at or before the start, shifts timestamps so
 * that the kept start becomes zero, and stops at the end time. The public entry wraps this copy
 * and removes the destination when any step fails.
 */
#include "VideoTrimming.h"

#include "FfmpegSupport.h"

#include <QFile>

#include <cmath>

namespace zentrope::platform {

using namespace ffmpeg;

namespace {

std::expected<void, VideoError> copyRange(const QString& source, double start, double end, const QString& destination) {
    int index = -1;
    auto input = openInput(source, index);
    if (!input) return std::unexpected(input.error());
    AVStream* in = (*input)->streams[index];

    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(destination);
    if (int code = avformat_alloc_output_context2(&raw, nullptr, "mp4", name.constData()); code < 0)
        return std::unexpected(failure(VideoError::Kind::formatUnavailable, code));
    Output output(raw);
    AVStream* out = avformat_new_stream(output.get(), nullptr);
    if (!out) return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, {}});
    avcodec_parameters_copy(out->codecpar, in->codecpar);
    // The source container's tag may not be valid in MP4; zero lets the muxer choose its own.
    out->codecpar->codec_tag = 0;
    out->time_base = in->time_base;
    out->avg_frame_rate = in->avg_frame_rate;

    // Seconds become ticks of the source stream: with a time base of 1/90000, a start of 2.5 gives
    // 225000. They count from the stream's first timestamp, which need not be zero, hence `first`
    // below.
    const std::int64_t startTs = std::llround(start / av_q2d(in->time_base));
    const std::int64_t endTs = std::llround(end / av_q2d(in->time_base));
    const std::int64_t first = in->start_time == AV_NOPTS_VALUE ? 0 : in->start_time;
    // Seeking backward lands on a key frame, without which the frames at the kept start could not
    // be decoded.
    if (int code = av_seek_frame(input->get(), index, first + startTs, AVSEEK_FLAG_BACKWARD); code < 0)
        return std::unexpected(failure(VideoError::Kind::unreadable, code));

    QFile::remove(destination);
    if (int code = avio_open(&output->pb, name.constData(), AVIO_FLAG_WRITE); code < 0)
        return std::unexpected(failure(VideoError::Kind::writeFailed, code));
    if (int code = avformat_write_header(output.get(), nullptr); code < 0)
        return std::unexpected(failure(VideoError::Kind::writeFailed, code));

    Packet packet(av_packet_alloc());
    bool wroteAny = false;
    while (true) {
        const int code = av_read_frame(input->get(), packet.get());
        if (code == AVERROR_EOF) break;
        if (code < 0) return std::unexpected(failure(VideoError::Kind::unreadable, code));
        if (packet->stream_index != index) {
            av_packet_unref(packet.get());
            continue;
        }
        const std::int64_t pts = packet->pts == AV_NOPTS_VALUE ? packet->dts : packet->pts;
        // The end is exclusive: a packet exactly at it is not copied.
        if (pts - first >= endTs) {
            av_packet_unref(packet.get());
            break;
        }
        // Frames before the kept start get negative times: the muxer writes them with an edit
        // list that starts playback at zero, the kept start.
        const std::int64_t shift = first + startTs;
        // With a start of 2.5 s and a key frame at 2 s, that key frame gets -45000 at 1/90000.
        packet->pts = pts - shift;
        packet->dts = (packet->dts == AV_NOPTS_VALUE ? pts : packet->dts) - shift;
        packet->stream_index = out->index;
        // Writing the header may have changed the output stream's time base, so the one set
        // earlier cannot be assumed.
        av_packet_rescale_ts(packet.get(), in->time_base, out->time_base);
        packet->pos = -1;
        if (int written = av_write_frame(output.get(), packet.get()); written < 0)
            return std::unexpected(failure(VideoError::Kind::writeFailed, written));
        wroteAny = true;
        av_packet_unref(packet.get());
    }
    // A range that yields no packet is an error, not an empty file.
    if (!wroteAny) return std::unexpected(VideoError{VideoError::Kind::unreadable, {}});
    if (int code = av_write_trailer(output.get()); code < 0)
        return std::unexpected(failure(VideoError::Kind::writeFailed, code));
    if (int code = closeOutput(output); code < 0) return std::unexpected(failure(VideoError::Kind::writeFailed, code));
    return {};
}

} // namespace

std::expected<void, VideoError> ffmpeg::trimPassthrough(const QString& source, double start, double end,
                                                        const QString& destination) {
    auto copied = copyRange(source, start, end, destination);
    // copyRange returns early without deleting what it wrote, so a partial file is removed here.
    if (!copied) QFile::remove(destination);
    return copied;
}

} // namespace zentrope::platform

/*
 * Opens inputs and decoders, closes outputs and turns FFmpeg's negative codes into VideoError
 * values. openInput() yields the index of the stream whose AVStream openDecoder() then takes.
 * Contexts go into their owning pointers as soon as they exist, so each early return releases
 * them.
 */
#include "FfmpegSupport.h"

#include <QFile>

namespace zentrope::platform::ffmpeg {

QString errorText(int code) {
    char text[AV_ERROR_MAX_STRING_SIZE] = {};
    av_strerror(code, text, sizeof text);
    return QString::fromUtf8(text);
}

void OutputDeleter::operator()(AVFormatContext* context) const {
    if (!context) return;
    // avformat_free_context() does not close the file, so that happens first. Formats flagged
    // AVFMT_NOFILE have no pb of ours to close.
    if (context->pb && !(context->oformat->flags & AVFMT_NOFILE)) avio_closep(&context->pb);
    avformat_free_context(context);
}

int closeOutput(Output& output) {
    // avio_closep() nulls pb, so a second call returns 0 and OutputDeleter does not close the file
    // again.
    if (!output || !output->pb) return 0;
    avio_flush(output->pb);
    // Read before the close frees the I/O context. An earlier write error takes precedence over
    // the result of closing.
    const int pending = output->pb->error;
    const int closed = avio_closep(&output->pb);
    return pending < 0 ? pending : closed;
}

std::expected<Input, VideoError> openInput(const QString& path, int& stream) {
    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (int code = avformat_open_input(&raw, name.constData(), nullptr, nullptr); code < 0)
        return std::unexpected(failure(VideoError::Kind::unreadable, code));
    // Ownership starts only here because avformat_open_input() frees the context itself when it
    // fails.
    Input input(raw);
    if (int code = avformat_find_stream_info(input.get(), nullptr); code < 0)
        return std::unexpected(failure(VideoError::Kind::unreadable, code));
    stream = av_find_best_stream(input.get(), AVMEDIA_TYPE_VIDEO, -1, -1, nullptr, 0);
    if (stream < 0) return std::unexpected(failure(VideoError::Kind::unreadable, stream));
    return input;
}

std::expected<Codec, VideoError> openDecoder(const AVStream& stream) {
    const AVCodec* decoder = avcodec_find_decoder(stream.codecpar->codec_id);
    if (!decoder) return std::unexpected(VideoError{VideoError::Kind::unreadable, {}});
    Codec codec(avcodec_alloc_context3(decoder));
    if (!codec) return std::unexpected(VideoError{VideoError::Kind::unreadable, {}});
    if (int code = avcodec_parameters_to_context(codec.get(), stream.codecpar); code < 0)
        return std::unexpected(failure(VideoError::Kind::unreadable, code));
    // Tells the decoder which unit the packets' timestamps are in.
    codec->pkt_timebase = stream.time_base;
    if (int code = avcodec_open2(codec.get(), decoder, nullptr); code < 0)
        return std::unexpected(failure(VideoError::Kind::unreadable, code));
    return codec;
}

} // namespace zentrope::platform::ffmpeg

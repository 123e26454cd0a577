#include "H264Mp4Writer.h"

#include "Dispatch.h"
#include "FfmpegSupport.h"

extern "C" {
#include <libavutil/opt.h>
}

#include <QFile>

#include <algorithm>
#include <mutex>
#include <vector>

namespace zentrope::platform {

using namespace ffmpeg;

namespace {
// Grab times are kept in microseconds in the file.
constexpr AVRational microseconds{1, 1'000'000};
} // namespace

// Everything FFmpeg. Touched by the caller's thread until open() returns, then the scaler by
// the caller and the rest by the queue only; finish() waits for the queue before it goes on.
struct H264Mp4Writer::Encoder {
    Output output;
    Codec codec;
    AVStream* stream = nullptr;
    Scale scale;
    QSize sourceSize;
    std::optional<std::int64_t> origin; // microseconds of the first frame appended
    std::int64_t lastPts = -1;
    Packet held; // the newest packet, written once the next one says how long it lasts
    Packet received{av_packet_alloc()};
    bool headerWritten = false;
    // The last frame appended, for repeatLast(); a reference to its pictures. Caller's thread.
    Frame last;
    // Pictures for the encoder, reused so that the pages of a frame are touched only once.
    std::mutex poolMutex;
    std::vector<Frame> pool;

    Frame takeFrame() {
        {
            std::lock_guard lock(poolMutex);
            if (!pool.empty()) {
                Frame frame = std::move(pool.back());
                pool.pop_back();
                return frame;
            }
        }
        Frame frame(av_frame_alloc());
        frame->format = AV_PIX_FMT_YUV420P;
        frame->width = codec->width;
        frame->height = codec->height;
        if (av_frame_get_buffer(frame.get(), 0) < 0) return nullptr;
        return frame;
    }

    void returnFrame(Frame frame) {
        std::lock_guard lock(poolMutex);
        pool.push_back(std::move(frame));
    }

    std::expected<void, VideoError> writeHeld(std::optional<std::int64_t> nextPts, std::int64_t endPts) {
        if (!held) return {};
        const std::int64_t until = nextPts.value_or(endPts);
        held->duration = std::max<std::int64_t>(1, until - held->pts);
        av_packet_rescale_ts(held.get(), codec->time_base, stream->time_base);
        held->stream_index = stream->index;
        const int code = av_write_frame(output.get(), held.get());
        held.reset();
        if (code < 0) return std::unexpected(ffmpeg::failure(VideoError::Kind::writeFailed, code));
        return {};
    }

    // Writes the packets written so far out to the file as a fragment of their own.
    std::expected<void, VideoError> flushFragment() {
        if (const int code = av_write_frame(output.get(), nullptr); code < 0)
            return std::unexpected(ffmpeg::failure(VideoError::Kind::writeFailed, code));
        return {};
    }

    // Sends a frame (none flushes) and writes every packet that comes out.
    std::expected<void, VideoError> encode(AVFrame* frame, std::int64_t endPts) {
        if (int code = avcodec_send_frame(codec.get(), frame); code < 0)
            return std::unexpected(ffmpeg::failure(VideoError::Kind::writeFailed, code));
        while (true) {
            const int code = avcodec_receive_packet(codec.get(), received.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
            if (code < 0) return std::unexpected(ffmpeg::failure(VideoError::Kind::writeFailed, code));
            if (auto written = writeHeld(received->pts, endPts); !written) return written;
            held.reset(av_packet_clone(received.get()));
            av_packet_unref(received.get());
        }
    }
};

H264Mp4Writer::H264Mp4Writer() = default;

H264Mp4Writer::~H264Mp4Writer() { cancel(); }

std::expected<void, VideoError> H264Mp4Writer::open(const QString& path, QSize size) {
    auto encoder = std::make_unique<Encoder>();
    const AVCodec* x264 = avcodec_find_encoder_by_name("libx264");
    const AVOutputFormat* mp4 = av_guess_format("mp4", nullptr, nullptr);
    if (!x264 || !mp4 || size.width() < 2 || size.height() < 2 || size.width() % 2 || size.height() % 2)
        return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, {}});

    AVFormatContext* raw = nullptr;
    const QByteArray name = QFile::encodeName(path);
    if (int code = avformat_alloc_output_context2(&raw, mp4, nullptr, name.constData()); code < 0)
        return std::unexpected(ffmpeg::failure(VideoError::Kind::formatUnavailable, code));
    encoder->output.reset(raw);

    encoder->codec.reset(avcodec_alloc_context3(x264));
    AVCodecContext& codec = *encoder->codec;
    codec.width = size.width();
    codec.height = size.height();
    codec.pix_fmt = AV_PIX_FMT_YUV420P;
    codec.time_base = microseconds;
    codec.framerate = {framesPerSecond, 1};
    codec.gop_size = keyFrameInterval;
    codec.max_b_frames = 0;
    codec.color_range = AVCOL_RANGE_MPEG;
    codec.colorspace = AVCOL_SPC_BT709;
    codec.color_primaries = AVCOL_PRI_BT709;
    codec.color_trc = AVCOL_TRC_IEC61966_2_1;
    if (encoder->output->oformat->flags & AVFMT_GLOBALHEADER) codec.flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    av_opt_set(codec.priv_data, "preset", "veryfast", 0);
    av_opt_set(codec.priv_data, "profile", "high", 0);
    av_opt_set_double(codec.priv_data, "crf", constantRateFactor, 0);
    // No look-ahead, and the threads share each frame in slices: a frame's packet comes out as
    // the frame goes in, rather than a dozen frames later, and the CPU the look-ahead took is
    // left for the frames themselves.
    av_opt_set(codec.priv_data, "tune", "zerolatency", 0);
    if (int code = avcodec_open2(&codec, x264, nullptr); code < 0)
        return std::unexpected(ffmpeg::failure(VideoError::Kind::formatUnavailable, code));

    encoder->stream = avformat_new_stream(encoder->output.get(), nullptr);
    if (!encoder->stream) return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, {}});
    avcodec_parameters_from_context(encoder->stream->codecpar, &codec);
    encoder->stream->time_base = {1, 90'000};
    encoder->stream->avg_frame_rate = codec.framerate;

    if (int code = avio_open(&encoder->output->pb, name.constData(), AVIO_FLAG_WRITE); code < 0)
        return std::unexpected(ffmpeg::failure(VideoError::Kind::writeFailed, code));
    // Fragmented as it goes: each second of frames (and each run from a key frame on) is
    // written out whole with its own index, so a recording whose process dies keeps what was
    // written and plays; an index written only at the end would leave nothing that plays.
    AVDictionary* options = nullptr;
    av_dict_set(&options, "movflags", "frag_keyframe+empty_moov+default_base_moof", 0);
    av_dict_set(&options, "frag_duration", "1000000", 0);
    av_dict_set(&options, "flush_packets", "1", 0);
    const int header = avformat_write_header(encoder->output.get(), &options);
    av_dict_free(&options);
    if (header < 0) return std::unexpected(ffmpeg::failure(VideoError::Kind::writeFailed, header));
    encoder->headerWritten = true;
    encoder_ = std::move(encoder);
    queue_ = std::make_unique<SerialQueue>(QStringLiteral("com.zentrope.recording-encoder"));
    return {};
}

std::optional<VideoError> H264Mp4Writer::failure() const {
    std::lock_guard lock(failureMutex_);
    return failure_;
}

void H264Mp4Writer::fail(VideoError error) {
    std::lock_guard lock(failureMutex_);
    if (!failure_) failure_ = std::move(error);
}

std::expected<VideoWriter::Appended, VideoError> H264Mp4Writer::append(const uchar* bgra, int stride, QSize sourceSize,
                                                                       std::chrono::nanoseconds time) {
    if (!encoder_) return std::unexpected(VideoError{VideoError::Kind::writeFailed, {}});
    if (auto error = failure()) return std::unexpected(*error);

    Encoder& encoder = *encoder_;
    const std::int64_t micros = std::chrono::duration_cast<std::chrono::microseconds>(time).count();
    const std::int64_t pts = micros - encoder.origin.value_or(micros);
    if (encoder.origin && pts <= encoder.lastPts) return Appended::dropped;
    waitForRoom();
    // The frame taken next may be the one kept for repeating; it is written over in place.
    encoder.last.reset();

    if (sourceSize != encoder.sourceSize || !encoder.scale) {
        encoder.scale.reset(sws_getContext(sourceSize.width(), sourceSize.height(), AV_PIX_FMT_BGRA,
                                           encoder.codec->width, encoder.codec->height, AV_PIX_FMT_YUV420P,
                                           SWS_BILINEAR, nullptr, nullptr, nullptr));
        if (!encoder.scale) return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, {}});
        // Full-range sRGB in, limited-range BT.709 out, as the stream is tagged.
        sws_setColorspaceDetails(encoder.scale.get(), sws_getCoefficients(SWS_CS_ITU709), 1,
                                 sws_getCoefficients(SWS_CS_ITU709), 0, 0, 1 << 16, 1 << 16);
        encoder.sourceSize = sourceSize;
    }
    Frame frame = encoder.takeFrame();
    // Someone still reading the pixels of a reused frame gets to keep them.
    if (!frame || av_frame_make_writable(frame.get()) < 0)
        return std::unexpected(VideoError{VideoError::Kind::writeFailed, {}});
    const uint8_t* planes[] = {bgra};
    const int strides[] = {stride};
    sws_scale(encoder.scale.get(), planes, strides, 0, sourceSize.height(), frame->data, frame->linesize);
    frame->pts = pts;

    if (!encoder.origin) encoder.origin = micros;
    encoder.lastPts = pts;
    encoder.last.reset(av_frame_clone(frame.get()));
    enqueue(frame.release(), false, false);
    return Appended::appended;
}

std::expected<VideoWriter::Appended, VideoError> H264Mp4Writer::repeatLast(std::chrono::nanoseconds time, bool writeOut) {
    if (!encoder_) return std::unexpected(VideoError{VideoError::Kind::writeFailed, {}});
    if (auto error = failure()) return std::unexpected(*error);
    Encoder& encoder = *encoder_;
    if (!encoder.last || !encoder.origin) return Appended::dropped;
    const std::int64_t pts = std::chrono::duration_cast<std::chrono::microseconds>(time).count() - *encoder.origin;
    if (pts <= encoder.lastPts) return Appended::dropped;
    waitForRoom();
    Frame again(av_frame_clone(encoder.last.get()));
    if (!again) return std::unexpected(VideoError{VideoError::Kind::writeFailed, {}});
    again->pts = pts;
    encoder.lastPts = pts;
    enqueue(again.release(), true, writeOut);
    return Appended::appended;
}

// The queue always drains, a failed encoder included, so the wait ends.
void H264Mp4Writer::waitForRoom() {
    std::unique_lock lock(queuedMutex_);
    roomInQueue_.wait(lock, [this] { return queued_ < maximumQueuedFrames; });
}

void H264Mp4Writer::enqueue(AVFrame* frame, bool repeated, bool writeOut) {
    {
        std::lock_guard lock(queuedMutex_);
        ++queued_;
    }
    queue_->async([this, frame, repeated, writeOut] {
        if (!failure()) {
            auto encoded = encoder_->encode(frame, frame->pts + 1);
            if (encoded && writeOut) encoded = encoder_->flushFragment();
            if (!encoded) fail(encoded.error());
        }
        // x264 has copied the picture: the frame takes the next one. A repeat only borrowed
        // the pictures of the frame it repeats.
        Frame done(frame);
        if (!repeated) encoder_->returnFrame(std::move(done));
        {
            std::lock_guard lock(queuedMutex_);
            --queued_;
        }
        roomInQueue_.notify_one();
    });
}

std::expected<void, VideoError> H264Mp4Writer::finish(std::chrono::nanoseconds endTime) {
    if (!encoder_) return std::unexpected(VideoError{VideoError::Kind::writeFailed, {}});
    queue_->sync([] {});
    Encoder& encoder = *encoder_;
    const std::int64_t end = std::chrono::duration_cast<std::chrono::microseconds>(endTime).count() -
                             encoder.origin.value_or(0);
    std::optional<VideoError> error = failure();
    if (!error) {
        if (auto flushed = encoder.encode(nullptr, end); !flushed) error = flushed.error();
    }
    if (!error) {
        if (auto written = encoder.writeHeld(std::nullopt, std::max(end, encoder.lastPts + 1)); !written)
            error = written.error();
    }
    if (!error) {
        if (int code = av_write_trailer(encoder.output.get()); code < 0)
            error = ffmpeg::failure(VideoError::Kind::writeFailed, code);
    }
    const int closed = closeOutput(encoder.output);
    if (!error && closed < 0) error = ffmpeg::failure(VideoError::Kind::writeFailed, closed);
    queue_.reset();
    encoder_.reset();
    if (error) return std::unexpected(*error);
    return {};
}

void H264Mp4Writer::cancel() {
    if (queue_) queue_->sync([] {});
    queue_.reset();
    if (encoder_) closeOutput(encoder_->output);
    encoder_.reset();
}

} // namespace zentrope::platform

/*
 * Turns chosen moments of a video into a GIF in two passes over the source. The first feeds the
 * sampled frames to palettegen and gets one palette for the whole clip; the second decodes the
 * same moments again, maps them onto that palette with paletteuse and writes each with its own
 * delay. Both passes pull pictures from a FrameSource through a FilterChain, poll for cancellation
 * before each frame and report half of the progress each. writeGif() checks the request first and
 * removes the destination if either pass fails.
 */
#include "GifEncoding.h"

#include "FfmpegSupport.h"

extern "C" {
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavutil/opt.h>
}

#include <QFile>

namespace zentrope::platform {

using namespace ffmpeg;

namespace {

// palettegen and paletteuse read 32-bit RGB.
constexpr AVPixelFormat filterFormat = AV_PIX_FMT_RGB32;
// GIF counts delays in hundredths of a second, so a delay of 7 lasts 70 ms.
constexpr AVRational centiseconds{1, 100};

using Result = std::expected<void, VideoError>;

VideoError writeFailure(int code) { return failure(VideoError::Kind::writeFailed, code); }

// Decodes a video in order and answers which frame is on screen at a time, scaled to the GIF.
class FrameSource {
public:
    // Must succeed before frameAt() is called. Seeking close to firstTime spares decoding
    // everything before the clip.
    Result open(const QString& path, double firstTime, QSize size) {
        auto input = openInput(path, index_);
        if (!input) return std::unexpected(input.error());
        input_ = std::move(*input);
        stream_ = input_->streams[index_];
        auto codec = openDecoder(*stream_);
        if (!codec) return std::unexpected(codec.error());
        codec_ = std::move(*codec);
        origin_ = stream_->start_time == AV_NOPTS_VALUE ? 0 : stream_->start_time;
        // Seconds become stream units counted from the stream's own start: with a time base of
        // 1/1024, an origin of 512 and firstTime 2.0, the target is 512 + 2048 = 2560.
        const std::int64_t target = origin_ + std::int64_t(firstTime / av_q2d(stream_->time_base));
        // Seeking backward aims for a keyframe at or before the target, from which frameAt()
        // decodes forward to the wanted frame. A failed seek is not reported; decoding then goes
        // on from the current position.
        av_seek_frame(input_.get(), index_, target, AVSEEK_FLAG_BACKWARD);
        size_ = size;
        return {};
    }

    // The frame shown at `time` seconds (the first frame when the video starts later), as RGB32
    // at the GIF's size.
    std::expected<AVFrame*, VideoError> frameAt(double time) {
        // next_ is a look-ahead of one frame, filled here on the first call. Times must not
        // decrease from call to call, because decoding only moves forward and passed frames are
        // dropped.
        if (!next_ && !ended_) {
            if (auto decoded = decodeNext(); !decoded) return std::unexpected(decoded.error());
        }
        // Advances until the following frame starts after `time`. With frames at 0, 0.04 and 0.08
        // s, a time of 0.05 leaves 0.04 in current_ and 0.08 in next_. The microsecond of slack
        // admits a frame that rounding puts just above `time`. Once the video has ended, current_
        // stays and answers all later times.
        while (next_ && seconds(*next_) <= time + 1e-6) {
            current_ = std::move(next_);
            if (auto decoded = decodeNext(); !decoded) return std::unexpected(decoded.error());
        }
        // No frame has started by `time`: either the first one comes later and is used in advance,
        // or nothing could be decoded at all.
        if (!current_) {
            if (!next_) return std::unexpected(VideoError{VideoError::Kind::unreadable, {}});
            current_ = std::move(next_);
            if (auto decoded = decodeNext(); !decoded) return std::unexpected(decoded.error());
        }
        return scaled(*current_);
    }

private:
    double seconds(const AVFrame& frame) const {
        // The decoder's best-effort timestamp is preferred because a frame's pts may be missing.
        // Subtracting origin_ below makes time 0 the start of the stream.
        const std::int64_t ts = frame.best_effort_timestamp == AV_NOPTS_VALUE ? frame.pts : frame.best_effort_timestamp;
        return double(ts - origin_) * av_q2d(stream_->time_base);
    }

    // Puts one frame into next_, or sets ended_ and leaves next_ as it was; callers have already
    // moved the old frame out, so it is then null. The decoder is asked for output before it is
    // fed, since one packet can give no frame or several.
    Result decodeNext() {
        Frame frame(av_frame_alloc());
        while (true) {
            const int code = avcodec_receive_frame(codec_.get(), frame.get());
            if (code == 0) {
                next_ = std::move(frame);
                return {};
            }
            if (code == AVERROR_EOF) {
                ended_ = true;
                return {};
            }
            // AVERROR(EAGAIN) only means that the decoder needs another packet.
            if (code != AVERROR(EAGAIN)) return std::unexpected(failure(VideoError::Kind::unreadable, code));
            if (auto sent = sendPacket(); !sent) return sent;
        }
    }

    // Feeds the decoder one packet of the chosen stream, skipping those of other streams such as
    // audio.
    Result sendPacket() {
        Packet packet(av_packet_alloc());
        while (true) {
            const int code = av_read_frame(input_.get(), packet.get());
            if (code == AVERROR_EOF) {
                // A null packet starts draining, so frames the decoder held back still come out
                // before it reports AVERROR_EOF.
                avcodec_send_packet(codec_.get(), nullptr);
                return {};
            }
            if (code < 0) return std::unexpected(failure(VideoError::Kind::unreadable, code));
            if (packet->stream_index != index_) {
                // Each read fills the packet with a new reference, so the skipped one is released
                // first.
                av_packet_unref(packet.get());
                continue;
            }
            const int sent = avcodec_send_packet(codec_.get(), packet.get());
            if (sent < 0 && sent != AVERROR(EAGAIN)) return std::unexpected(failure(VideoError::Kind::unreadable, sent));
            return {};
        }
    }

    std::expected<AVFrame*, VideoError> scaled(const AVFrame& frame) {
        // sws_getCachedContext() reuses the context it is given or frees it and makes another, so
        // ownership is released to it and taken back from its result. This also copes with a frame
        // size or format that changes in mid-stream.
        scale_.reset(sws_getCachedContext(scale_.release(), frame.width, frame.height, AVPixelFormat(frame.format),
                                          size_.width(), size_.height(), filterFormat, SWS_BICUBIC, nullptr, nullptr,
                                          nullptr));
        if (!scale_) return std::unexpected(VideoError{VideoError::Kind::unreadable, {}});
        // Read the video with the matrix and range it was written with (BT.601 when untagged).
        const int matrix = frame.colorspace == AVCOL_SPC_BT709 ? SWS_CS_ITU709 : SWS_CS_DEFAULT;
        // The source counts as full range only when tagged so; the RGB output is full range.
        // Brightness 0 with contrast and saturation at 1 << 16, which is 1.0 in 16.16 fixed point,
        // leaves the picture unadjusted.
        sws_setColorspaceDetails(scale_.get(), sws_getCoefficients(matrix), frame.color_range == AVCOL_RANGE_JPEG,
                                 sws_getCoefficients(SWS_CS_DEFAULT), 1, 0, 1 << 16, 1 << 16);
        // Allocated once and reused for each later frame, as size_ stays fixed after open().
        if (!output_) {
            output_.reset(av_frame_alloc());
            output_->format = filterFormat;
            output_->width = size_.width();
            output_->height = size_.height();
            if (int code = av_frame_get_buffer(output_.get(), 0); code < 0) return std::unexpected(writeFailure(code));
        }
        // The filter graph may still hold a reference to the previous picture, since push() keeps
        // one. In that case output_ gets a new buffer here instead of overwriting a picture still
        // in use.
        if (int code = av_frame_make_writable(output_.get()); code < 0) return std::unexpected(writeFailure(code));
        sws_scale(scale_.get(), frame.data, frame.linesize, 0, frame.height, output_->data, output_->linesize);
        // The frame stays owned by output_ and is valid only until the next call scales into it.
        return output_.get();
    }

    Input input_;
    int index_ = -1;
    AVStream* stream_ = nullptr;
    Codec codec_;
    std::int64_t origin_ = 0;
    QSize size_;
    Frame current_;
    Frame next_;
    bool ended_ = false;
    Scale scale_;
    Frame output_;
};

// A filter graph of buffer sources feeding one filter whose output a sink collects.
class FilterChain {
public:
    // Creates the working filter first, links inputs[i] to its input pad i, then links the sink to
    // its output. The graph is configured last because that step checks and negotiates the
    // finished links.
    Result build(const char* filter, const char* options, const std::vector<QSize>& inputs) {
        graph_.reset(avfilter_graph_alloc());
        AVFilterContext* middle = nullptr;
        if (int code = avfilter_graph_create_filter(&middle, avfilter_get_by_name(filter), "work", options, nullptr,
                                                    graph_.get());
            code < 0)
            return std::unexpected(writeFailure(code));
        for (std::size_t i = 0; i < inputs.size(); ++i) {
            // Every input is declared with the format and size that frames pushed into it must
            // have. The time base matters little here, as callers stamp pictures with their index
            // and the GIF's timing comes from the delays.
            const QByteArray arguments = QStringLiteral("video_size=%1x%2:pix_fmt=%3:time_base=1/100:pixel_aspect=1/1")
                                             .arg(inputs[i].width())
                                             .arg(inputs[i].height())
                                             .arg(int(filterFormat))
                                             .toLatin1();
            AVFilterContext* source = nullptr;
            const QByteArray name = "in" + QByteArray::number(qulonglong(i));
            if (int code = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name.constData(),
                                                        arguments.constData(), nullptr, graph_.get());
                code < 0)
                return std::unexpected(writeFailure(code));
            if (int code = avfilter_link(source, 0, middle, unsigned(i)); code < 0) return std::unexpected(writeFailure(code));
            sources_.push_back(source);
        }
        if (int code = avfilter_graph_create_filter(&sink_, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                                    graph_.get());
            code < 0)
            return std::unexpected(writeFailure(code));
        if (int code = avfilter_link(middle, 0, sink_, 0); code < 0) return std::unexpected(writeFailure(code));
        if (int code = avfilter_graph_config(graph_.get(), nullptr); code < 0) return std::unexpected(writeFailure(code));
        return {};
    }

    // Hands a frame (none ends the input) to a source; the source keeps its own reference.
    Result push(std::size_t input, AVFrame* frame) {
        const int code = av_buffersrc_add_frame_flags(sources_[input], frame, AV_BUFFERSRC_FLAG_KEEP_REF);
        if (code < 0) return std::unexpected(writeFailure(code));
        return {};
    }

    // Every frame the sink has ready, each handed to `take`.
    Result drain(const std::function<Result(AVFrame*)>& take) {
        Frame frame(av_frame_alloc());
        while (true) {
            const int code = av_buffersink_get_frame(sink_, frame.get());
            // Neither is a failure: the graph wants more input, or it has delivered everything.
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
            if (code < 0) return std::unexpected(writeFailure(code));
            Result taken = take(frame.get());
            // The reference is dropped as soon as `take` returns, so a callback that wants to keep
            // the frame must clone it.
            av_frame_unref(frame.get());
            if (!taken) return taken;
        }
    }

private:
    Graph graph_;
    // These contexts, like sink_, belong to graph_ and go with it.
    std::vector<AVFilterContext*> sources_;
    AVFilterContext* sink_ = nullptr;
};

// FFmpeg's GIF encoder into its GIF muxer, each frame lasting its own delay.
class GifFile {
public:
    Result open(const QString& path, QSize size) {
        const AVCodec* gif = avcodec_find_encoder(AV_CODEC_ID_GIF);
        if (!gif) return std::unexpected(VideoError{VideoError::Kind::formatUnavailable, {}});
        AVFormatContext* raw = nullptr;
        const QByteArray name = QFile::encodeName(path);
        // The muxer is chosen by name, so the destination's extension does not matter.
        if (int code = avformat_alloc_output_context2(&raw, nullptr, "gif", name.constData()); code < 0)
            return std::unexpected(failure(VideoError::Kind::formatUnavailable, code));
        output_.reset(raw);
        codec_.reset(avcodec_alloc_context3(gif));
        codec_->width = size.width();
        codec_->height = size.height();
        codec_->pix_fmt = AV_PIX_FMT_PAL8;
        codec_->time_base = centiseconds;
        if (int code = avcodec_open2(codec_.get(), gif, nullptr); code < 0)
            return std::unexpected(failure(VideoError::Kind::formatUnavailable, code));
        stream_ = avformat_new_stream(output_.get(), nullptr);
        avcodec_parameters_from_context(stream_->codecpar, codec_.get());
        stream_->time_base = centiseconds;
        if (int code = avio_open(&output_->pb, name.constData(), AVIO_FLAG_WRITE); code < 0)
            return std::unexpected(writeFailure(code));
        AVDictionary* options = nullptr;
        // For the GIF muxer a loop value of 0 means repeating without end.
        av_dict_set(&options, "loop", "0", 0);
        const int code = avformat_write_header(output_.get(), &options);
        // Freed before the result is checked, so the failing path releases the dictionary too.
        av_dict_free(&options);
        if (code < 0) return std::unexpected(writeFailure(code));
        return {};
    }

    Result write(AVFrame* frame, std::int64_t pts, int delay) {
        frame->pts = pts;
        // Queued before encoding, because encode() looks up each packet's delay by its position in
        // the sequence.
        delays_.push_back(delay);
        return encode(frame);
    }

    Result finish() {
        // The order matters: a null frame flushes the encoder, the trailer completes the file, and
        // only the close shows whether buffered bytes were written.
        if (auto flushed = encode(nullptr); !flushed) return flushed;
        if (int code = av_write_trailer(output_.get()); code < 0) return std::unexpected(writeFailure(code));
        if (int code = closeOutput(output_); code < 0) return std::unexpected(writeFailure(code));
        return {};
    }

private:
    // Sends one frame, or null to flush, and writes every packet the encoder then has ready.
    Result encode(AVFrame* frame) {
        if (int code = avcodec_send_frame(codec_.get(), frame); code < 0) return std::unexpected(writeFailure(code));
        Packet packet(av_packet_alloc());
        while (true) {
            const int code = avcodec_receive_packet(codec_.get(), packet.get());
            if (code == AVERROR(EAGAIN) || code == AVERROR_EOF) return {};
            if (code < 0) return std::unexpected(writeFailure(code));
            // The muxer takes each frame's delay from the next frame's time, the last one's from
            // its duration.
            packet->duration = written_ < delays_.size() ? delays_[written_] : 0;
            ++written_;
            packet->stream_index = stream_->index;
            // Writing the header may change the stream's time base, so timestamps are converted
            // from the codec's rather than assumed equal.
            av_packet_rescale_ts(packet.get(), codec_->time_base, stream_->time_base);
            if (int done = av_write_frame(output_.get(), packet.get()); done < 0) return std::unexpected(writeFailure(done));
            av_packet_unref(packet.get());
        }
    }

    Output output_;
    Codec codec_;
    AVStream* stream_ = nullptr;
    std::vector<int> delays_;
    std::size_t written_ = 0;
};

VideoError cancellation() { return {VideoError::Kind::cancelled, {}}; }

// First pass: runs every sampled frame through palettegen and returns a palette the caller owns.
std::expected<Frame, VideoError> makePalette(const GifRequest& request, const std::function<void(double)>& progress,
                                             const std::atomic<bool>& cancelled) {
    FrameSource source;
    if (auto opened = source.open(request.source, request.frameTimes.front(), request.size); !opened)
        return std::unexpected(opened.error());
    FilterChain chain;
    // The full mode gathers colour statistics over whole frames, not just the parts that change.
    if (auto built = chain.build("palettegen", "stats_mode=full", {request.size}); !built)
        return std::unexpected(built.error());
    const std::size_t count = request.frameTimes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (cancelled) return std::unexpected(cancellation());
        auto frame = source.frameAt(request.frameTimes[i]);
        if (!frame) return std::unexpected(frame.error());
        (*frame)->pts = std::int64_t(i);
        if (auto pushed = chain.push(0, *frame); !pushed) return std::unexpected(pushed.error());
        // Fills the first half of the range: four frames report 0.125, 0.25, 0.375 and 0.5.
        progress(0.5 * double(i + 1) / double(count));
    }
    // palettegen gives its palette only once its input has ended, so this must come before the
    // drain.
    if (auto pushed = chain.push(0, nullptr); !pushed) return std::unexpected(pushed.error());
    Frame palette;
    auto drained = chain.drain([&palette](AVFrame* frame) -> Result {
        // The clone keeps its own reference after drain() drops the original; further frames are
        // ignored.
        if (!palette) palette.reset(av_frame_clone(frame));
        return {};
    });
    if (!drained) return std::unexpected(drained.error());
    if (!palette) return std::unexpected(VideoError{VideoError::Kind::writeFailed, {}});
    return palette;
}

// Second pass: a new FrameSource starts over at the first sampled time, because the one used for
// the palette cannot go back.
Result encodeFrames(const GifRequest& request, AVFrame* palette, const std::function<void(double)>& progress,
                    const std::atomic<bool>& cancelled) {
    FrameSource source;
    if (auto opened = source.open(request.source, request.frameTimes.front(), request.size); !opened) return opened;
    FilterChain chain;
    // paletteuse takes the pictures on input 0 and the palette on input 1, which is why the sizes
    // are in this order.
    if (auto built = chain.build("paletteuse", nullptr, {request.size, QSize(palette->width, palette->height)}); !built)
        return built;
    // The palette is stamped like the first picture and its input is ended at once, so this single
    // palette serves the whole clip.
    palette->pts = 0;
    if (auto pushed = chain.push(1, palette); !pushed) return pushed;
    if (auto pushed = chain.push(1, nullptr); !pushed) return pushed;

    GifFile gif;
    if (auto opened = gif.open(request.destination, request.size); !opened) return opened;
    std::size_t written = 0;
    std::int64_t time = 0;
    // Matches delays to frames by output order, which relies on paletteuse giving one frame for
    // each picture pushed. Delays of 4, 4 and 5 put the frames at times 0, 4 and 8.
    auto take = [&](AVFrame* frame) -> Result {
        const int delay = request.delays[written++];
        auto result = gif.write(frame, time, delay);
        time += delay;
        return result;
    };
    const std::size_t count = request.frameTimes.size();
    for (std::size_t i = 0; i < count; ++i) {
        if (cancelled) return std::unexpected(cancellation());
        auto frame = source.frameAt(request.frameTimes[i]);
        if (!frame) return std::unexpected(frame.error());
        (*frame)->pts = std::int64_t(i);
        if (auto pushed = chain.push(0, *frame); !pushed) return pushed;
        // Draining after each push writes frames as they come instead of letting them pile up in
        // the graph.
        if (auto drained = chain.drain(take); !drained) return drained;
        progress(0.5 + 0.5 * double(i + 1) / double(count));
    }
    // Ending the picture input makes the filter release anything it still holds, which the last
    // drain writes.
    if (auto pushed = chain.push(0, nullptr); !pushed) return pushed;
    if (auto drained = chain.drain(take); !drained) return drained;
    // The last point at which cancelling still counts; after it the GIF is completed.
    if (cancelled) return std::unexpected(cancellation());
    return gif.finish();
}

} // namespace

std::expected<void, VideoError> ffmpeg::writeGif(const GifRequest& request, const std::function<void(double)>& progress,
                                                 const std::atomic<bool>& cancelled) {
    // The passes rely on this: they read frameTimes.front() and index delays by frame.
    if (request.frameTimes.empty() || request.delays.size() != request.frameTimes.size() || request.size.isEmpty())
        return std::unexpected(VideoError{VideoError::Kind::unreadable, {}});
    // Lets both passes report without checking whether the caller gave a progress function.
    const auto report = [&progress](double value) {
        if (progress) progress(value);
    };
    // Wrapping both passes in one call brings their failures and cancellation to the single
    // cleanup below.
    Result result = [&]() -> Result {
        auto palette = makePalette(request, report, cancelled);
        if (!palette) return std::unexpected(palette.error());
        return encodeFrames(request, palette->get(), report, cancelled);
    }();
    // encodeFrames() has returned by now and its GifFile has closed the file, so a partly written
    // GIF can be removed.
    if (!result) QFile::remove(request.destination);
    return result;
}

} // namespace zentrope::platform

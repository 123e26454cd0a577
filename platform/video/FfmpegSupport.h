#pragma once

// Shared pieces of the FFmpeg implementations. Only platform/video includes this header.

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavformat/avformat.h>
#include <libavutil/frame.h>
#include <libswscale/swscale.h>
}

#include "GifEncoding.h"
#include "VideoError.h"
#include "VideoTrimming.h"

#include <QString>

#include <expected>
#include <memory>

namespace zentrope::platform::ffmpeg {

QString errorText(int code);
inline VideoError failure(VideoError::Kind kind, int code) { return {kind, errorText(code)}; }

struct FrameDeleter {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct PacketDeleter {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct CodecDeleter {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct InputDeleter {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct ScaleDeleter {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};
struct GraphDeleter {
    void operator()(AVFilterGraph* graph) const { avfilter_graph_free(&graph); }
};
// An output context with its file, closed (without the trailer) when dropped.
struct OutputDeleter {
    void operator()(AVFormatContext* context) const;
};

using Frame = std::unique_ptr<AVFrame, FrameDeleter>;
using Packet = std::unique_ptr<AVPacket, PacketDeleter>;
using Codec = std::unique_ptr<AVCodecContext, CodecDeleter>;
using Input = std::unique_ptr<AVFormatContext, InputDeleter>;
using Output = std::unique_ptr<AVFormatContext, OutputDeleter>;
using Scale = std::unique_ptr<SwsContext, ScaleDeleter>;
using Graph = std::unique_ptr<AVFilterGraph, GraphDeleter>;

// Opens a file for reading and finds its best video stream; the stream's index goes to `stream`.
std::expected<Input, VideoError> openInput(const QString& path, int& stream);
// A decoder for that stream.
std::expected<Codec, VideoError> openDecoder(const AVStream& stream);
// Closes an output's file and reports whether everything reached the disk.
int closeOutput(Output& output);

// What the module does for trimPassthrough and writeGif (VideoTrimming.h, GifEncoding.h).
std::expected<void, VideoError> trimPassthrough(const QString& source, double start, double end,
                                                const QString& destination);
std::expected<void, VideoError> writeGif(const GifRequest& request, const std::function<void(double)>& progress,
                                         const std::atomic<bool>& cancelled);

} // namespace zentrope::platform::ffmpeg

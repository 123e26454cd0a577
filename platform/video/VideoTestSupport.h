#pragma once

// Helpers of the video tests: synthetic clips and what ffprobe and ffmpeg say about files.

#include <QByteArray>
#include <QImage>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>

#include <cstdint>
#include <vector>

namespace zentrope::platform::testing {

// Runs a program and returns its standard output (empty when it failed).
inline QByteArray run(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.start(program, arguments);
    if (!process.waitForFinished(60'000) || process.exitCode() != 0) return {};
    return process.readAllStandardOutput();
}

// One value of the first video stream, as ffprobe prints it ("high", "1", "320", …).
inline QString probe(const QString& path, const QString& entry, bool countFrames = false) {
    QStringList arguments{"-v", "error", "-select_streams", "v:0", "-show_entries", "stream=" + entry, "-of",
                          "default=noprint_wrappers=1:nokey=1"};
    if (countFrames) arguments.prepend("-count_frames");
    arguments << path;
    return QString::fromUtf8(run("ffprobe", arguments)).trimmed();
}

inline double probeDuration(const QString& path) {
    return QString::fromUtf8(run("ffprobe", {"-v", "error", "-show_entries", "format=duration", "-of",
                                             "default=noprint_wrappers=1:nokey=1", path}))
        .trimmed()
        .toDouble();
}

// The MD5 of every decoded frame, with its presentation time in seconds, in order.
struct DecodedFrame {
    double time;
    QByteArray hash;
};
inline std::vector<DecodedFrame> decodedFrames(const QString& path) {
    const QByteArray text = run("ffmpeg", {"-v", "error", "-i", path, "-fps_mode", "passthrough", "-f", "framemd5", "-"});
    std::vector<DecodedFrame> frames;
    double timeBase = 0;
    for (const QByteArray& line : text.split('\n')) {
        if (line.startsWith("#tb 0:")) {
            const QList<QByteArray> parts = line.mid(6).trimmed().split('/');
            timeBase = parts[0].toDouble() / parts[1].toDouble();
        }
        if (line.isEmpty() || line.startsWith('#')) continue;
        const QList<QByteArray> fields = line.split(',');
        if (fields.size() < 6) continue;
        frames.push_back({fields[2].trimmed().toDouble() * timeBase, fields[5].trimmed()});
    }
    return frames;
}

// Every decoded frame, as RGB pictures of that size (the video's, or smaller to save memory).
inline std::vector<QImage> decodedPictures(const QString& path, QSize size) {
    const QString scale = QStringLiteral("scale=%1:%2").arg(size.width()).arg(size.height());
    const QByteArray bytes = run("ffmpeg", {"-v", "error", "-i", path, "-fps_mode", "passthrough", "-vf", scale, "-f",
                                            "rawvideo", "-pix_fmt", "rgb24", "-"});
    const qsizetype frameBytes = qsizetype(size.width()) * size.height() * 3;
    std::vector<QImage> pictures;
    for (qsizetype at = 0; frameBytes > 0 && at + frameBytes <= bytes.size(); at += frameBytes)
        pictures.push_back(QImage(reinterpret_cast<const uchar*>(bytes.constData() + at), size.width(), size.height(),
                                  size.width() * 3, QImage::Format_RGB888)
                               .copy());
    return pictures;
}

// A BGRA picture that differs from frame to frame everywhere: moving bands of colour.
inline std::vector<std::uint8_t> testPattern(QSize size, int frame) {
    std::vector<std::uint8_t> pixels(std::size_t(size.width()) * size.height() * 4);
    for (int y = 0; y < size.height(); ++y) {
        for (int x = 0; x < size.width(); ++x) {
            std::uint8_t* p = &pixels[(std::size_t(y) * size.width() + x) * 4];
            p[0] = std::uint8_t((x + frame * 8) & 0xff);
            p[1] = std::uint8_t((y * 2 + frame * 3) & 0xff);
            p[2] = std::uint8_t(((x / 16 + y / 16 + frame) % 2) * 200);
            p[3] = 0xff;
        }
    }
    return pixels;
}

} // namespace zentrope::platform::testing

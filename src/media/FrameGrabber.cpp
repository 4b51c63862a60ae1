#include "media/FrameGrabber.h"

#include <QFile>
#include <chrono>
#include <memory>
#include <mutex>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace {

using Clock = std::chrono::steady_clock;

struct FormatCloser {
    void operator()(AVFormatContext* context) const { avformat_close_input(&context); }
};
struct CodecFreer {
    void operator()(AVCodecContext* context) const { avcodec_free_context(&context); }
};
struct PacketFreer {
    void operator()(AVPacket* packet) const { av_packet_free(&packet); }
};
struct FrameFreer {
    void operator()(AVFrame* frame) const { av_frame_free(&frame); }
};
struct ScaleFreer {
    void operator()(SwsContext* context) const { sws_freeContext(context); }
};

// Asked by libavformat between reads: true stops the read (a file on a mount that hangs).
int pastDeadline(void* opaque) {
    return Clock::now() > *static_cast<Clock::time_point*>(opaque) ? 1 : 0;
}

QSize fitted(int width, int height, AVRational sampleAspect, QSize box) {
    double shown = width;
    if (sampleAspect.num > 0 && sampleAspect.den > 0) {
        shown = width * av_q2d(sampleAspect);
    }
    QSize size(qRound(shown), height);
    size.scale(box, Qt::KeepAspectRatio);
    return size.expandedTo(QSize(2, 2));
}

std::optional<QImage> toImage(const AVFrame* frame, QSize box) {
    if (frame->width <= 0 || frame->height <= 0) {
        return std::nullopt;
    }
    const QSize size = fitted(frame->width, frame->height, frame->sample_aspect_ratio, box);
    std::unique_ptr<SwsContext, ScaleFreer> scale(
        sws_getContext(frame->width, frame->height, AVPixelFormat(frame->format), size.width(), size.height(),
                       AV_PIX_FMT_RGB32, SWS_BILINEAR, nullptr, nullptr, nullptr));
    if (!scale) {
        return std::nullopt;
    }
    QImage image(size, QImage::Format_RGB32);
    uint8_t* planes[4] = {image.bits(), nullptr, nullptr, nullptr};
    int strides[4] = {int(image.bytesPerLine()), 0, 0, 0};
    if (sws_scale(scale.get(), frame->data, frame->linesize, 0, frame->height, planes, strides) <= 0) {
        return std::nullopt;
    }
    return image;
}

}  // namespace

std::optional<FrameGrabber::Picture> FrameGrabber::grab(const QString& path, const Options& options) {
    // A broken file would fill the standard error with the decoders' complaints; it gets a
    // placeholder instead. Set once: the pool's workers grab at the same time.
    static std::once_flag quiet;
    std::call_once(quiet, [] { av_log_set_level(AV_LOG_QUIET); });
    Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(options.timeLimitMs);
    AVFormatContext* opened = avformat_alloc_context();
    if (!opened) {
        return std::nullopt;
    }
    opened->interrupt_callback = {&pastDeadline, &deadline};
    // A local path only: no protocol prefix of a file name may send the read elsewhere.
    const QByteArray name = QByteArrayLiteral("file:") + QFile::encodeName(path);
    AVDictionary* formatOptions = nullptr;
    av_dict_set(&formatOptions, "protocol_whitelist", "file", 0);
    const int openResult = avformat_open_input(&opened, name.constData(), nullptr, &formatOptions);
    av_dict_free(&formatOptions);
    if (openResult < 0) {
        return std::nullopt;  // avformat_open_input frees the context on failure
    }
    std::unique_ptr<AVFormatContext, FormatCloser> format(opened);
    if (avformat_find_stream_info(format.get(), nullptr) < 0) {
        return std::nullopt;
    }
    const AVCodec* decoder = nullptr;
    const int stream = av_find_best_stream(format.get(), AVMEDIA_TYPE_VIDEO, -1, -1, &decoder, 0);
    if (stream < 0 || !decoder) {
        return std::nullopt;
    }
    AVStream* video = format->streams[stream];
    if (video->disposition & AV_DISPOSITION_ATTACHED_PIC) {
        return std::nullopt;  // cover art of an audio file: not a video
    }
    std::unique_ptr<AVCodecContext, CodecFreer> codec(avcodec_alloc_context3(decoder));
    if (!codec || avcodec_parameters_to_context(codec.get(), video->codecpar) < 0) {
        return std::nullopt;
    }
    // The pool runs several grabs at once; each stays on its own thread.
    codec->thread_count = 1;
    if (avcodec_open2(codec.get(), decoder, nullptr) < 0) {
        return std::nullopt;
    }
    for (unsigned i = 0; i < format->nb_streams; ++i) {
        if (int(i) != stream) {
            format->streams[i]->discard = AVDISCARD_ALL;
        }
    }
    // The frame wanted, in the stream's time base; none when the length is unknown.
    int64_t wanted = AV_NOPTS_VALUE;
    if (format->duration > 0 && options.at > 0) {
        const int64_t start = format->start_time == AV_NOPTS_VALUE ? 0 : format->start_time;
        const int64_t at = start + int64_t(double(format->duration) * options.at);
        // From the key frame at or before the point, decoding on to it (within a bound: a file
        // with key frames far apart shows the last frame reached). A file that cannot seek is
        // decoded from its start.
        if (avformat_seek_file(format.get(), -1, INT64_MIN, at, at, AVSEEK_FLAG_BACKWARD) < 0) {
            avformat_seek_file(format.get(), -1, INT64_MIN, 0, 0, AVSEEK_FLAG_BACKWARD);
        }
        avcodec_flush_buffers(codec.get());
        wanted = av_rescale_q(at, AVRational{1, AV_TIME_BASE}, video->time_base);
    }
    std::unique_ptr<AVPacket, PacketFreer> packet(av_packet_alloc());
    std::unique_ptr<AVFrame, FrameFreer> frame(av_frame_alloc());
    std::unique_ptr<AVFrame, FrameFreer> last(av_frame_alloc());
    if (!packet || !frame || !last) {
        return std::nullopt;
    }
    const double length = format->duration > 0 ? double(format->duration) / AV_TIME_BASE : 0;
    const auto picture = [&](const AVFrame* chosen) -> std::optional<Picture> {
        std::optional<QImage> image = toImage(chosen, options.box);
        return image ? std::optional(Picture{std::move(*image), length}) : std::nullopt;
    };
    bool haveLast = false;
    const auto best = [&]() -> std::optional<Picture> {
        return haveLast ? picture(last.get()) : std::nullopt;
    };
    int decoded = 0;
    bool draining = false;
    while (decoded < options.maxDecodedFrames && Clock::now() <= deadline) {
        if (!draining) {
            const int read = av_read_frame(format.get(), packet.get());
            if (read < 0) {
                draining = true;
                avcodec_send_packet(codec.get(), nullptr);
            } else {
                const bool ours = packet->stream_index == stream;
                const int sent = ours ? avcodec_send_packet(codec.get(), packet.get()) : 0;
                av_packet_unref(packet.get());
                if (sent < 0 && sent != AVERROR(EAGAIN)) {
                    ++decoded;  // a broken packet: count it, so garbage ends the loop too
                    continue;
                }
            }
        }
        const int received = avcodec_receive_frame(codec.get(), frame.get());
        if (received == 0) {
            const int64_t at = frame->best_effort_timestamp;
            if (wanted == AV_NOPTS_VALUE || at == AV_NOPTS_VALUE || at >= wanted) {
                return picture(frame.get());
            }
            av_frame_unref(last.get());
            av_frame_move_ref(last.get(), frame.get());
            haveLast = true;
            ++decoded;
            continue;
        }
        if (received == AVERROR_EOF || draining) {
            return best();
        }
        ++decoded;
    }
    return best();
}

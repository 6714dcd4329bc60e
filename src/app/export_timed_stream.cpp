#include "app/export_timed_stream.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/mem.h>
}

namespace {
// The muxer's buffer before the sink: a frame reaches the sink in a few large pieces.
constexpr int kIoBytes = 1 << 20;
}  // namespace

struct ExportTimedStream::Muxer {
    AVFormatContext* format = nullptr;
    AVIOContext* io = nullptr;
    AVStream* stream = nullptr;
    AVRational timeBase{1, 25};  // the frames' time stamps are counted in it
    Sink sink;
    bool failed = false, started = false;

    static int Write(void* opaque, uint8_t* data, int size) {
        auto* self = static_cast<Muxer*>(opaque);
        if (self->failed || size < 0 || !self->sink(data, static_cast<size_t>(size))) {
            self->failed = true;
            return AVERROR(EPIPE);
        }
        return size;
    }
};

ExportTimedStream::ExportTimedStream(int width, int height, int timeBaseNum, int timeBaseDen, Sink sink)
    : muxer_(std::make_unique<Muxer>()) {
    Muxer& m = *muxer_;
    m.sink = std::move(sink);
    if (avformat_alloc_output_context2(&m.format, nullptr, "nut", nullptr) < 0 || !m.format) {
        m.failed = true;
        return;
    }
    auto* buffer = static_cast<unsigned char*>(av_malloc(kIoBytes));
    m.io = buffer ? avio_alloc_context(buffer, kIoBytes, 1, &m, nullptr, &Muxer::Write, nullptr) : nullptr;
    if (!m.io) {
        av_free(buffer);
        m.failed = true;
        return;
    }
    m.format->pb = m.io;
    m.format->flags |= AVFMT_FLAG_CUSTOM_IO;
    m.stream = avformat_new_stream(m.format, nullptr);
    if (!m.stream) {
        m.failed = true;
        return;
    }
    AVCodecParameters* p = m.stream->codecpar;
    p->codec_type = AVMEDIA_TYPE_VIDEO;
    p->codec_id = AV_CODEC_ID_RAWVIDEO;
    p->format = AV_PIX_FMT_YUV420P;
    // The raw format's own tag ("I420"), which the reader turns back into the pixel format.
    p->codec_tag = avcodec_pix_fmt_to_codec_tag(AV_PIX_FMT_YUV420P);
    p->bits_per_coded_sample = 12;
    p->width = width;
    p->height = height;
    p->sample_aspect_ratio = AVRational{1, 1};
    m.timeBase = AVRational{timeBaseNum, timeBaseDen};
    m.stream->time_base = m.timeBase;
}

ExportTimedStream::~ExportTimedStream() {
    Muxer& m = *muxer_;
    if (m.format) avformat_free_context(m.format);
    if (m.io) {
        av_freep(&m.io->buffer);
        avio_context_free(&m.io);
    }
}

bool ExportTimedStream::WriteFrame(const unsigned char* data, size_t size, int64_t pts, int64_t duration) {
    Muxer& m = *muxer_;
    if (m.failed || !data) return false;
    if (!m.started) {
        m.started = true;
        if (avformat_write_header(m.format, nullptr) < 0) m.failed = true;
        if (m.failed) return false;
    }
    AVPacket* packet = av_packet_alloc();
    if (!packet) return false;
    // The frame's bytes are the caller's: the packet only points at them (no copy).
    packet->data = const_cast<uint8_t*>(data);
    packet->size = static_cast<int>(size);
    packet->stream_index = m.stream->index;
    packet->pts = packet->dts = pts;
    packet->duration = duration;
    packet->flags |= AV_PKT_FLAG_KEY;
    // The muxer may have chosen another time base for its stream than the one asked for.
    av_packet_rescale_ts(packet, m.timeBase, m.stream->time_base);
    const int rc = av_write_frame(m.format, packet);
    av_packet_free(&packet);
    if (rc < 0) m.failed = true;
    if (!m.failed) avio_flush(m.io);
    return !m.failed;
}

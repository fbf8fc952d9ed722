/*
 * Fetches single frames of a video file as packed RGB pictures. open() builds the demuxer and
 * decoder held in Impl and notes the frame rate and start stamp, which convert between frame
 * numbers and time stamps. frame() seeks or reads on, decodes until the wanted number is reached,
 * and scales the result to the size fit_size works out. The place in the stream is kept between
 * calls, so the cost of a call depends on the one before it.
 */
#include "pictures/frames.h"

#include <algorithm>
#include <cmath>

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavformat/avformat.h>
#include <libavutil/imgutils.h>
#include <libswscale/swscale.h>
}

namespace pictures {

// Owns the libav objects of one open file. `stream` is also the mark of an open reader: is_open()
// and frame() go by its being 0 or more.
struct MediaReader::Impl {
    AVFormatContext* fmt = nullptr;
    AVCodecContext* dec = nullptr;
    AVFrame* frame = nullptr;
    AVPacket* packet = nullptr;
    int stream = -1;
    AVRational rate{0, 1};
    int64_t start_pts = 0;
    long last_number = -1;  // the frame last decoded
    bool draining = false;

    ~Impl() { close(); }
    // Works in any state, half opened or already closed: the libav functions set each freed
    // pointer to null.
    void close() {
        if (packet) av_packet_free(&packet);
        if (frame) av_frame_free(&frame);
        if (dec) avcodec_free_context(&dec);
        if (fmt) avformat_close_input(&fmt);
        stream = -1;
        last_number = -1;
    }
    AVStream* st() const { return fmt->streams[stream]; }
    // The frame number of a decoded frame's time stamp.
    long number_of(int64_t pts) const {
        // Rounding absorbs coarse stamps: at 30 frames a second in a time base of 1/1000, frame 1
        // is stamped 33, which gives 0.99 and so 1.
        const AVRational tb = st()->time_base;
        const double seconds = static_cast<double>(pts - start_pts) * tb.num / tb.den;
        return std::lround(seconds * rate.num / rate.den);
    }
    int64_t pts_of(long number) const {
        // The inverse of number_of: frame 3 at 30000/1001 in a time base of 1/90000 lies 9009
        // ticks after start_pts.
        const AVRational tb = st()->time_base;
        return start_pts + av_rescale_q(number, AVRational{rate.den, rate.num}, tb);
    }
    // Decodes the next frame into `frame`; false at the end of the media.
    bool next() {
        // The decoder is asked first and gets a packet only when it wants more input. At the end
        // of the file a null packet makes it hand out the frames it still holds back; `draining`
        // stops the reading from starting again.
        for (;;) {
            const int r = avcodec_receive_frame(dec, frame);
            if (r == 0) return true;
            if (r == AVERROR_EOF) return false;
            if (r != AVERROR(EAGAIN)) return false;
            if (draining) return false;
            const int rd = av_read_frame(fmt, packet);
            if (rd < 0) {
                draining = true;
                avcodec_send_packet(dec, nullptr);
                continue;
            }
            if (packet->stream_index == stream) avcodec_send_packet(dec, packet);
            av_packet_unref(packet);
        }
    }
    bool seek(long number) {
        // Frames buffered from the old place must not come out after the seek. The new place is
        // unknown until a frame is decoded, so last_number is reset as well.
        avcodec_flush_buffers(dec);
        draining = false;
        last_number = -1;
        return av_seek_frame(fmt, stream, pts_of(number), AVSEEK_FLAG_BACKWARD) >= 0;
    }
};

MediaReader::MediaReader() : impl_(std::make_unique<Impl>()) {}
MediaReader::~MediaReader() = default;

bool MediaReader::is_open() const { return impl_->stream >= 0; }

double MediaReader::frames_per_second() const {
    return impl_->rate.den ? static_cast<double>(impl_->rate.num) / impl_->rate.den : 0;
}

bool MediaReader::open(const std::string& path) {
    Impl& m = *impl_;
    m.close();
    path_ = path;
    error_.clear();
    timecode_.clear();
    av_log_set_level(AV_LOG_QUIET);
    if (avformat_open_input(&m.fmt, path.c_str(), nullptr, nullptr) < 0) {
        error_ = "can not be opened";
        return false;
    }
    if (avformat_find_stream_info(m.fmt, nullptr) < 0) {
        error_ = "is no media file";
        m.close();
        return false;
    }
    const AVCodec* codec = nullptr;
    m.stream = av_find_best_stream(m.fmt, AVMEDIA_TYPE_VIDEO, -1, -1, &codec, 0);
    if (m.stream < 0 || codec == nullptr) {
        error_ = "has no video";
        m.stream = -1;
        m.close();
        return false;
    }
    m.dec = avcodec_alloc_context3(codec);
    avcodec_parameters_to_context(m.dec, m.st()->codecpar);
    // A few threads: the frames from the key frame up to the one asked for come sooner.
    m.dec->thread_count = 4;
    m.dec->thread_type = FF_THREAD_FRAME | FF_THREAD_SLICE;
    if (avcodec_open2(m.dec, codec, nullptr) < 0) {
        error_ = "has a video this system can not decode";
        m.close();
        return false;
    }
    m.frame = av_frame_alloc();
    m.packet = av_packet_alloc();
    // The average rate is preferred, then the stream's base rate, then 25. A positive rate is
    // needed because number_of and pts_of divide by its parts.
    m.rate = m.st()->avg_frame_rate.num ? m.st()->avg_frame_rate : m.st()->r_frame_rate;
    if (m.rate.num <= 0 || m.rate.den <= 0) m.rate = AVRational{25, 1};
    m.start_pts = m.st()->start_time == AV_NOPTS_VALUE ? 0 : m.st()->start_time;
    // The video stream's own tag wins over the container's.
    for (AVDictionary* d : {m.st()->metadata, m.fmt->metadata}) {
        if (const AVDictionaryEntry* e = av_dict_get(d, "timecode", nullptr, 0)) {
            timecode_ = e->value;
            break;
        }
    }
    return true;
}

std::optional<Rgb> MediaReader::frame(long number, int max_width, int max_height) {
    Impl& m = *impl_;
    if (m.stream < 0 || number < 0) return std::nullopt;
    // Within a second after the last frame, decoding on is quicker than a seek.
    const long ahead = std::max<long>(1, std::lround(frames_per_second()));
    // At 25 frames a second with frame 100 decoded last, 101 to 125 are reached by decoding on;
    // 100 itself, anything earlier, and 126 onwards need a seek.
    if (m.last_number < 0 || number <= m.last_number || number > m.last_number + ahead) {
        if (!m.seek(number)) return std::nullopt;
    }
    bool found = false;
    while (m.next()) {
        const int64_t pts =
            m.frame->best_effort_timestamp != AV_NOPTS_VALUE ? m.frame->best_effort_timestamp : m.frame->pts;
        const long n = pts == AV_NOPTS_VALUE ? m.last_number + 1 : m.number_of(pts);
        m.last_number = n;
        // The first frame at or past the wanted number ends the search, but only an exact match
        // counts: a gap in the media gives nothing, not a neighbour.
        if (n >= number) {
            found = n == number;
            break;
        }
        av_frame_unref(m.frame);
    }
    if (!found) {
        av_frame_unref(m.frame);
        // The search has run past the wanted place or to the end, so the next call is made to
        // seek.
        m.last_number = -1;
        return std::nullopt;
    }
    const int w = m.frame->width, h = m.frame->height;
    int ow = w, oh = h;
    if (max_width > 0 && max_height > 0) fit_size(w, h, max_width, max_height, ow, oh);
    Rgb out;
    out.width = ow;
    out.height = oh;
    out.pixels.resize(static_cast<size_t>(ow) * oh * 3);
    SwsContext* sws = sws_getContext(w, h, static_cast<AVPixelFormat>(m.frame->format), ow, oh, AV_PIX_FMT_RGB24,
                                     SWS_AREA, nullptr, nullptr, nullptr);
    if (sws == nullptr) {
        av_frame_unref(m.frame);
        return std::nullopt;
    }
    // The scaler writes whole aligned rows: into a buffer of aligned rows, then packed.
    const int stride = (ow * 3 + 63) / 64 * 64;
    std::vector<uint8_t> rows(static_cast<size_t>(stride) * (oh + 1) + 64);
    uint8_t* dst[4] = {rows.data(), nullptr, nullptr, nullptr};
    int dst_stride[4] = {stride, 0, 0, 0};
    sws_scale(sws, m.frame->data, m.frame->linesize, 0, h, dst, dst_stride);
    sws_freeContext(sws);
    for (int y = 0; y < oh; ++y)
        std::copy_n(rows.data() + static_cast<size_t>(y) * stride, static_cast<size_t>(ow) * 3,
                    out.pixels.data() + static_cast<size_t>(y) * ow * 3);
    av_frame_unref(m.frame);
    return out;
}

void fit_size(int width, int height, int box_w, int box_h, int& out_w, int& out_h) {
    if (width <= 0 || height <= 0 || box_w <= 0 || box_h <= 0) {
        out_w = std::max(1, box_w);
        out_h = std::max(1, box_h);
        return;
    }
    // Cross products compare the two shapes without dividing, in 64 bits so that they can not
    // overflow. 1920x1080 into 640x480 compares 921600 with 691200: the width is the tighter side,
    // and the result is 640x360.
    if (static_cast<long long>(width) * box_h >= static_cast<long long>(height) * box_w) {
        out_w = box_w;
        out_h = static_cast<int>(std::lround(static_cast<double>(box_w) * height / width));
    } else {
        out_h = box_h;
        out_w = static_cast<int>(std::lround(static_cast<double>(box_h) * width / height));
    }
    // A very flat picture can round to nothing: 1000x1 in a 100x100 box gives a height of 0,
    // raised to 1 here.
    out_w = std::clamp(out_w, 1, box_w);
    out_h = std::clamp(out_h, 1, box_h);
}

}  // namespace pictures

#include "filmFile.h"

extern "C" {
#include <libavcodec/avcodec.h>
#include <libavfilter/avfilter.h>
#include <libavfilter/buffersink.h>
#include <libavfilter/buffersrc.h>
#include <libavformat/avformat.h>
#include <libavutil/opt.h>
#include <libavutil/pixdesc.h>
#include <libswscale/swscale.h>
}

#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cmath>
#include <cstdarg>
#include <cstring>
#include <memory>

#include "pendingFiles.h"
#include "stagingFiles.h"

namespace {

// FFmpeg's own lines would go to standard error between the tool's; the
// last error among them is kept, to give the reason of a failure in words.
char lastLibraryError[256] = "";

void keepLibraryError(void*, int level, const char* format, va_list arguments)
{
    if (level > AV_LOG_ERROR)
        return;
    std::vsnprintf(lastLibraryError, sizeof lastLibraryError, format, arguments);
    const std::size_t length = std::strlen(lastLibraryError);
    if (length > 0 && lastLibraryError[length - 1] == '\n')
        lastLibraryError[length - 1] = '\0';
}

bool libraryFailed(const char* what, int code, std::string& error)
{
    char reason[AV_ERROR_MAX_STRING_SIZE] = "";
    av_strerror(code, reason, sizeof reason);
    error = std::string("cannot encode the film: ") + what + ": " + reason;
    if (lastLibraryError[0] != '\0')
        error += std::string(" (") + lastLibraryError + ")";
    return false;
}

// The scratch file, read and written at positions of its own: the muxer
// seeks back to fill in sizes, and the MP4's index is moved to the front by
// reading the file again while writing it.
struct ScratchIo {
    int fd;
    std::int64_t position;
    std::int64_t size;
};

int writeScratch(void* opaque, std::uint8_t* data, int size)
{
    auto* io = static_cast<ScratchIo*>(opaque);
    int done = 0;
    while (done < size) {
        const ssize_t written = pwrite(io->fd, data + done, std::size_t(size - done), io->position + done);
        if (written < 0 && errno == EINTR)
            continue;
        if (written <= 0)
            return AVERROR(written < 0 ? errno : EIO);
        done += int(written);
    }
    io->position += size;
    io->size = std::max(io->size, io->position);
    return size;
}

int readScratch(void* opaque, std::uint8_t* data, int size)
{
    auto* io = static_cast<ScratchIo*>(opaque);
    for (;;) {
        const ssize_t got = pread(io->fd, data, std::size_t(size), io->position);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0)
            return AVERROR(errno);
        if (got == 0)
            return AVERROR_EOF;
        io->position += got;
        return int(got);
    }
}

std::int64_t seekScratch(void* opaque, std::int64_t offset, int whence)
{
    auto* io = static_cast<ScratchIo*>(opaque);
    whence &= ~AVSEEK_FORCE;
    if (whence == AVSEEK_SIZE)
        return io->size;
    const std::int64_t base = whence == SEEK_CUR ? io->position : whence == SEEK_END ? io->size : 0;
    if (whence != SEEK_SET && whence != SEEK_CUR && whence != SEEK_END)
        return AVERROR(EINVAL);
    if (base + offset < 0)
        return AVERROR(EINVAL);
    io->position = base + offset;
    return io->position;
}

AVIOContext* openScratchIo(int fd, bool write)
{
    constexpr int bufferSize = 1 << 16;
    struct stat status {};
    const std::int64_t size = fstat(fd, &status) == 0 ? status.st_size : 0;
    auto* io = new ScratchIo{fd, 0, size};
    auto* buffer = static_cast<unsigned char*>(av_malloc(bufferSize));
    AVIOContext* context = buffer == nullptr ? nullptr
                                             : avio_alloc_context(buffer, bufferSize, write ? 1 : 0, io,
                                                                  readScratch, writeScratch, seekScratch);
    if (context == nullptr) {
        av_free(buffer);
        delete io;
    }
    return context;
}

void closeScratchIo(AVIOContext*& context)
{
    if (context == nullptr)
        return;
    delete static_cast<ScratchIo*>(context->opaque);
    av_freep(&context->buffer);
    avio_context_free(&context);
}

// The muxer opens its own file again for a second pass (the MP4's index to
// the front): that is the scratch file once more, whose descriptor the
// format context carries.
int openAgain(AVFormatContext* format, AVIOContext** context, const char*, int flags, AVDictionary**)
{
    *context = openScratchIo(*static_cast<int*>(format->opaque), (flags & AVIO_FLAG_WRITE) != 0);
    return *context != nullptr ? 0 : AVERROR(ENOMEM);
}

int closeAgain(AVFormatContext*, AVIOContext* context)
{
    closeScratchIo(context);
    return 0;
}

struct FreeCodec {
    void operator()(AVCodecContext* c) const { avcodec_free_context(&c); }
};
struct FreeFrame {
    void operator()(AVFrame* f) const { av_frame_free(&f); }
};
struct FreePacket {
    void operator()(AVPacket* p) const { av_packet_free(&p); }
};
struct FreeScaler {
    void operator()(SwsContext* s) const { sws_freeContext(s); }
};
struct FreeGraph {
    void operator()(AVFilterGraph* g) const { avfilter_graph_free(&g); }
};
using CodecPointer = std::unique_ptr<AVCodecContext, FreeCodec>;
using FramePointer = std::unique_ptr<AVFrame, FreeFrame>;
using PacketPointer = std::unique_ptr<AVPacket, FreePacket>;
using ScalerPointer = std::unique_ptr<SwsContext, FreeScaler>;
using GraphPointer = std::unique_ptr<AVFilterGraph, FreeGraph>;

// The muxer on the scratch file; closes its file and frees it at the end.
struct Muxer {
    AVFormatContext* format = nullptr;
    int fd = -1;
    ~Muxer()
    {
        if (format == nullptr)
            return;
        closeScratchIo(format->pb);
        avformat_free_context(format);
    }
};

// The frame's time in the stream's units: a film's frame rate itself, or,
// for a GIF, whose frames last whole hundredths of a second, each frame at
// the hundredth nearest its true time, so that the film as a whole lasts
// frames / fps.
std::int64_t frameTime(const FilmShape& shape, long frame)
{
    if (shape.format != FilmFormat::gif)
        return frame;
    return std::llround(double(frame) * 100.0 / shape.fps);
}

bool openEncoder(const FilmShape& shape, Muxer& muxer, CodecPointer& codec, AVStream*& stream,
                 std::string& error)
{
    const char* muxerName = shape.format == FilmFormat::mp4 ? "mp4" : shape.format == FilmFormat::webm ? "webm" : "gif";
    int status = avformat_alloc_output_context2(&muxer.format, nullptr, muxerName, nullptr);
    if (status < 0)
        return libraryFailed("no muxer", status, error);
    muxer.format->opaque = &muxer.fd;
    muxer.format->io_open = openAgain;
    muxer.format->io_close2 = closeAgain;
    // No date, no library version, no random ids: the same frames give the
    // same file.
    muxer.format->flags |= AVFMT_FLAG_BITEXACT | AVFMT_FLAG_CUSTOM_IO;
    muxer.format->pb = openScratchIo(muxer.fd, true);
    if (muxer.format->pb == nullptr)
        return libraryFailed("no output", AVERROR(ENOMEM), error);

    const AVCodec* encoder = shape.format == FilmFormat::mp4    ? avcodec_find_encoder_by_name("libx264")
                             : shape.format == FilmFormat::webm ? avcodec_find_encoder_by_name("libvpx-vp9")
                                                                : avcodec_find_encoder(AV_CODEC_ID_GIF);
    if (encoder == nullptr) {
        error = std::string("cannot encode the film: this FFmpeg has no ") +
                (shape.format == FilmFormat::mp4 ? "H.264 (libx264)" : shape.format == FilmFormat::webm ? "VP9 (libvpx)" : "GIF") +
                " encoder";
        return false;
    }
    codec.reset(avcodec_alloc_context3(encoder));
    if (!codec)
        return libraryFailed("no encoder", AVERROR(ENOMEM), error);
    AVCodecContext* c = codec.get();
    c->width = shape.width;
    c->height = shape.height;
    c->sample_aspect_ratio = {1, 1};
    c->framerate = {shape.fps, 1};
    c->time_base = shape.format == FilmFormat::gif ? AVRational{1, 100} : AVRational{1, shape.fps};
    // One thread: the encoders' work split among threads depends on their
    // timing, and the film must not.
    c->thread_count = 1;
    c->flags |= AV_CODEC_FLAG_BITEXACT;
    if (muxer.format->oformat->flags & AVFMT_GLOBALHEADER)
        c->flags |= AV_CODEC_FLAG_GLOBAL_HEADER;
    if (shape.format == FilmFormat::gif) {
        c->pix_fmt = AV_PIX_FMT_PAL8;
    } else {
        // 4:2:0, what every player takes, in the colours of HD video, said
        // so in the stream for the player to convert them back.
        c->pix_fmt = AV_PIX_FMT_YUV420P;
        c->color_range = AVCOL_RANGE_MPEG;
        c->colorspace = AVCOL_SPC_BT709;
        c->color_primaries = AVCOL_PRI_BT709;
        c->color_trc = AVCOL_TRC_BT709;
        c->gop_size = 2 * shape.fps;
    }
    if (shape.format == FilmFormat::mp4) {
        av_opt_set(c->priv_data, "preset", "medium", 0);
        av_opt_set(c->priv_data, "crf", "18", 0);
    } else if (shape.format == FilmFormat::webm) {
        // Constant quality (no bit rate), at a speed that keeps a film of a
        // few hundred frames within seconds.
        c->bit_rate = 0;
        av_opt_set(c->priv_data, "crf", "24", 0);
        av_opt_set(c->priv_data, "deadline", "good", 0);
        av_opt_set(c->priv_data, "cpu-used", "4", 0);
        av_opt_set(c->priv_data, "row-mt", "0", 0);
    }
    status = avcodec_open2(c, encoder, nullptr);
    if (status < 0)
        return libraryFailed("cannot start the encoder", status, error);

    stream = avformat_new_stream(muxer.format, nullptr);
    if (stream == nullptr)
        return libraryFailed("no stream", AVERROR(ENOMEM), error);
    stream->time_base = c->time_base;
    stream->avg_frame_rate = c->framerate;
    status = avcodec_parameters_from_context(stream->codecpar, c);
    if (status < 0)
        return libraryFailed("no stream", status, error);

    AVDictionary* options = nullptr;
    // The MP4's index first, so that it plays while it is still loading.
    if (shape.format == FilmFormat::mp4)
        av_dict_set(&options, "movflags", "+faststart", 0);
    // A GIF plays round and round.
    if (shape.format == FilmFormat::gif)
        av_dict_set(&options, "loop", "0", 0);
    status = avformat_write_header(muxer.format, &options);
    av_dict_free(&options);
    if (status < 0)
        return libraryFailed("cannot start the file", status, error);
    return true;
}

// Takes every packet the encoder has ready to the muxer.
bool writePackets(const FilmShape& shape, Muxer& muxer, AVCodecContext* codec, AVStream* stream,
                  AVPacket* packet, std::string& error)
{
    for (;;) {
        const int status = avcodec_receive_packet(codec, packet);
        if (status == AVERROR(EAGAIN) || status == AVERROR_EOF)
            return true;
        if (status < 0)
            return libraryFailed("the encoder failed", status, error);
        if (packet->duration == 0 && shape.format != FilmFormat::gif)
            packet->duration = 1;
        av_packet_rescale_ts(packet, codec->time_base, stream->time_base);
        packet->stream_index = stream->index;
        const int written = av_interleaved_write_frame(muxer.format, packet);
        if (written < 0)
            return libraryFailed("cannot write the film", written, error);
    }
}

bool sendFrame(const FilmShape& shape, Muxer& muxer, AVCodecContext* codec, AVStream* stream,
               AVPacket* packet, const AVFrame* frame, std::string& error)
{
    const int status = avcodec_send_frame(codec, frame);
    if (status < 0)
        return libraryFailed("the encoder failed", status, error);
    return writePackets(shape, muxer, codec, stream, packet, error);
}

FramePointer newFrame(AVPixelFormat format, int width, int height)
{
    FramePointer frame(av_frame_alloc());
    if (!frame)
        return frame;
    frame->format = format;
    frame->width = width;
    frame->height = height;
    if (av_frame_get_buffer(frame.get(), 0) < 0)
        frame.reset();
    return frame;
}

// Draws a frame and gives it as an RGB frame of FFmpeg's, ready for a
// filter; the filter may still hold the one before.
bool drawRgbFrame(const FilmShape& shape, const FilmFrames& frames, long index, std::vector<std::uint8_t>& rgb,
                  AVFrame* frame, std::string& error)
{
    if (!frames(index, rgb, error))
        return false;
    const int status = av_frame_make_writable(frame);
    if (status < 0)
        return libraryFailed("no frame", status, error);
    const std::size_t rowBytes = std::size_t(shape.width) * 3;
    for (int row = 0; row < shape.height; ++row)
        std::memcpy(frame->data[0] + std::ptrdiff_t(row) * frame->linesize[0], rgb.data() + row * rowBytes, rowBytes);
    frame->pts = frameTime(shape, index);
    return true;
}

// H.264 and VP9: each frame converted to 4:2:0 and encoded at once.
bool encodeVideo(const FilmShape& shape, const FilmFrames& frames, const FilmProgress& progress,
                 Muxer& muxer, AVCodecContext* codec, AVStream* stream, std::string& error)
{
    ScalerPointer scaler(sws_getContext(shape.width, shape.height, AV_PIX_FMT_RGB24, shape.width, shape.height,
                                        AV_PIX_FMT_YUV420P, SWS_BICUBIC | SWS_ACCURATE_RND | SWS_BITEXACT,
                                        nullptr, nullptr, nullptr));
    if (!scaler)
        return libraryFailed("no colour conversion", AVERROR(EINVAL), error);
    // RGB in full range to BT.709 in video range, as the stream says.
    const int* bt709 = sws_getCoefficients(SWS_CS_ITU709);
    sws_setColorspaceDetails(scaler.get(), bt709, 1, bt709, 0, 0, 1 << 16, 1 << 16);
    FramePointer yuv = newFrame(AV_PIX_FMT_YUV420P, shape.width, shape.height);
    PacketPointer packet(av_packet_alloc());
    if (!yuv || !packet)
        return libraryFailed("no frame", AVERROR(ENOMEM), error);
    yuv->color_range = codec->color_range;
    yuv->colorspace = codec->colorspace;
    yuv->color_primaries = codec->color_primaries;
    yuv->color_trc = codec->color_trc;

    std::vector<std::uint8_t> rgb;
    for (long index = 0; index < shape.frames; ++index) {
        if (!frames(index, rgb, error))
            return false;
        const int writable = av_frame_make_writable(yuv.get());
        if (writable < 0)
            return libraryFailed("no frame", writable, error);
        const std::uint8_t* source[1] = {rgb.data()};
        const int stride[1] = {shape.width * 3};
        sws_scale(scaler.get(), source, stride, 0, shape.height, yuv->data, yuv->linesize);
        yuv->pts = index;
        if (!sendFrame(shape, muxer, codec, stream, packet.get(), yuv.get(), error))
            return false;
        if (progress)
            progress(index + 1, shape.frames);
    }
    return sendFrame(shape, muxer, codec, stream, packet.get(), nullptr, error);
}

// A filter graph of a description, with its buffer sources and its sink.
bool makeGraph(const char* description, const std::vector<std::string>& sources, GraphPointer& graph,
               std::vector<AVFilterContext*>& inputs, AVFilterContext*& sink, std::string& error)
{
    graph.reset(avfilter_graph_alloc());
    if (!graph)
        return libraryFailed("no filter graph", AVERROR(ENOMEM), error);
    graph->nb_threads = 1;
    AVFilterInOut* outputs = nullptr;
    inputs.clear();
    for (std::size_t i = 0; i < sources.size(); ++i) {
        AVFilterContext* source = nullptr;
        const std::string name = "in" + std::to_string(i);
        int status = avfilter_graph_create_filter(&source, avfilter_get_by_name("buffer"), name.c_str(),
                                                  sources[i].c_str(), nullptr, graph.get());
        if (status < 0) {
            avfilter_inout_free(&outputs);
            return libraryFailed("no filter", status, error);
        }
        inputs.push_back(source);
        AVFilterInOut* link = avfilter_inout_alloc();
        link->name = av_strdup(i == 0 ? "in" : "palette");
        link->filter_ctx = source;
        link->pad_idx = 0;
        link->next = nullptr;
        // Kept in order: the graph's first input is the frames.
        AVFilterInOut** end = &outputs;
        while (*end != nullptr)
            end = &(*end)->next;
        *end = link;
    }
    int status = avfilter_graph_create_filter(&sink, avfilter_get_by_name("buffersink"), "out", nullptr, nullptr,
                                              graph.get());
    if (status < 0) {
        avfilter_inout_free(&outputs);
        return libraryFailed("no filter", status, error);
    }
    AVFilterInOut* input = avfilter_inout_alloc();
    input->name = av_strdup("out");
    input->filter_ctx = sink;
    input->pad_idx = 0;
    input->next = nullptr;
    status = avfilter_graph_parse_ptr(graph.get(), description, &input, &outputs, nullptr);
    avfilter_inout_free(&input);
    avfilter_inout_free(&outputs);
    if (status < 0)
        return libraryFailed("no filter graph", status, error);
    status = avfilter_graph_config(graph.get(), nullptr);
    if (status < 0)
        return libraryFailed("no filter graph", status, error);
    return true;
}

std::string bufferArguments(int width, int height, const char* pixelFormat)
{
    return "video_size=" + std::to_string(width) + "x" + std::to_string(height) + ":pix_fmt=" + pixelFormat +
           ":time_base=1/100:pixel_aspect=1/1";
}

// A GIF: 256 colours chosen from every frame of the film, so the frames are
// drawn twice, once to count their colours (the palette filter keeps a
// histogram, not the frames) and once to map them to the palette and encode
// them. Without dithering each pixel takes the palette's nearest colour,
// and frames differ only where the picture does, which keeps the file small.
bool encodeGif(const FilmShape& shape, const FilmFrames& frames, const FilmProgress& progress, Muxer& muxer,
               AVCodecContext* codec, AVStream* stream, std::string& error)
{
    const long steps = 2 * shape.frames;
    FramePointer rgbFrame = newFrame(AV_PIX_FMT_RGB24, shape.width, shape.height);
    FramePointer palette(av_frame_alloc());
    FramePointer mapped(av_frame_alloc());
    PacketPointer packet(av_packet_alloc());
    if (!rgbFrame || !palette || !mapped || !packet)
        return libraryFailed("no frame", AVERROR(ENOMEM), error);
    std::vector<std::uint8_t> rgb;

    // Each frame through the graph at once: left queued, every frame of the
    // film would wait in memory for the palette at the end.
    constexpr int keepAndPush = AV_BUFFERSRC_FLAG_KEEP_REF | AV_BUFFERSRC_FLAG_PUSH;
    GraphPointer graph;
    std::vector<AVFilterContext*> inputs;
    AVFilterContext* sink = nullptr;
    if (!makeGraph("[in]palettegen=max_colors=256:reserve_transparent=0:stats_mode=full[out]",
                   {bufferArguments(shape.width, shape.height, "rgb24")}, graph, inputs, sink, error))
        return false;
    for (long index = 0; index < shape.frames; ++index) {
        if (!drawRgbFrame(shape, frames, index, rgb, rgbFrame.get(), error))
            return false;
        const int status = av_buffersrc_add_frame_flags(inputs[0], rgbFrame.get(), keepAndPush);
        if (status < 0)
            return libraryFailed("no palette", status, error);
        if (progress)
            progress(index + 1, steps);
    }
    int status = av_buffersrc_add_frame_flags(inputs[0], nullptr, 0);
    if (status >= 0)
        status = av_buffersink_get_frame(sink, palette.get());
    if (status < 0)
        return libraryFailed("no palette", status, error);
    palette->pts = 0;

    if (!makeGraph("[in][palette]paletteuse=dither=none[out]",
                   {bufferArguments(shape.width, shape.height, "rgb24"),
                    bufferArguments(palette->width, palette->height,
                                    av_get_pix_fmt_name(static_cast<AVPixelFormat>(palette->format)))},
                   graph, inputs, sink, error))
        return false;
    status = av_buffersrc_add_frame_flags(inputs[1], palette.get(), 0);
    if (status >= 0)
        status = av_buffersrc_add_frame_flags(inputs[1], nullptr, 0);
    if (status < 0)
        return libraryFailed("no palette", status, error);
    const auto takeMapped = [&]() {
        for (;;) {
            const int got = av_buffersink_get_frame(sink, mapped.get());
            if (got == AVERROR(EAGAIN) || got == AVERROR_EOF)
                return true;
            if (got < 0)
                return libraryFailed("cannot map the colours", got, error);
            const bool sent = sendFrame(shape, muxer, codec, stream, packet.get(), mapped.get(), error);
            av_frame_unref(mapped.get());
            if (!sent)
                return false;
        }
    };
    for (long index = 0; index < shape.frames; ++index) {
        if (!drawRgbFrame(shape, frames, index, rgb, rgbFrame.get(), error))
            return false;
        status = av_buffersrc_add_frame_flags(inputs[0], rgbFrame.get(), keepAndPush);
        if (status < 0)
            return libraryFailed("cannot map the colours", status, error);
        if (!takeMapped())
            return false;
        if (progress)
            progress(shape.frames + index + 1, steps);
    }
    status = av_buffersrc_add_frame_flags(inputs[0], nullptr, 0);
    if (status < 0)
        return libraryFailed("cannot map the colours", status, error);
    if (!takeMapped())
        return false;
    return sendFrame(shape, muxer, codec, stream, packet.get(), nullptr, error);
}

// The finished film, from the scratch file to the stream it is for.
bool copyFilm(int fd, std::FILE* out, std::string& error)
{
    std::vector<char> buffer(1 << 20);
    for (off_t offset = 0;;) {
        const ssize_t got = pread(fd, buffer.data(), buffer.size(), offset);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            error = std::string("cannot read the film back: ") + std::strerror(errno);
            return false;
        }
        if (got == 0)
            return true;
        // A failed write is the output routine's to name.
        if (std::fwrite(buffer.data(), 1, std::size_t(got), out) != std::size_t(got))
            return false;
        offset += got;
    }
}

}  // namespace

bool filmsAvailable()
{
    return true;
}

bool writeFilm(const FilmShape& shape, const FilmFrames& frames, const FilmProgress& progress, std::FILE* out,
               std::string& error)
{
    av_log_set_callback(keepLibraryError);
    lastLibraryError[0] = '\0';
    int reason = 0;
    Muxer muxer;
    muxer.fd = outputFiles::openScratch(reason);
    if (muxer.fd < 0) {
        error = std::string("cannot encode the film: no scratch file: ") + std::strerror(reason);
        return false;
    }
    struct ScratchClosed {
        int& fd;
        ~ScratchClosed() { outputFiles::closeHeld(fd); }
    } scratchClosed{muxer.fd};

    CodecPointer codec;
    AVStream* stream = nullptr;
    if (!openEncoder(shape, muxer, codec, stream, error))
        return false;
    const bool encoded = shape.format == FilmFormat::gif
                             ? encodeGif(shape, frames, progress, muxer, codec.get(), stream, error)
                             : encodeVideo(shape, frames, progress, muxer, codec.get(), stream, error);
    if (!encoded)
        return false;
    const int status = av_write_trailer(muxer.format);
    if (status < 0)
        return libraryFailed("cannot finish the file", status, error);
    avio_flush(muxer.format->pb);
    if (muxer.format->pb->error < 0)
        return libraryFailed("cannot write the film", muxer.format->pb->error, error);
    return copyFilm(muxer.fd, out, error);
}

/*
 * Makes test clips through the ffmpeg tool and libavformat, and reads back their pixels, frame
 * times and shape through pipes from ffmpeg and ffprobe. A turned clip takes two steps:
 * MakePhotoClip encodes the photo through a turn's storeFilter, then CopyWithDisplayMatrix copies
 * the packets without re-encoding and adds the matrix that undoes the turn on display. The readers
 * return an empty or default result when their pipe cannot be opened.
 */
#include "turned_clips.h"

#include <stdio.h>
#include <stdlib.h>
#include <string.h>

#include <algorithm>
#include <cmath>

#include "codec_test_util.h"

extern "C" {
#include <libavformat/avformat.h>
#include <libavutil/display.h>
}

namespace codectest {

// The two filters of a row undo each other. A display turn of 90 degrees anticlockwise needs
// pixels stored a quarter turn clockwise (transpose=clock), and transpose=cclock shows them
// upright. The half turn, the mirror and clock_flip are their own inverses, so those rows name one
// filter twice.
const DisplayTurn kDisplayTurns[5] = {
    {"turned90", 90, false, "transpose=clock", "transpose=cclock"},
    {"turned180", 180, false, "hflip,vflip", "hflip,vflip"},
    {"turned270", 270, false, "transpose=cclock", "transpose=clock"},
    {"mirrored", 0, true, "hflip", "hflip"},
    {"turned90mirrored", 90, true, "transpose=clock_flip", "transpose=clock_flip"},
};

const ClipCodec kClipCodecs[4] = {
    {"h264mp4", "mp4", "-c:v libx264 -preset ultrafast -crf 12 -g 5 -bf 2 -pix_fmt yuv420p"},
    {"h264mov", "mov", "-c:v libx264 -preset ultrafast -crf 12 -g 5 -bf 2 -pix_fmt yuv420p"},
    {"hevcmp4", "mp4", "-c:v libx265 -preset ultrafast -crf 12 -x265-params log-level=none:frame-threads=1:keyint=5 -tag:v hvc1 -pix_fmt yuv420p"},
    {"hevcmov", "mov", "-c:v libx265 -preset ultrafast -crf 12 -x265-params log-level=none:frame-threads=1:keyint=5 -tag:v hvc1 -pix_fmt yuv420p"},
};

bool MakePhotoClip(const std::string& path, const std::string& photo, const std::string& size, const char* filter,
                   int frames, const ClipCodec& codec, bool audio)
{
    // "640x480" splits at the x. The photo is then scaled to 704x528, which leaves the crop window
    // 64 and 48 pixels to move in as its corner follows the frame number n.
    std::string w = size.substr(0, size.find('x')), h = size.substr(size.find('x') + 1);
    std::string args = "-loop 1 -framerate 25 -i '" + photo + "'";
    // -frames:v limits only the picture, so the tone needs its own duration to end: 50 frames give
    // 2 seconds.
    if (audio)
        args += " -f lavfi -i sine=frequency=440:sample_rate=48000:duration=" + std::to_string(frames / 25.0);
    // The photo drifts a little from frame to frame, so that the frames differ.
    args += " -vf \"scale=" + w + "*1.1:" + h + "*1.1,crop=" + w + ":" + h + ":n:n,setsar=1," + filter + "\" -frames:v " +
            std::to_string(frames) + " " + codec.encoder;
    if (audio)
        args += " -c:a aac";
    return Ffmpeg(args + " '" + path + "'");
}

bool CopyWithDisplayMatrix(const std::string& src, const std::string& dst, const DisplayTurn& turn)
{
    AVFormatContext* in = nullptr;
    AVFormatContext* out = nullptr;
    AVPacket* packet = av_packet_alloc();
    // The chain stops at the first failure and leaves the later pointers null, which the cleanup
    // at the end accepts.
    bool ok = packet && avformat_open_input(&in, src.c_str(), nullptr, nullptr) == 0 &&
              avformat_find_stream_info(in, nullptr) >= 0 &&
              avformat_alloc_output_context2(&out, nullptr, nullptr, dst.c_str()) >= 0;
    for (unsigned i = 0; ok && i < in->nb_streams; ++i) {
        AVStream* os = avformat_new_stream(out, nullptr);
        ok = os && avcodec_parameters_copy(os->codecpar, in->streams[i]->codecpar) >= 0;
        if (!ok)
            break;
        // Only a hint to the muxer: avformat_write_header may choose another time base, which is
        // why each packet is rescaled to the output stream's value after the header is written.
        os->time_base = in->streams[i]->time_base;
        if (in->streams[i]->codecpar->codec_type == AVMEDIA_TYPE_VIDEO) {
            uint8_t* data = av_stream_new_side_data(os, AV_PKT_DATA_DISPLAYMATRIX, 9 * sizeof(int32_t));
            ok = data != nullptr;
            if (ok) {
                int32_t* matrix = reinterpret_cast<int32_t*>(data);
                av_display_rotation_set(matrix, -turn.anticlockwise);  // it takes clockwise degrees
                // The flip has to follow the rotation: with a quarter turn, the other order shows
                // a different picture.
                av_display_matrix_flip(matrix, turn.mirrored ? 1 : 0, 0);
            }
        }
    }
    ok = ok && avio_open(&out->pb, dst.c_str(), AVIO_FLAG_WRITE) >= 0 && avformat_write_header(out, nullptr) >= 0;
    while (ok && av_read_frame(in, packet) >= 0) {
        AVStream* is = in->streams[packet->stream_index];
        av_packet_rescale_ts(packet, is->time_base, out->streams[packet->stream_index]->time_base);
        // The byte position belongs to the source file; -1 marks it as unknown in the copy.
        packet->pos = -1;
        ok = av_interleaved_write_frame(out, packet) >= 0;
        av_packet_unref(packet);
    }
    if (ok)
        ok = av_write_trailer(out) >= 0;
    // avformat_free_context does not close the file, so pb is closed while out still exists.
    // Failed copies pass through here too.
    if (out && out->pb)
        avio_closep(&out->pb);
    avformat_free_context(out);
    avformat_close_input(&in);
    av_packet_free(&packet);
    return ok;
}

std::vector<std::vector<uint8_t>> FfmpegPictures(const std::string& path, const char* filter, bool noAutorotate,
                                                 int width, int height, int frames, const char* pixFmt)
{
    std::string cmd = "ffmpeg -nostdin -loglevel error ";
    // This is an input option, so it has to stand before -i.
    if (noAutorotate)
        cmd += "-noautorotate ";
    cmd += "-i '" + path + "' ";
    if (filter)
        cmd += "-vf '" + std::string(filter) + "' ";
    cmd += "-frames:v " + std::to_string(frames) + " -f rawvideo -pix_fmt " + pixFmt + " - 2>/dev/null";
    std::vector<std::vector<uint8_t>> pictures;
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return pictures;
    // Raw video has no headers, so pictures are told apart by size alone: width and height must be
    // those after the filter. A 64x48 picture is 9216 bytes.
    const size_t bytes = static_cast<size_t>(width) * height * 3;
    for (;;) {
        std::vector<uint8_t> picture(bytes);
        if (fread(picture.data(), 1, bytes, p) != bytes)
            break;
        pictures.push_back(std::move(picture));
    }
    // A failed run discards the pictures already read, so it cannot pass for a shorter clip.
    if (pclose(p) != 0)
        pictures.clear();
    return pictures;
}

// Every byte weighs the same, whatever its channel: {0, 10} against {4, 4} gives (4 + 6) / 2 = 5.
// Zero bytes give 0 instead of a division by zero.
double MeanDifference(const uint8_t* a, const uint8_t* b, size_t bytes)
{
    double sum = 0;
    for (size_t i = 0; i < bytes; ++i)
        sum += std::abs(static_cast<int>(a[i]) - static_cast<int>(b[i]));
    return bytes ? sum / static_cast<double>(bytes) : 0.0;
}

std::vector<double> ProbeFrameTimes(const std::string& path)
{
    std::vector<double> times;
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries frame=pts_time -of csv=p=0 '" + path +
                            "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return times;
    char line[128];
    // A line such as "N/A" does not open with a digit and is skipped; strtod stops at whatever
    // follows the number.
    while (fgets(line, sizeof line, p))
        if (line[0] >= '0' && line[0] <= '9')
            times.push_back(strtod(line, nullptr));
    pclose(p);
    return times;
}

ProbedPicture ProbePicture(const std::string& path)
{
    ProbedPicture picture;
    const std::string cmd = "ffprobe -v error -select_streams v:0 -show_entries "
                            "stream=width,height,sample_aspect_ratio:stream_side_data=rotation "
                            "-of default=noprint_wrappers=1 '" + path + "' 2>/dev/null";
    FILE* p = popen(cmd.c_str(), "r");
    if (!p)
        return picture;
    char line[256];
    while (fgets(line, sizeof line, p)) {
        if (strncmp(line, "width=", 6) == 0)
            picture.width = atoi(line + 6);
        else if (strncmp(line, "height=", 7) == 0)
            picture.height = atoi(line + 7);
        else if (strncmp(line, "sample_aspect_ratio=", 20) == 0)
            picture.sampleAspect = std::string(line + 20, strcspn(line + 20, "\r\n"));
        else if (strncmp(line, "rotation=", 9) == 0) {
            // hasMatrix tells a matrix with rotation 0 from no matrix at all, which rotation alone
            // cannot do.
            picture.rotation = strtod(line + 9, nullptr);
            picture.hasMatrix = true;
        }
    }
    pclose(p);
    return picture;
}

}  // namespace codectest

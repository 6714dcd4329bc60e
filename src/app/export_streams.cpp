/*
 * Works out how an exported video keeps its timing and sound, as numbers and argument vectors; no
 * tool is run here. The text ffprobe prints is parsed into the streams' start times, their
 * difference becomes a plan of one cut and two delays, and the muxer's arguments express such
 * delays as ffmpeg options. The frames' side is separate: times are made to increase, compared
 * with a constant rate, or turned into a time base and whole-number stamps. The functions share no
 * state, so the caller carries results from one to the next.
 */
#include "app/export_streams.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstdlib>

namespace {

// Offsets this small are no offset (rounding of the containers' clocks).
constexpr double kNoOffset = 0.001;

// ffprobe prints N/A for a value it does not know. Text after the number is ignored, and
// infinities and NaN are refused. On false *value keeps what it had.
bool ParseNumber(const std::string& text, double* value) {
    if (text.empty() || text == "N/A") return false;
    char* end = nullptr;
    const double v = std::strtod(text.c_str(), &end);
    if (end == text.c_str() || !std::isfinite(v)) return false;
    *value = v;
    return true;
}

bool IsMp4Family(const wxString& e) {
    return e == "mp4" || e == "m4v" || e == "mov" || e == "3gp" || e == "3g2";
}

}  // namespace

Argv SourceStreamsProbeArgv(const std::string& ffprobe, const wxString& source) {
    return Argv{ffprobe, "-hide_banner", "-v", "error", "-show_entries",
                "stream=codec_type,codec_name,time_base,start_time", "-of", "default", MediaArgument(source)};
}

// Collects one stream's keys between its opening and closing marks and judges them at the closing
// one, because codec_type decides what the other keys are used for. *streams is written on success
// and otherwise left as it was.
bool ParseSourceStreams(const std::string& output, ExportSourceStreams* streams) {
    ExportSourceStreams found;
    // A container with programs (MPEG transport streams) lists each program's streams again inside
    // its [PROGRAM] section: only the file's own list counts.
    bool inStream = false, inProgram = false, any = false;
    std::string type, codec, timeBase, start;
    bool videoSeen = false, audioSeen = false;
    size_t at = 0;
    while (at < output.size()) {
        size_t end = output.find('\n', at);
        if (end == std::string::npos) end = output.size();
        std::string line = output.substr(at, end - at);
        at = end + 1;
        if (!line.empty() && line.back() == '\r') line.pop_back();
        if (line == "[PROGRAM]" || line == "[/PROGRAM]") {
            inProgram = line == "[PROGRAM]";
            inStream = false;
            continue;
        }
        if (inProgram) continue;
        if (line == "[STREAM]") {
            inStream = true;
            // Cleared so that a key this stream lacks does not keep the previous stream's value.
            type.clear();
            codec.clear();
            timeBase.clear();
            start.clear();
            continue;
        }
        if (line == "[/STREAM]") {
            if (!inStream) continue;
            inStream = false;
            any = true;
            double seconds = 0.0;
            if (type == "video" && !videoSeen) {
                videoSeen = true;
                found.videoStartKnown = ParseNumber(start, &seconds);
                if (found.videoStartKnown) found.videoStart = seconds;
                int num = 0, den = 0;
                // "1/90000" is kept; "0/0" fails the test and leaves 0/0, which ExportTimeBase
                // treats as unknown.
                if (std::sscanf(timeBase.c_str(), "%d/%d", &num, &den) == 2 && num > 0 && den > 0) {
                    found.videoTimeBaseNum = num;
                    found.videoTimeBaseDen = den;
                }
            } else if (type == "audio") {
                ++found.audioStreams;
                if (!audioSeen) {
                    audioSeen = true;
                    found.audioCodec = codec;
                    found.audioStartKnown = ParseNumber(start, &seconds);
                    if (found.audioStartKnown) found.audioStart = seconds;
                }
            }
            continue;
        }
        if (!inStream) continue;
        const size_t equals = line.find('=');
        if (equals == std::string::npos) continue;
        const std::string key = line.substr(0, equals), value = line.substr(equals + 1);
        if (key == "codec_type")
            type = value;
        else if (key == "codec_name")
            codec = value;
        else if (key == "time_base")
            timeBase = value;
        else if (key == "start_time")
            start = value;
    }
    if (!any) return false;
    *streams = found;
    return true;
}

// A positive audioOffset means the sound starts after the first frame. Subtracting it from t0 and
// t1 turns frame times into positions in the extracted track; a negative position lies before the
// track's start and becomes a delay.
ExportAudioPlan PlanExportAudio(double audioOffset, double t0, double t1, bool whole, bool avi) {
    ExportAudioPlan plan;
    const double a = std::fabs(audioOffset) < kNoOffset ? 0.0 : audioOffset;
    // One of the two delays is 0 here: an offset of -0.2 shows the first frame at 0.2 s and starts
    // the sound at 0.
    if (whole && !avi) {
        plan.audioDelay = std::max(0.0, a);
        plan.videoDelay = std::max(0.0, -a);
        return plan;
    }
    // Both streams start with the first exported frame: the track from the first frame's time.
    const double from = t0 - a, to = t1 - a;
    if (to <= 0.0) {
        plan.audio = false;  // the frames end before the sound begins
        return plan;
    }
    if (whole) {
        // AVI: the sound before the first frame goes; the sound after the last frame stays, as in
        // every whole export.
        plan.cut = from >= kNoOffset;
        // With an offset of -0.3 and t0 = 0, from is 0.3: the first 0.3 s are cut, and cutTo stays
        // -1, which means to the track's end.
        plan.cutFrom = plan.cut ? from : 0.0;
    } else {
        plan.cut = true;
        // Offset 0.5 and frames from 2 to 5 s cut the track to 1.5 .. 4.5 with no delay. Frames
        // from 0 to 5 s give from = -0.5, so the cut is 0 .. 4.5 and the delay below is 0.5.
        plan.cutFrom = std::max(0.0, from);
        plan.cutTo = to;
    }
    plan.audioDelay = from <= -kNoOffset ? -from : 0.0;
    plan.silenceBefore = avi && plan.audioDelay > 0.0;
    return plan;
}

Argv AudioCutPlanArgv(const std::string& ffmpeg, const wxString& audio, const ExportAudioPlan& plan,
                      const wxString& cutAudio) {
    // Neither plan.audio nor plan.cut is looked at here, so the caller has to test them first. A
    // negative cutTo leaves the end open.
    return AudioCutArgv(ffmpeg, audio, plan.cutFrom, plan.cutTo, cutAudio);
}

std::string ExportAudioEncoder(const wxString& extension) {
    const wxString e = extension.Lower();
    if (IsMp4Family(e)) return "aac";
    if (e == "avi") return "libmp3lame";
    return std::string();
}

bool ExportAudioCopies(const wxString& extension, const std::string& codec) {
    if (codec.empty()) return true;
    const wxString e = extension.Lower();
    const bool pcm = codec.rfind("pcm_", 0) == 0;
    if (IsMp4Family(e)) {
        static const char* const kUsual[] = {"aac", "mp3", "mp2", "ac3", "eac3", "alac"};
        for (const char* usual : kUsual)
            if (codec == usual) return true;
        if (e == "mov") return pcm;  // QuickTime holds PCM; MP4 does not
        // Opus is copied into mp4 and m4v; for 3gp and 3g2 it is encoded, and mov has already
        // returned above.
        return codec == "opus" && (e == "mp4" || e == "m4v");
    }
    if (e == "avi") {
        static const char* const kUsual[] = {"mp3", "mp2", "ac3", "eac3", "dts", "aac"};
        for (const char* usual : kUsual)
            if (codec == usual) return true;
        return pcm;
    }
    return true;
}

Argv MuxAudioArgv(const std::string& ffmpeg, const wxString& video, const ExportMuxAudio& audio,
                  const wxString& output) {
    Argv argv = ToolStart(ffmpeg);
    // ffmpeg applies -itsoffset to the input that follows it, so each offset has to stand directly
    // before its own -i.
    if (audio.videoDelay > 0.0) argv.insert(argv.end(), {"-itsoffset", FormatExportNumber(audio.videoDelay)});
    argv.insert(argv.end(), {"-i", MediaArgument(video)});
    if (audio.track.empty()) {
        argv.insert(argv.end(), {"-c:v", "copy"});
    } else {
        if (audio.audioDelay > 0.0 && !audio.silenceBefore)
            argv.insert(argv.end(), {"-itsoffset", FormatExportNumber(audio.audioDelay)});
        argv.insert(argv.end(), {"-i", MediaArgument(audio.track), "-c:v", "copy"});
        // ffmpeg cannot filter a stream it copies, so silence made by a filter forces encoding
        // even when audio.encode is false.
        const bool encode = audio.encode || (audio.silenceBefore && audio.audioDelay > 0.0);
        if (!encode) {
            argv.insert(argv.end(), {"-c:a", "copy"});
        } else {
            if (!audio.encoder.empty()) argv.insert(argv.end(), {"-c:a", audio.encoder});
            if (audio.silenceBefore && audio.audioDelay > 0.0) {
                // adelay takes milliseconds here: a delay of 0.5 s becomes 500, and all=1 applies
                // it to every channel.
                const long ms = std::lround(audio.audioDelay * 1000.0);
                argv.insert(argv.end(), {"-af", "adelay=delays=" + std::to_string(ms) + ":all=1"});
            }
        }
    }
    // AVI counts frames instead of keeping time stamps: a track that starts before zero (AAC's or
    // MP3's encoder delay) would move every frame after the first one frame later.
    if (!audio.track.empty() && IsAviExtension(ExportExtension(output)))
        argv.insert(argv.end(), {"-avoid_negative_ts", "disabled"});
    argv.insert(argv.end(), {"-y", MediaArgument(output)});
    return argv;
}

void ExportTimesGoingOn(std::vector<double>* times, double fps) {
    const double frame = fps > 0.0 ? 1.0 / fps : 0.04;
    double shift = 0.0;
    for (size_t k = 1; k < times->size(); ++k) {
        double& t = (*times)[k];
        const double before = (*times)[k - 1];
        // Compared with the already corrected time before it. At 25 fps, 0, 0.04, 0, 0.04 becomes
        // 0, 0.04, 0.08, 0.12: the third time sets shift to 0.08, and the fourth keeps that shift.
        if (t + shift <= before) shift = before + frame - t;
        t += shift;
    }
}

bool ExportFramesAtConstantRate(const std::vector<double>& times, double fps) {
    if (fps <= 0.0 || times.empty()) return true;
    // At 25 fps this is 0.01 s. Times are measured against the ideal grid from the first one, not
    // against their neighbour, so small errors that add up are noticed too.
    const double tolerance = 0.25 / fps;
    for (size_t k = 0; k < times.size(); ++k)
        if (std::fabs((times[k] - times[0]) - static_cast<double>(k) / fps) > tolerance) return false;
    return true;
}

void ExportTimeBase(const std::vector<double>& times, double fps, bool avi, int sourceNum, int sourceDen,
                    int* num, int* den) {
    if (!avi) {
        // Ticks per second: 1/90000 gives 90000 and is kept, while 1/25 gives 25, too coarse for
        // uneven frames, and falls back to 1/90000.
        const double ticks = sourceNum > 0 && sourceDen > 0 ? static_cast<double>(sourceDen) / sourceNum : 0.0;
        if (ticks >= 1000.0 && ticks <= 1000000.0) {
            *num = sourceNum;
            *den = sourceDen;
        } else {
            *num = 1;
            *den = 90000;
        }
        return;
    }
    double shortest = 0.0;
    for (size_t k = 1; k < times.size(); ++k) {
        const double d = times[k] - times[k - 1];
        if (d > 0.0 && (shortest == 0.0 || d < shortest)) shortest = d;
    }
    // Rounded up so that no frame is shorter than a tick; the 1e-3 keeps a rounding error from
    // adding one. 29.97 gives 30, and a shortest frame of 0.02 s gives 50, not 51.
    int rate = fps > 0.0 ? static_cast<int>(std::ceil(fps - 1e-3)) : 25;
    if (shortest > 0.0) rate = std::max(rate, static_cast<int>(std::ceil(1.0 / shortest - 1e-3)));
    *num = 1;
    *den = std::clamp(rate, 1, 120);
}

void ExportTimeStamp(double time, double end, int num, int den, int64_t previous, int64_t* pts, int64_t* duration) {
    const double tick = static_cast<double>(num) / den;
    int64_t p = std::llround(time / tick);
    // Two times that round to the same tick would give equal stamps, so the later one moves up by
    // one. The end is not moved: with ticks of 1/90000, time 0.04, end 0.08 and previous 3600, the
    // stamp is 3601 and the duration 3599.
    if (p <= previous) p = previous + 1;
    const int64_t e = std::llround(end / tick);
    *pts = p;
    *duration = std::max<int64_t>(1, e - p);
}

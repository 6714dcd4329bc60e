// How the video export keeps the source's timing and sound: what ffprobe says of the source's
// streams (where the first video and the first audio stream start on the file's clock, the audio
// codec, how many audio streams there are), where the audio goes in the exported file (the cut of
// the extracted track and the offsets between audio and video), whether the audio is copied or
// encoded into the container's usual format, the muxer's argument vector for all this, and the
// frames' time stamps for a video whose frames do not all last the same.
// Pure functions (no tool is run here); GUI-free apart from wxString paths.
#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "app/export_tools.h"

// ---------------------------------------------------------------------------------------------
// The source's streams.

struct ExportSourceStreams {
    bool videoStartKnown = false, audioStartKnown = false;
    double videoStart = 0.0, audioStart = 0.0;  // seconds on the file's clock
    int videoTimeBaseNum = 0, videoTimeBaseDen = 0;  // 0/0 when unknown
    std::string audioCodec;  // of the first audio stream; empty when none or unknown
    int audioStreams = 0;
    // Where the first audio stream starts after the first video frame, in seconds (negative: the
    // sound starts first); 0 when either start is unknown.
    double AudioOffset() const { return videoStartKnown && audioStartKnown ? audioStart - videoStart : 0.0; }
};

// ffprobe listing every stream's type, codec, time base and start time (key=value lines).
Argv SourceStreamsProbeArgv(const std::string& ffprobe, const wxString& source);
// Reads that output; false when it lists no stream.
bool ParseSourceStreams(const std::string& output, ExportSourceStreams* streams);

// ---------------------------------------------------------------------------------------------
// Where the audio goes.

// The export of frames shown from t0 to t1 seconds (counted from the video's first frame; t1 the
// end of the last exported frame), of the whole video or of a part. The whole video keeps both
// streams as they start in the source (the one that starts later starts as late after the other);
// a part starts with its first frame and has the sound of its frames. Containers without time
// stamps of their own (AVI) start both streams together: the sound before the first frame is cut
// off, and sound that starts later gets silence before it.
struct ExportAudioPlan {
    bool audio = true;  // false: the exported frames have no sound in the source
    bool cut = false;   // the extracted track is cut to [cutFrom, cutTo] (cutTo < 0: to its end)
    double cutFrom = 0.0, cutTo = -1.0;  // seconds from the extracted track's start
    double audioDelay = 0.0;  // where the (cut) track starts in the exported file, in seconds
    double videoDelay = 0.0;  // where the first frame is shown in the exported file
    bool silenceBefore = false;  // audioDelay is made as silence in the track (AVI): it is encoded
};
ExportAudioPlan PlanExportAudio(double audioOffset, double t0, double t1, bool whole, bool avi);
// The cut of the plan: the extracted track from cutFrom (to cutTo) copied into cutAudio.
Argv AudioCutPlanArgv(const std::string& ffmpeg, const wxString& audio, const ExportAudioPlan& plan,
                      const wxString& cutAudio);

// The encoder an export takes for audio it does not copy: "aac" for the MP4 and QuickTime
// containers, "libmp3lame" for AVI, "" for every other container (ffmpeg's choice for it).
std::string ExportAudioEncoder(const wxString& extension);
// Whether a track of the codec is copied into the container of the extension: false where the
// container has no usual place for it (PCM or FLAC in MP4, Vorbis in MP4 or QuickTime, Opus or
// FLAC in AVI, ...); an unknown codec is tried. A copy that ffmpeg refuses is encoded as well.
bool ExportAudioCopies(const wxString& extension, const std::string& codec);

// How the muxer writes the audio.
struct ExportMuxAudio {
    wxString track;          // the audio track; empty: no audio
    bool encode = false;     // encoded with `encoder` ("" ffmpeg's choice) instead of copied
    std::string encoder;
    double audioDelay = 0.0, videoDelay = 0.0;  // as in ExportAudioPlan
    bool silenceBefore = false;                 // audioDelay as silence (encodes)
};
// Muxing the encoded video with the audio: copies the video, copies or encodes the audio, delays
// either input by its delay.
Argv MuxAudioArgv(const std::string& ffmpeg, const wxString& video, const ExportMuxAudio& audio,
                  const wxString& output);

// ---------------------------------------------------------------------------------------------
// The frames' times.

// Times that go back or stand still (a file joined from parts whose clocks start again) made to go
// on: such a frame comes one frame (1 / fps) after the one before, and the frames after it keep
// their distances from it.
void ExportTimesGoingOn(std::vector<double>* times, double fps);
// True when every time of `times` (each exported frame's time, seconds, then the end of the last
// frame) lies within a quarter of a frame of the constant rate fps: the frames are then encoded at
// that rate as they always were.
bool ExportFramesAtConstantRate(const std::vector<double>& times, double fps);

// The time base of the exported frames' time stamps: the source video's where it is known and
// usual (1/1000 .. 1/1000000), else 1/90000; for AVI, which counts frames instead, one tick per
// frame at the shortest frame's rate (at least `fps`, at most 120 a second).
void ExportTimeBase(const std::vector<double>& times, double fps, bool avi, int sourceNum, int sourceDen,
                    int* num, int* den);
// A frame's time stamp and duration in that time base, from its time and the end of its showing
// (seconds from the first exported frame); the stamp is at least one tick after `previous` (-1
// before the first frame), the duration at least one tick.
void ExportTimeStamp(double time, double end, int num, int den, int64_t previous, int64_t* pts, int64_t* duration);

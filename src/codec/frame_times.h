// The frames' own presentation times, kept by the parse pass: every frame of a variable-rate video
// is shown at its own time and for its own length. The times are the frames' presentation
// timestamps in presentation order, in the stream's time base; where they are not all known (a
// frame without a timestamp, two frames at one time, timestamps that start again within the file)
// every answer follows the average frame rate instead. One owner, no locks.
#pragma once

#include <stdint.h>

#include <vector>

extern "C" {
#include <libavutil/rational.h>
}

struct AVStream;

struct FrameTimes {
    std::vector<int64_t> pts;  // frame n's timestamp; empty: the average rate answers
    AVRational timeBase{0, 1};
    double frameSeconds = 0.04;  // the average frame length (the last frame's length)
    int64_t startPts = INT64_MIN;  // the stream's start on the file's clock when pts is empty; INT64_MIN unknown
};

// Takes the timestamps of the frames of `stream` (AV_NOPTS_VALUE where a frame has none), one per
// frame of the frameCount. `sort`: they come in decoding order (the packets) and are put in
// presentation order; otherwise they must be in presentation order already. fps is the average
// rate (0 when unknown: 25 is taken).
void frameTimesSet(FrameTimes* times, std::vector<int64_t> pts, bool sort, int64_t frameCount, const AVStream* stream,
                   double fps);
// Forgets the timestamps: the average rate answers (fps as in frameTimesSet), from the stream's
// start time.
void frameTimesAverage(FrameTimes* times, const AVStream* stream, double fps);

// Seconds from frame 0's time to frame n's (n may be the frame count: the end of the last frame).
double frameTimesAt(const FrameTimes* times, int64_t n);
// How long frame n is shown: until the next frame's time; the last frame the average frame length.
double frameTimesDuration(const FrameTimes* times, int64_t n);
// Frame 0's time on the file's clock, in seconds; 0 when unknown.
double frameTimesStart(const FrameTimes* times);

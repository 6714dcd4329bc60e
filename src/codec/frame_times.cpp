/*
 * Answers when a frame is shown and for how long, in seconds. frameTimesSet keeps the frames' own
 * timestamps if they pass all its tests; otherwise pts stays empty, and the questions fall back on
 * frameSeconds. The start on the file's clock is kept apart in startPts, since frameTimesAt counts
 * from frame 0.
 */
#include "codec/frame_times.h"

#include <math.h>

#include <algorithm>

extern "C" {
#include <libavformat/avformat.h>
}

namespace {

double secondsOf(const FrameTimes* times, int64_t ticks)
{
    return static_cast<double>(ticks) * times->timeBase.num / times->timeBase.den;
}

}  // namespace

void frameTimesAverage(FrameTimes* times, const AVStream* stream, double fps)
{
    times->pts.clear();
    // A rate that is zero, negative, infinite or not a number would give a useless length, so 25
    // frames a second stands in.
    times->frameSeconds = fps > 0.0 && isfinite(fps) ? 1.0 / fps : 1.0 / 25.0;
    times->timeBase = stream ? stream->time_base : AVRational{0, 1};
    const bool known = stream && stream->start_time != AV_NOPTS_VALUE && times->timeBase.num > 0 && times->timeBase.den > 0;
    times->startPts = known ? stream->start_time : INT64_MIN;
}

void frameTimesSet(FrameTimes* times, std::vector<int64_t> pts, bool sort, int64_t frameCount, const AVStream* stream,
                   double fps)
{
    // The average is set up first, so each early return below leaves a complete, usable state.
    frameTimesAverage(times, stream, fps);
    const AVRational timeBase = times->timeBase;
    if (pts.empty() || static_cast<int64_t>(pts.size()) != frameCount || timeBase.num <= 0 || timeBase.den <= 0)
        return;
    if (std::find(pts.begin(), pts.end(), AV_NOPTS_VALUE) != pts.end())
        return;
    if (sort)
        std::sort(pts.begin(), pts.end());
    // Two frames at one time, or times that go back (the timestamps start again within the file):
    // the frames' own times are not known.
    for (size_t i = 1; i < pts.size(); ++i)
        if (pts[i] <= pts[i - 1])
            return;
    times->startPts = pts[0];
    times->pts = std::move(pts);
}

double frameTimesAt(const FrameTimes* times, int64_t n)
{
    const int64_t count = static_cast<int64_t>(times->pts.size());
    if (count == 0 || n < 0)
        return static_cast<double>(n) * times->frameSeconds;
    if (n < count)
        return secondsOf(times, times->pts[n] - times->pts[0]);
    // Past the last frame the average length carries on. With times 0, 40 and 100 in milliseconds
    // and an average of 0.04 s, frame 3 is at 0.10 + 0.04 = 0.14 s.
    return secondsOf(times, times->pts[count - 1] - times->pts[0]) + static_cast<double>(n - count + 1) * times->frameSeconds;
}

double frameTimesDuration(const FrameTimes* times, int64_t n)
{
    const int64_t count = static_cast<int64_t>(times->pts.size());
    if (count == 0 || n < 0 || n + 1 >= count)
        return times->frameSeconds;
    // In the same example frame 1 lasts 100 - 40 = 60 ms, whatever the average is.
    return secondsOf(times, times->pts[n + 1] - times->pts[n]);
}

double frameTimesStart(const FrameTimes* times)
{
    return times->startPts == INT64_MIN ? 0.0 : secondsOf(times, times->startPts);
}

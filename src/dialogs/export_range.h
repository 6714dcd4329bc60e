// The frame range of the export dialogs, as frame numbers ("From frame", "to frame") and as the
// video's seconds ("Start (sec)", a duration): the conversions, and the four linked fields that
// keep both forms in step. A frame rate that is not positive counts as 1.
#pragma once

#include <wx/string.h>

class MySpinCtrl;
class wxSizer;
class wxWindow;

// The rate used for the conversions: fps, or 1 when it is not positive.
float RangeRate(float fps);
// Seconds shown for a number of frames: int(frames / fps + 0.5).
int RangeSeconds(int frames, float fps);
// The frame where a start in seconds begins: int(seconds x fps).
int RangeStartFrame(int seconds, float fps);
// The last frame of a clip of `seconds` that starts at frame `from`: from + int(seconds x fps) - 1,
// so that the clip holds exactly seconds x fps frames.
int RangeEndFrame(int from, int seconds, float fps);
// The longest duration that still ends within the media when it starts at `start` seconds.
int RangeDurationLimit(int start, int frameCount, float fps);
// The animated GIF's playing time in seconds: the frames of the range (twice, less the turning
// points, with ping pong) at `gifFps`, keeping every `step`-th frame.
float GifOutputSeconds(int from, int to, bool pingPong, int gifFps, int step);
// The same as the dialog shows it, "%.1f".
wxString GifOutputText(int from, int to, bool pingPong, int gifFps, int step);

// An odd size made even within [min, max]: raised by one, or lowered by one where the maximum
// leaves no room (an encoder that needs even sides would refuse an odd one).
int EvenWithin(int value, int min, int max);

// The four range fields of a dialog and the rules that link them. The fields belong to the
// dialog's panel; this object only points at them.
class ExportRangeFields {
public:
    ExportRangeFields() = default;
    // Creates the rows "Start (sec)" and the duration (label given), then, after a gap of
    // `gap` pixels, "From frame" and "to frame", with the export dialogs' ids.
    void Build(wxWindow* panel, wxSizer* column, const wxString& durationLabel, int startFrame, int endFrame,
               int frameCount, float fps, int gap = 6);

    // From or to changed: the fields of a range out of order (or outside the media) get the error
    // background; the seconds follow the frames.
    void OnFrameRangeChanged();
    // Start changed: the frames follow, and the duration shrinks to fit the media.
    void OnStartChanged();
    // The duration changed: "to frame" follows.
    void OnDurationChanged();
    // True when "From frame" is not after "to frame".
    bool InOrder() const;

    int From() const;
    int To() const;

    MySpinCtrl* start = nullptr;
    MySpinCtrl* duration = nullptr;
    MySpinCtrl* from = nullptr;
    MySpinCtrl* to = nullptr;
    int frameCount = 0;
    float fps = 1.0f;
};

/*
 * Converts between frame numbers and whole seconds for the export dialogs, and applies the
 * conversions to four linked number fields. A change of start or duration is first turned into
 * frames; OnFrameRangeChanged() then marks bad frame fields and writes the seconds back from the
 * frames. Build() has to run before the other methods of ExportRangeFields, whose field pointers
 * are null until then.
 */
#include "dialogs/export_range.h"

#include "controls/spin_ctrl.h"
#include "controls/text_ctrl.h"
#include "controls/theme.h"
#include "dialogs/dialog_rows.h"
#include "dialogs/export_crop_dialog.h"

#include <algorithm>
#include <utility>

#include <wx/intl.h>
#include <wx/sizer.h>

float RangeRate(float fps) { return fps > 0.0f ? fps : 1.0f; }

// Rounds to the nearest second: at 30 fps, 44 frames give 1 and 45 give 2.
int RangeSeconds(int frames, float fps) {
    const float q = static_cast<float>(frames) / RangeRate(fps);
    return static_cast<int>(static_cast<double>(q) + 0.5);
}

// The cast drops the fraction, so 2 seconds at 29.97 fps give frame 59, not 60.
int RangeStartFrame(int seconds, float fps) {
    return static_cast<int>(static_cast<float>(seconds) * RangeRate(fps));
}

// The last frame is inclusive, hence the -1: from frame 31, 2 seconds at 30 fps end at frame 90.
int RangeEndFrame(int from, int seconds, float fps) { return from + RangeStartFrame(seconds, fps) - 1; }

// With 300 frames at 30 fps, a start at 7 leaves 3 seconds. A start at the very end still gives 1,
// the smallest value of the duration field.
int RangeDurationLimit(int start, int frameCount, float fps) {
    const float total = static_cast<float>(frameCount) / RangeRate(fps);
    return std::max(1, static_cast<int>(total - static_cast<float>(start)));
}

float GifOutputSeconds(int from, int to, bool pingPong, int gifFps, int step) {
    // Ping pong counts the range twice, both ends included: frames 1 to 10 make 2 x 9 + 2 = 20.
    const int n = pingPong ? 2 * (to - from) + 2 : to - from + 1;
    return static_cast<float>(n) / static_cast<float>(std::max(1, gifFps)) / static_cast<float>(std::max(1, step));
}

wxString GifOutputText(int from, int to, bool pingPong, int gifFps, int step) {
    return wxString::Format("%.1f", GifOutputSeconds(from, to, pingPong, gifFps, step));
}

void ExportRangeFields::Build(wxWindow* panel, wxSizer* column, const wxString& durationLabel, int startFrame,
                              int endFrame, int count, float rate, int gap) {
    frameCount = std::max(1, count);
    fps = RangeRate(rate);
    const int seconds = RangeSeconds(frameCount, fps);
    start = AddNumberRow(panel, column, _("Start (sec)"), ID_EXPORT_START, RangeSeconds(startFrame, fps), 0, seconds);
    // A clip of under half a second rounds to 0 seconds; the inner max keeps the field's upper
    // bound from falling below its lower bound of 1.
    duration = AddNumberRow(panel, column, durationLabel, ID_EXPORT_DURATION,
                            RangeSeconds(endFrame - startFrame + 1, fps), 1, std::max(1, seconds));
    column->AddSpacer(gap);
    from = AddNumberRow(panel, column, _("From frame"), ID_EXPORT_FROM, startFrame, 1, frameCount);
    to = AddNumberRow(panel, column, _("to frame"), ID_EXPORT_TO, endFrame, 1, frameCount);
}

int ExportRangeFields::From() const { return from->GetValue(); }
int ExportRangeFields::To() const { return to->GetValue(); }
bool ExportRangeFields::InOrder() const { return From() <= To(); }

void ExportRangeFields::OnFrameRangeChanged() {
    const int a = From(), b = To();
    const wxColour error = GetThemeColor(ERROR_BACKGROUND_COLOR), normal = GetThemeColor(DARK_BACKGROUND_COLOR);
    // The number field covers the spin control: it shows the mark.
    for (auto [field, bad] : {std::pair{from, a < 1 || a > b}, std::pair{to, a > b || b > frameCount}}) {
        field->SetBackgroundColour(bad ? error : normal);
        field->GetTextCtrl()->SetBackgroundColour(bad ? error : normal);
        field->Refresh();
    }
    duration->SetValue(RangeSeconds(b - a + 1, fps));
    start->SetValue(RangeSeconds(a, fps));
}

// The order matters: "to frame" is computed from the new "From frame" and the shortened duration.
// With 300 frames at 30 fps, start 8 and duration 5 would reach 390, so the duration becomes 2 and
// the range 240 to 299.
void ExportRangeFields::OnStartChanged() {
    const int s = start->GetValue();
    from->SetValue(RangeStartFrame(s, fps));
    if (RangeStartFrame(s + duration->GetValue(), fps) > frameCount)
        duration->SetValue(RangeDurationLimit(s, frameCount, fps));
    to->SetValue(RangeEndFrame(From(), duration->GetValue(), fps));
    OnFrameRangeChanged();
}

void ExportRangeFields::OnDurationChanged() {
    duration->SetValue(duration->GetValue());
    to->SetValue(RangeEndFrame(From(), duration->GetValue(), fps));
    OnFrameRangeChanged();
}

// With a maximum of 1080, 855 becomes 856; with a maximum of 855 it becomes 854. It stays odd if
// neither neighbour fits.
int EvenWithin(int value, int min, int max) {
    if (value % 2 == 0) return value;
    if (value + 1 <= max) return value + 1;
    if (value - 1 >= min) return value - 1;
    return value;
}

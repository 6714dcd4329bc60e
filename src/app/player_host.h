// What the player canvas needs of the main window and its editor panel: the command dispatcher,
// the face masker of the open media, the effect controls, the decoder lock and the playback state.
// The main window implements it; tests use a fake.
#pragma once

#include <opencv2/core.hpp>
#include <wx/string.h>

#include "core/command_ids.h"

class AIFaceMasker;
class VertexList;

// The payload of a command the player gives the dispatcher; it lives on the sender's stack.
struct PlayerCommand {
    int layerId = 0;
    int frameIndex = 0;
    VertexList* list = nullptr;
};

class PlayerHost {
public:
    virtual ~PlayerHost() = default;

    // The main window's command dispatcher, called directly.
    virtual void Dispatch(int commandId, PlayerCommand* data) = 0;

    // The face masker of the open media, or null while none exists.
    virtual AIFaceMasker* GetFaceMasker() = 0;
    // Runs the masker on one frame; false when detection failed. May throw what the detector or
    // OpenCV throws; the player catches it.
    virtual bool ProcessFrame(AIFaceMasker& masker, const cv::Mat& frame);

    // The editor panel's effect controls, read at the moment of use: the effect (0 "Check",
    // 1 "Blur", 2 "Pixelate"), strength 1..10, feather 0..20 and padding 0..20.
    virtual int GetEffectIndex() = 0;
    virtual int GetStrength() = 0;
    virtual int GetFeather() = 0;
    virtual int GetPadding() = 0;

    // The decoder lock (taken after the player lock when both are needed).
    virtual void LockDecoder() = 0;
    virtual void UnlockDecoder() = 0;

    // True while a playback thread runs.
    virtual bool IsPlaying() = 0;

    // The frame the tracking run counts its steps from (the main window keeps it); 0 by default.
    virtual int GetTrackingBaseFrame();

    // Told once per media when face detection fails (the previous mask is kept). Called on the
    // thread that ran the mask update; the default does nothing.
    virtual void ReportDetectionFailure(const wxString& text);

    // After a frame could not be fetched (GUI thread): runs, with its progress window, the pass
    // over the video that the decoder waits for (a damaged file's frame numbers made again, or the
    // long way to a frame near damage). None: no pass waited (the frame cannot be decoded); Done:
    // the pass ran, the frame may be fetched again by its number (the frame count may have
    // changed); Stopped: the user cancelled it or the video became unreadable, the caller stops
    // using the media (it is closed once the caller's export has ended). The default: None.
    enum class DecoderPass { None, Done, Stopped };
    virtual DecoderPass RunWaitingDecoderPass() { return DecoderPass::None; }
};

// The layer manager's timeline and rows as the player reads them. Nothing creates one in this
// release; the player's pointer stays null and every operation that needs it does nothing.
class PlayerLayerPanel {
public:
    virtual ~PlayerLayerPanel() = default;
    virtual int GetSelectedRow() = 0;            // -1 when none
    virtual int GetRowLayerId(int row) = 0;
    virtual int GetSelectionStart() = 0;         // frame indexes from 0, in either order
    virtual int GetSelectionEnd() = 0;
    virtual void SetSelection(int start, int end) = 0;
    virtual int GetTimelineFrameCount() = 0;
    virtual void RefreshManager() = 0;
    virtual void RefreshCurrentRow() = 0;
};

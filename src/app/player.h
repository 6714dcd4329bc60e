// The preview canvas: owns the pixels of the frame being shown, the face masks derived from it,
// the view geometry, the tool state of the mask editor and the export settings. It takes in each
// decoded frame (or a still image), has the face masker find the faces, widens the mask by the
// padding, renders "Check", "Blur" or "Pixelate" through the feathered mask and paints the result
// fitted to the window or at 1:1.
#pragma once

#include <atomic>
#include <memory>  // exports block
#include <functional>
#include <mutex>
#include <string>
#include <vector>

#include <opencv2/core.hpp>
#include <wx/bitmap.h>
#include <wx/brush.h>
#include <wx/cursor.h>
#include <wx/dc.h>
#include <wx/image.h>
#include <wx/panel.h>
#include <wx/pen.h>

#include "core/command_ids.h"
#include "core/export_settings.h"
#include "core/player_geometry.h"
#include "app/player_host.h"
#include "app/tool_cursors.h"

class AIFaceMasker;
class FaceDetector;
class LayerStore;
class VertexList;
struct LayerBuffers;
struct Vertex;

// The player lock: count one, not recursive. It guards the shown frame (source buffer, current
// frame index, masks and face count); rendering holds it. Lock order, for a thread that needs more
// than one: the dispatcher's frame lock, then the player's detection lock, then the player lock,
// then the player's slot lock, then the decoder lock. The swap that brings a prepared frame in
// holds both the player lock and the slot lock; the preparer takes only the slot lock, for a
// moment, so it never waits for a render.
class PlayerLock {
public:
    void lock() { mutex_.lock(); }
    void unlock() { mutex_.unlock(); }
    bool try_lock() { return mutex_.try_lock(); }

private:
    std::mutex mutex_;
};
using PlayerLockGuard = std::lock_guard<PlayerLock>;

// The mask tools, by their toggle buttons' ids.
enum PlayerToolId {
    TOOL_PAINT_BRUSH = ID_TOOL_PAINT_BRUSH,
    TOOL_126 = ID_TOOL_126,
    TOOL_MOVE_VERTEX = ID_TOOL_MOVE_VERTEX,
    TOOL_MAGIC_WAND = ID_TOOL_MAGIC_WAND,
    TOOL_RECTANGLE = ID_TOOL_RECTANGLE,
    TOOL_ELLIPSE = ID_TOOL_ELLIPSE,
    TOOL_DETECT = ID_TOOL_DETECT,
};

// Scales the part `part` of a packed RGB picture `rowWidth` pixels wide to w x h into `bitmap`,
// giving the same pixels as the toolkit image's Scale at normal quality; the bitmap is reused when
// it already has that size.
void ScaleNearestToBitmap(const unsigned char* pixels, int rowWidth, const cv::Rect& part, int w, int h,
                          wxBitmap& bitmap);

class Player : public wxPanel {
public:
    static constexpr int kToolMargin = 128;
    static constexpr int kMaxMasks = 128;
    static constexpr int kMaxPenPoints = 32000;

    Player();
    Player(wxWindow* parent, PlayerHost* host, const wxPoint& position = wxDefaultPosition);
    ~Player() override;

    // Frame buffers and media.
    void AllocateFrameBuffers();  // throws std::runtime_error after showing its message
    bool LoadImage(const wxString& path);
    bool AttachVideoFrame(int width, int height, const unsigned char* picture);  // false: buffers unusable
    void SetFrameCount(int count);
    void SetSourceKind(int kind) { sourceKind = kind; }
    void SetFrameSize(int w, int h) { width = w; height = h; }
    void GetFrameSize(int* w, int* h) const;
    void SetMediaPath(const wxString& path) { mediaPath = path; }
    void SetLastSavePath(const wxString& folder) { exportSettings.defaultSaveFolder = folder; }
    void SetDefaultOpenFolder(const wxString& folder) { exportSettings.defaultOpenFolder = folder; }
    void ReleaseFrameBuffers();
    // The media the main window opened: frame rate, layer buffers (owned by the window), and the
    // export range and size that a new media starts with (the whole media at its own size).
    void SetFps(float rate) { fps = rate; }
    void SetLayerBuffers(LayerBuffers* buffers) {
        layerBuffers = buffers;
        layerBuffersCleared = false;
    }
    void StartExportRange(int count, int frameWidth, int frameHeight);
    // Lets go of the closed media: frame buffers, layer buffers, frame index and count, export range
    // and the export environment's audio track and media name; repaints.
    void DetachMedia();
    // The picture the decoder fills for the frame being fetched (the decoder lock is held).
    void SetDecodedPicture(const unsigned char* picture) { decodedPicture = picture; }
    // A new media starts with the face detection tool.
    void ResetTools() { currentTool = previousTool = TOOL_DETECT; }
    // The drop hint is hidden while a file is being chosen.
    void SetHintHidden(bool hidden) { hintHidden = hidden; }
    void ResetDrawingHint() { drawingHintShown = false; }

    // Taking in a frame. SetCurrentFrame takes the player lock around the copy and then updates
    // the masks. A dispatcher that holds the player lock around its decode calls CopyFrameLocked
    // with its guard (the frame cannot change under the copy), releases the lock and then calls
    // FinishFrameChange when CopyFrameLocked returned true.
    void SetCurrentFrame(int frameIndex);
    bool CopyFrameLocked(int frameIndex, const PlayerLockGuard& heldLock);
    void FinishFrameChange();
    PlayerLock& GetLock() { return lock; }

    // Mask update and rendering.
    void UpdateMasks();
    bool Render();
    void ResetMasks();
    bool RunDetection();
    void GoToFrameWithAiUpdate(int frameIndex);

    // Painting, sizing and zoom.
    void OnPaint(wxPaintEvent& event);
    void OnSize(wxSizeEvent& event);
    // What a paint draws, into any device context of the client's size (the paint handler passes
    // its paint context; tests pass a memory context).
    void PaintView(wxDC& dc, const wxSize& client);
    void SetZoomMode(int mode);
    void Relayout();
    void ResetViewAndRelayout();
    void CentreAnchor();
    void PanTo(const wxPoint& mouse);
    void SetZoomStep(int step);
    void ToggleZoomStep();
    void RefreshIfPaused();
    const ViewGeometry& GetGeometry() const { return geometry; }

    // Commands and tools.
    void OnCommand(wxCommandEvent& event);
    void HandleCommand(int id);
    void UpdateToolCursor();
    void SetBrushSize(int size, bool stale);
    void SetPenRange(int range) { penRange = range; }
    void SetGridSpacing(int spacing);
    void SetWandSensitivity(int sensitivity) { wandSensitivity = sensitivity; }
    void SetDilationIntensity(int intensity) { dilationIntensity = intensity; }
    void SetErosionIntensity(int intensity) { erosionIntensity = intensity; }
    void SetAiRefinement(bool on) { aiRefinement = on; }
    // The grid spacing without a repaint (restoring a saved view).
    void RestoreGridSpacing(int spacing) { gridSpacing = spacing; }
    void SetTrackingMode(int mode) { trackingMode = mode; }
    // The next paint reuses the picture of the last one.
    void UseCachedPaint() { useCachedPaint = true; }
    void SetSimplifyLevel(int level);
    void SetMinClientSize(int size) { minClientSize = size; }
    void ClearCurrentList() { currentList = nullptr; }
    void ResetFrameIndices() { currentFrame = renderedFrame = 0; }
    void ShowAllMasks(bool flag);
    VertexList* FindMaskAtPoint(cv::Point2f point);
    bool AnyVertexSelected();
    Vertex* PickVertex(cv::Point2f point);
    Vertex* PickVertexOf(VertexList* mask, cv::Point2f point);
    void FlagNearestVertex(cv::Point2f point);
    VertexList* FindMaskWithNearestVertex(cv::Point2f point);
    static cv::Point ConstrainToDiagonal(cv::Point start, cv::Point point);
    static void RandomColour(unsigned char* rgb);
    void PressToolButton(int toolId);
    void ToggleMaskVisible(VertexList* mask);
    void ToggleMaskEditable(VertexList* mask);
    void CopyMask(VertexList* list);
    VertexList* PasteMask(VertexList* list);
    void CopyToFrameOffset(int offset);
    void NewMaskFromPoints();
    void StoreCurrentList();
    void SmoothMasksInRange(int radius);
    void GrowMasksInRange();
    void ShrinkMasksInRange();
    bool SimplifyCurrent(VertexList* list, float tolerance);
    bool SelectionHasShape();
    bool SelectionIsSingleFrame();
    bool IsBetweenShapes();
    bool IsSegmentStartAtCurrent();
    bool CanMoveKey(int frame, int direction);
    bool IsMouseInClient();
    void SendShapeAtFrame(int layerId, int frame, VertexList* list);
    void SendMaskListCommand();
    void SendShapeUpdate(int layerId, int frame);
    void SendLayerCommand(VertexList* list);
    // One step of a tracking run: carries the shape being edited (currentList) to the frame the
    // tracking base frame + frameOffset, when the masker finds a face inside its bounding box in
    // `frame` (a frame buffer) and the two grey buffers (pointers to the frame-size buffers) show
    // no scene cut, and only in tracking mode 2. The new shape goes to the selected layer with
    // SendShapeAtFrame and SendShapeUpdate; every failed stage sends nothing. Holds the detection
    // lock, and the player lock around the face search and the simplification (called with
    // neither held). Nothing in the program calls it.
    void TrackStep(const unsigned char* frame, unsigned char** previousGrey, unsigned char** newGrey,
                   int frameOffset);
    const wxCursor& GetToolCursor(int id) const { return toolCursors[id]; }

    // Empty handlers that stop their events at the player.
    void OnEraseBackground(wxEraseEvent&) {}
    void OnKeyDown(wxKeyEvent&) {}
    void OnKeyUp(wxKeyEvent&) {}
    void OnChar(wxKeyEvent&) {}
    void OnMouseCaptureLost(wxMouseCaptureLostEvent&) {}

    // Lock.
    PlayerLock lock;

    // Links.
    PlayerHost* host = nullptr;
    LayerStore* layerStore = nullptr;        // null for the whole run in this release
    PlayerLayerPanel* layerManager = nullptr;  // likewise
    LayerBuffers* layerBuffers = nullptr;

    // Frame size and timing.
    int width = 0;
    int height = 0;
    float fps = 0.0f;
    int frameCount = 0;

    // Frame buffers and images over them.
    unsigned char* sourceBuffer = nullptr;
    unsigned char* displayBuffer = nullptr;  // the shown frame rendered (the paint scales it)
    wxImage* displayImage = nullptr;
    wxImage* stillImage = nullptr;
    bool stillImageWrapsSource = false;

    // Matrices.
    cv::Mat frameMat;
    cv::Mat toolFrame, toolMask;
    cv::Mat toolPadded1, toolPadded2, toolPadded3, toolPaddedMask;
    cv::Mat toolMat;

    // Masks (the face masker's own matrices; never owned).
    cv::Mat* effectMask = nullptr;

    const unsigned char* decodedPicture = nullptr;
    int currentFrame = 0;
    int renderedFrame = 0;

    int sourceKind = 0;  // 3 video; 1, 2 and 4 still image
    wxString mediaPath;
    bool videoLoaded = false;
    bool imageLoaded = false;
    bool buffersUnusable = false;

    int trackingMode = 0;
    bool newContent = false;
    bool useCachedPaint = false;
    bool exporting = false;
    int exportFaceCount = 0;
    std::atomic<int> exportDetectionFailures{0};  // frames of an export whose detection failed
    bool toolBusy = false;
    bool hintHidden = false;
    int paintCount = 0;  // paint events handled

    // Detection failures: counted, and reported once per media.
    std::atomic<int> detectionFailures{0};
    std::atomic<bool> detectionFailureReported{false};

    // Detections beside the shown frame's (the export's, the playback's frames detected ahead):
    // how many run at once, and one masker of the frame's size for each lane (the open media's
    // masker is the shown frame's alone; a lane's masker keeps no three-channel matrices). The
    // count follows the machine (detection_lanes.h): playback's from the clip's rate and the
    // detector's measured detection time, the export's from the usable cores; the detector makes
    // the sessions for them. SetDetectionLanes fixes the count instead (0 follows the machine
    // again). MakeLaneMaskers makes the lanes before any lane runs, and returns how many it made
    // (0 when it cannot; for playback fewer than asked when the detector has fewer sessions; the
    // export's lanes detect on the sessions there are while the detector makes the others on its
    // own thread). The lanes' maskers and sessions stay after a playing worker ends, for the
    // next play; the frame buffers' release (the media's close) and the end of an export free
    // them (ReleaseDetectionLanes).
    enum class LaneUse { Playback, Export };
    int DetectionLanes(LaneUse use);
    void SetDetectionLanes(int lanes) { fixedLanes = lanes; }
    int MakeLaneMaskers(int lanes, LaneUse use);
    AIFaceMasker* LaneMasker(int lane);
    // Frees the lanes' maskers and lets the detector's sessions beyond `sessionsKept` (at least
    // the ones it loads with) go, on the thread whose lanes ended, every lane's detection ended.
    void ReleaseDetectionLanes(int sessionsKept);
    FaceDetector* LoadedLaneDetector() const;  // the host's masker's, when loaded
    std::atomic<int> fixedLanes{0};  // set on the GUI thread, read by a playing worker
    std::vector<std::unique_ptr<AIFaceMasker>> laneMaskers;

    // View geometry.
    ViewGeometry geometry;
    int zoomMode = 0;
    int minClientSize = 100;
    cv::Point anchorWindow{0, 0};
    cv::Point anchorFrame{0, 0};
    int zoomStep = 14;
    int previousZoomStep = 14;
    bool viewFlag = false;
    wxBitmap* backBuffer = nullptr;
    wxBitmap viewBitmap;
    wxBitmap dropHint;

    // Tools.
    int shownCursor = -1;  // the tool cursor last set, -1 for the standard arrow
    int currentTool = TOOL_DETECT;
    int previousTool = TOOL_DETECT;
    wxCursor toolCursors[TOOL_CURSOR_COUNT];
    int brushSize = 10;
    bool brushCursorStale = false;
    int penRange = 20;
    int wandSensitivity = 30;
    int dilationIntensity = 5;
    int erosionIntensity = 5;
    int gridSpacing = 0;
    bool aiRefinement = false;
    float simplifyTolerance = 1.2878780364990234f;
    VertexList* masks[kMaxMasks] = {};
    int maskCount = 0;
    cv::Point* penPoints = nullptr;  // kMaxPenPoints points
    int penPointCount = 0;
    VertexList* currentList = nullptr;    // owned by the layer model
    VertexList* clipboardList = nullptr;  // owned by the player
    bool drawingHintShown = false;
    wxPen redPen, blackPen1, blackPen2, blackPen3, whitePen;
    wxBrush blueBrush, redBrush, blueBrush2, greenBrush;
    wxColour gridColour;

    // Export settings.
    ExportSettings exportSettings;

    // ---- Overlapped playback and the paint cache ----
    // Two frame slots: the shown one (sourceBuffer, effectMask, currentFrame) and
    // a prepared one. PrepareFrame copies the decoded picture into the prepared slot and runs the
    // face detection into its own masks, holding the detection lock but not the player lock, so the
    // GUI thread can render the shown frame meanwhile; a failed detection gives the prepared frame
    // the shown frame's masks (the last good ones). PresentPreparedFrame swaps the two slots under
    // the player lock: a picture and its masks always move together. Only the holder of the
    // dispatcher's frame lock prepares; the prepared slot is not touched again until presented.
    // PrepareFrame is false when the frame is the one shown (nothing to present).
    bool PrepareFrame(int frameIndex);
    // Playback's frames detected ahead (the dispatcher's DispatchPlayer describes the calls): one
    // lane per detection at once, each with a masker of its own, and one slot fewer, each with a
    // picture of its own. A lane's face mask stays in its masker until PrepareAhead builds the
    // prepared frame's masks from it (with the padding of that moment); TakeAhead hands a slot's
    // picture over to the prepared slot without a copy, the prepared slot's memory going to the
    // slot. AheadLanes makes the lanes and slots ready on the GUI thread, as many lanes as the
    // clip's rate needs on this machine (DetectionLanes; 0 when it cannot make two) and the
    // detector has sessions for; ReleaseAheadSlots frees the slots' pictures and the lanes' state
    // (not their maskers) when the worker ends, and when the media closes.
    // WantedAheadLanes asks the detector for the sessions the clip's rate needs, without waiting,
    // and tells how many lanes can run now.
    int AheadLanes();
    int WantedAheadLanes();
    void CopyAhead(int slot, int lane, int frameIndex);  // the decoder lock held
    void DetectAhead(int lane);
    bool TakeAhead(int slot, int frameIndex);
    void PrepareAhead(int lane, int frameIndex);
    void ReleaseAheadSlots();
    struct AheadLane {
        // The picture the lane detects on: its slot's memory when it was copied, wherever
        // TakeAhead moves that memory meanwhile (nobody writes it before the frame was shown).
        const unsigned char* picture = nullptr;
        bool detected = false;  // the lane's masker holds the faces of `picture`
        wxString failure;       // why the detection failed, when it gave a reason
    };
    std::vector<AheadLane> aheadLanes;          // index-aligned with laneMaskers
    std::vector<unsigned char*> aheadPictures;  // malloc'ed, width x height x 3; ReleaseAheadSlots frees them
    // The index of the frame brought in, or -1 when none was waiting. With its picture and masks
    // comes the picture the playing worker rendered of it, when it did.
    int PresentPreparedFrame();
    // The face count of the frame shown (read under the player lock).
    int ShownFaceCount() const { return shownFaceCount; }
    // The next paint renders and scales again (also after anything changed the shown pixels).
    void InvalidatePaintCache() { ++shownSerial; }
    // The detection lock: held by whoever runs the face masker. The slot lock: held around the
    // bookkeeping of the two slots (which buffer is shown, whether a frame waits, the indices).
    std::mutex detectLock;
    std::mutex slotLock;
    // The frame slot that is not shown: picture, masks, index, face count, whether it has a mask
    // and whether it waits to be presented.
    // Rendered ahead: a playing worker (never the GUI thread) renders the prepared frame itself
    // once its masks are made, with the effect settings of that moment, into preparedRender, the
    // slot's own rendered picture; the swap that brings the frame in exchanges it with
    // displayBuffer and keeps its key (the new shown serial and the settings it was rendered
    // with) as shownRenderKey. A paint whose key equals it shows that picture as it is; any other
    // paint renders on the GUI thread as before (a setting changed since, the shown masks
    // changed, a still image, a frame the worker could not render). Render clears the key, as it
    // writes displayBuffer itself. preparedRender is written only by the holder of the prepared
    // slot (the worker, until the frame waits), displayBuffer only under the player lock.
    unsigned char* preparedRender = nullptr;
    unsigned char* preparedBuffer = nullptr;
    cv::Mat maskSlots[2];
    int shownMaskSlot = 0;
    int preparedFrame = -1;
    int preparedFaceCount = 0;
    bool preparedHasMask = false;
    bool preparedWaiting = false;
    int shownFaceCount = 0;
    // Changes whenever the shown frame or its masks change; the paint cache compares it.
    std::atomic<unsigned> shownSerial{1};
    // What the last full paint produced from: frame serial, effect and its settings, view and
    // client size; the scaled picture is kept in viewBitmap, the composed window in backBuffer.
    struct PaintKey {
        unsigned serial = 0;
        int effect = -1, strength = -1, feather = -1;
        bool rendered = false;  // whether the render succeeded (not compared)
        bool operator==(const PaintKey& o) const {
            return serial == o.serial && effect == o.effect && strength == o.strength && feather == o.feather;
        }
    };
    PaintKey paintedKey;
    PaintKey preparedRenderKey;  // its serial is given at the swap
    PaintKey shownRenderKey;     // `rendered` false: displayBuffer holds no picture rendered ahead
    bool paintCacheValid = false;
    ViewGeometry paintedGeometry;
    wxSize paintedClient{0, 0};
    wxColour paintedMargins;
    bool layerBuffersCleared = false;
    int paintRenders = 0;  // paints that rendered the frame
    int paintsRenderedAhead = 0;  // paints that showed the picture the playing worker rendered
    // The playing worker's renders ahead: how many, and their time in all (microseconds).
    std::atomic<int> aheadRenders{0};
    std::atomic<long long> aheadRenderMicros{0};
    int paintScales = 0;   // paints that scaled the picture
    // ---- end of the overlapped playback block ----

    // ---- Exports: video, still image, clipboard (player_export_video.cpp, player_export_image.cpp) ----
    // The "Export video" flow: dialog, file choice, export, and opening the result.
    void ExportVideoDialog();
    // Exports the range of exportSettings to the path. 0 written (frames that cannot be decoded
    // left out and reported); 1 cancelled or the output cannot be written; -1 a failure (too short
    // a range, missing tool or folder, no frame decoded, failed mux, a tool that did not end within
    // its time limit); another positive value the encoder's exit code. Every failure has been
    // reported.
    int ExportFrames(wxString path);
    // The "Export image" flow: dialog, file choice, export.
    void ExportImageDialog();
    // Writes the current frame with its effect, sized and cropped by exportSettings; false (and
    // reported) on failure, false without a message when the user cancelled the GIF conversion.
    bool ExportImage(wxString path);
    void CopyToClipboard();
    bool SaveDisplayedFrame(const wxString& path);
    // The main window's part of an export (audio track, media name) and the user-interface hooks.
    struct ExportEnvironment& GetExportEnvironment();
    std::shared_ptr<struct ExportEnvironment> exportEnvironment;
    // The export's face detection of a frame beside the shown one, on lane `lane` (0 to
    // the lanes made - 1; one thread per lane at a time, the lanes at once; MakeLaneMaskers
    // first): touches neither the shown frame nor its masks, counts nothing. The masker's face mask
    // of `picture` (255 outside the faces; BuildEffectMask makes the effect mask from it) and its
    // face count. False when the detection failed (noted and reported as the player's detection
    // failures are).
    bool DetectFacesForExport(const cv::Mat& picture, cv::Mat& faceMask, int* faces, int lane);
    // ---- end of the exports block ----

    // ---- Animated GIF export (player_export_gif.cpp) ----
    // The "Export animated GIF" flow: dialog, file choice (".gif" forced), export of the range,
    // and opening the result.
    void ExportGifDialog();
    // The heading of the messages with which ExportFrames reports a failure; empty for the video's.
    wxString exportFailureHeading;
    // ---- end of the animated GIF block ----

private:
    void InitMembers();
    void FreeBuffers();
    // Runs the masker on `picture` (the detection lock held) and builds its masks into the given
    // matrices; false (matrices untouched) when detection failed; failure text in `failure`.
    // inPlace builds into the given matrices directly (they may be left half written on failure).
    bool DetectInto(const cv::Mat& picture, cv::Mat& effect, int* faces, wxString* failure, bool inPlace);
    // Runs the masker on `picture` (the detection lock held): the masker with the faces of the
    // picture, or null when detection failed (failure text in `failure`).
    AIFaceMasker* RunMasker(const cv::Mat& picture, wxString* failure);
    // Runs `masker` on `picture`: false when detection failed (failure text in `failure`).
    bool RunMaskerOn(AIFaceMasker& masker, const cv::Mat& picture, wxString* failure);
    // The end of a frame's preparation (the picture in the prepared slot): its masks made (`ok`)
    // or, when that failed, the shown frame's; marks it waiting to be presented.
    // On a playing worker, renders it ahead meanwhile (RenderPrepared).
    void FinishPrepared(int frameIndex, int maskSlot, bool ok, int faces, const wxString& failure);
    // The prepared frame (the caller holds the prepared slot) rendered with its masks into
    // preparedRender, with the effect settings of now; the key it was rendered with, `rendered`
    // false when it was not (on the GUI thread, which renders in its paint; no mask; a failed
    // render).
    PaintKey RenderPrepared(int maskSlot, bool hasMask);
    void NoteDetectionFailure(const wxString& failure);
    // Scales the shown part of the display buffer into viewBitmap.
    void ScaleView();
    int SwapInPreparedFrame();
    // Copies the decoded picture (bytes long) holding the decoder lock.
    void CopyDecodedPicture(unsigned char* to, size_t bytes);
    // The picture the current source delivers (the decoded frame, a still image kept apart), or
    // null when the shown buffer is the only copy.
    const unsigned char* PictureOfSource() const;
    void RequestRepaint();
    void StoreMouseAnchor();
    void ForEachShapeFrameInSelection(bool (VertexList::*op)(int, float), int radius, float tolerance);
    int SelectedLayerId();
    void OrderedSelection(int* start, int* end);

    wxDECLARE_DYNAMIC_CLASS(Player);
    wxDECLARE_EVENT_TABLE();
};

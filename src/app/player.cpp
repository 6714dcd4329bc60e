/*
 * Shows a video or an image in a panel with an effect laid over its detected faces, and edits the
 * vertex masks drawn on it. A new frame is copied beside the shown one, its faces are detected, an
 * effect mask is built in the unshown mask slot, and SwapInPreparedFrame exchanges the buffers, so
 * a paint finds a picture together with its own masks. PaintView then renders into displayBuffer,
 * scales the visible part and composes the back buffer, skipping the steps whose inputs did not
 * change. A playing worker can detect several frames at once through the lanes: AheadLanes, then
 * CopyAhead, DetectAhead, TakeAhead, PrepareAhead and PresentPreparedFrame. Where locks nest,
 * detectLock comes first, then the player lock, then slotLock or the decoder lock. Mask edits work
 * on currentList and reach the rest of the program through layerStore and the host's Dispatch.
 */
#include "app/player.h"

#include <algorithm>
#include <chrono>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>
#include <vector>

#include <opencv2/imgproc.hpp>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
#include <wx/rawbmp.h>
#include <wx/thread.h>
#include <wx/tglbtn.h>
#include <wx/utils.h>
#include <wx/xrc/xmlres.h>

#include "app/export_tools.h"
#include "app/image_files.h"
#include "core/image_processing.h"
#include "core/layer_buffers.h"
#include "core/player_effects.h"
#include "core/vertex_list.h"
#include "controls/message_box.h"
#include "controls/theme.h"
#include "detector/detection_lanes.h"
#include "detector/face_masker.h"
#include "layers/layer.h"
#include "layers/layer_store.h"
#include "layers/tracking_step.h"

// Lets wxWidgets create the panel through its run-time class information, which needs the default
// constructor kept beside the one that takes a parent.
wxIMPLEMENT_DYNAMIC_CLASS(Player, wxPanel);

// clang-format off
wxBEGIN_EVENT_TABLE(Player, wxPanel)
    EVT_PAINT(Player::OnPaint)
    EVT_SIZE(Player::OnSize)
    EVT_MENU(ID_PLAYER_RESERVED, Player::OnCommand)
    EVT_MENU(ID_PLAYER_GO_TO_FRAME_WITH_UPDATE, Player::OnCommand)
    EVT_MENU(ID_PLAYER_NEXT_FRAME, Player::OnCommand)
    EVT_MENU(ID_PLAYER_GO_TO_FRAME, Player::OnCommand)
    EVT_MENU(ID_PLAYER_DUPLICATE_LAYER, Player::OnCommand)
    EVT_MENU(ID_PLAYER_REPAINT, Player::OnCommand)
    EVT_MENU(ID_COPY_MASK, Player::OnCommand)
    EVT_MENU(ID_PASTE_MASK, Player::OnCommand)
    EVT_BUTTON(ID_TOGGLE_INTERPOLATION, Player::OnCommand)
    EVT_MENU(ID_SELECT_ALL, Player::OnCommand)
    EVT_MENU(ID_SEND_MASK_LIST, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_126, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_PAINT_BRUSH, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_MOVE_VERTEX, Player::OnCommand)
    EVT_BUTTON(ID_DILATE_MASK, Player::OnCommand)
    EVT_BUTTON(ID_ERODE_MASK, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_RECTANGLE, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_ELLIPSE, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_DETECT, Player::OnCommand)
    EVT_TOGGLEBUTTON(ID_TOOL_MAGIC_WAND, Player::OnCommand)
    EVT_MOUSE_CAPTURE_LOST(Player::OnMouseCaptureLost)
    EVT_KEY_DOWN(Player::OnKeyDown)
    EVT_KEY_UP(Player::OnKeyUp)
    EVT_CHAR(Player::OnChar)
    EVT_ERASE_BACKGROUND(Player::OnEraseBackground)
wxEND_EVENT_TABLE()
// clang-format on

namespace {

// The frame `source` (width x height RGB) with the effect of `settings` laid through `mask`, into
// `out`: the source copied in once and the effect rendered over it there. False (out untouched)
// when the mask does not fit the frame; throws what the effect throws (out then half written).
// The GUI thread's render of the shown frame and the playing worker's render ahead both come
// here, so the two give the same bytes.
bool RenderFrame(const unsigned char* source, const cv::Mat& mask, int width, int height,
                 const Player::PaintKey& settings, unsigned char* out) {
    // Checked before anything is written, so a mask left from another frame size cannot leave a
    // half changed picture behind.
    if (mask.rows != height || mask.cols != width) return false;
    std::memcpy(out, source, static_cast<size_t>(width) * static_cast<size_t>(height) * 3);
    // The matrix wraps `out` without copying, so the effect normally works directly in the
    // caller's buffer.
    cv::Mat frame(height, width, CV_8UC3, out);
    RenderEffect(frame, mask, settings.effect, settings.strength, settings.feather);
    // An effect that gave the matrix new memory would leave `out` with the bare source; its result
    // is copied back in that case.
    if (frame.data != out) MatToBuffer(frame, out);
    return true;
}

// A plain drop hint (a tray with an arrow into it) for when the embedded picture is missing; only
// its alpha matters, the colour is replaced.
wxBitmap FallbackDropHint() {
    // A 64 x 64 picture: the tray is a bottom bar with two side walls, the shaft a column 8 pixels
    // wide. The arrow head narrows by one pixel per side and row: at y = 24 it spans x = 17 to 47,
    // at y = 39 just x = 32.
    const int size = 64;
    wxImage image(size, size);
    image.InitAlpha();
    for (int y = 0; y < size; ++y)
        for (int x = 0; x < size; ++x) {
            const bool tray = (y >= 44 && y < 50 && x >= 8 && x < 56) || (y >= 30 && y < 50 && (x < 14 && x >= 8)) ||
                              (y >= 30 && y < 50 && x >= 50 && x < 56);
            const bool shaft = x >= 28 && x < 36 && y >= 4 && y < 28;
            const bool head = y >= 24 && y < 40 && std::abs(x - 32) <= 39 - y;
            image.SetAlpha(x, y, (tray || shaft || head) ? 255 : 0);
        }
    return wxBitmap(image);
}

// Takes the embedded picture or, failing that, the drawn one, and paints its whole area in the
// theme's special colour. SetRGB leaves the alpha channel alone, so the shape survives the
// recolouring.
wxBitmap LoadDropHint() {
    wxBitmap bitmap;
    {
        // Silences wxWidgets' error message for a missing resource during this block; the fallback
        // below handles that case.
        wxLogNull quiet;
        if (wxXmlResource::Get()) bitmap = wxXmlResource::Get()->LoadBitmap("bitmapDragAFileHere");
    }
    if (!bitmap.IsOk()) bitmap = FallbackDropHint();
    wxImage image = bitmap.ConvertToImage();
    const wxColour c = GetThemeColor(SPECIAL_COLOR);
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), c.Red(), c.Green(), c.Blue());
    return wxBitmap(image);
}

// Maps a tool id to an index into toolCursors. The negative default tells UpdateToolCursor to
// return before it indexes the array.
int CursorForTool(int tool) {
    switch (tool) {
    case TOOL_PAINT_BRUSH: return CURSOR_PAINT_BRUSH;
    case TOOL_MOVE_VERTEX: return CURSOR_MOVE_VERTEX;
    case TOOL_MAGIC_WAND: return CURSOR_MAGIC_WAND;
    case TOOL_RECTANGLE: return CURSOR_RECTANGLE;
    case TOOL_ELLIPSE: return CURSOR_ELLIPSE;
    case TOOL_DETECT: return CURSOR_DETECT;
    default: return -2;  // leaves the cursor as it is
    }
}

// Exact comparison of the zoom is enough, since paintedGeometry is a plain copy of an earlier
// geometry: unchanged values compare equal. visibleStart and visibleEnd take no part, so a change
// in them alone does not make the view compose again.
bool SameGeometry(const ViewGeometry& a, const ViewGeometry& b) {
    return a.zoom == b.zoom && a.clientWidth == b.clientWidth && a.clientHeight == b.clientHeight &&
           a.scaledWidth == b.scaledWidth && a.scaledHeight == b.scaledHeight && a.viewWidth == b.viewWidth &&
           a.viewHeight == b.viewHeight && a.marginLeft == b.marginLeft && a.marginTop == b.marginTop &&
           a.marginRight == b.marginRight && a.marginBottom == b.marginBottom && a.scrollX == b.scrollX &&
           a.scrollY == b.scrollY;
}

}  // namespace

// The toolkit's normal-quality scaling of the part `part` of a packed RGB picture `rowWidth` pixels
// wide, to w x h, written into `bitmap` (kept when it already has that size): the nearest source
// pixel in 16.16 fixed point, as the toolkit's image scaling samples; a part that divides evenly
// into the size is shrunk by the toolkit itself (it averages then).
void ScaleNearestToBitmap(const unsigned char* pixels, int rowWidth, const cv::Rect& part, int w, int h,
                          wxBitmap& bitmap) {
    if (w <= 0 || h <= 0 || part.width <= 0 || part.height <= 0) return;
    // True for a whole-number reduction in both directions: 1920 x 1080 to 640 x 360 divides by 3
    // and is averaged, while 1920 x 1080 to 1000 x 562 is sampled below. An unchanged size is
    // excluded and takes the sampling path with a step of exactly one pixel.
    const bool evenShrink = part.width % w == 0 && part.width >= w && part.height % h == 0 && part.height >= h &&
                            !(part.width == w && part.height == h);
    if (evenShrink) {
        // Wraps the caller's pixels without taking ownership (the last argument), and reaches just
        // down to the bottom of the part. GetSubImage copies out of it, so the cast-away const is
        // not used for writing.
        wxImage whole(rowWidth, part.y + part.height, const_cast<unsigned char*>(pixels), true);
        bitmap = wxBitmap(whole.GetSubImage(wxRect(part.x, part.y, part.width, part.height))
                              .Scale(w, h, wxIMAGE_QUALITY_NORMAL));
        return;
    }
    // Reusing a bitmap of the same size and depth saves an allocation per painted frame while the
    // view keeps its size.
    if (!bitmap.IsOk() || bitmap.GetWidth() != w || bitmap.GetHeight() != h || bitmap.GetDepth() != 24)
        bitmap = wxBitmap(w, h, 24);
    // Byte offset of the source pixel for each output column, worked out once and reused for all
    // rows.
    std::vector<int> columns(static_cast<size_t>(w));
    // The step is rounded down, which keeps the last sample inside the part. For 100 pixels
    // stretched to 150 it is 6553600 / 150 = 43690; column 149 then reads 6509810 >> 16 = 99, the
    // last source pixel. Where unsigned long has 32 bits, the shift holds sides up to 65535.
    const unsigned long xDelta = (static_cast<unsigned long>(part.width) << 16) / static_cast<unsigned long>(w);
    const unsigned long yDelta = (static_cast<unsigned long>(part.height) << 16) / static_cast<unsigned long>(h);
    unsigned long x = 0;
    for (int i = 0; i < w; ++i, x += xDelta) columns[i] = (part.x + static_cast<int>(x >> 16)) * 3;
    wxNativePixelData data(bitmap);
    if (!data) {
        // No direct access to the bitmap's pixels: through an image.
        wxImage image(w, h, false);
        unsigned char* out = image.GetData();
        unsigned long y = 0;
        for (int j = 0; j < h; ++j, y += yDelta) {
            const unsigned char* row = pixels + static_cast<size_t>(part.y + (y >> 16)) * rowWidth * 3;
            for (int i = 0; i < w; ++i, out += 3) std::memcpy(out, row + columns[i], 3);
        }
        bitmap = wxBitmap(image);
        return;
    }
    wxNativePixelData::Iterator lineStart(data);
    unsigned long y = 0;
    for (int j = 0; j < h; ++j, y += yDelta) {
        const unsigned char* row = pixels + static_cast<size_t>(part.y + (y >> 16)) * rowWidth * 3;
        // The row is walked with a copy, so lineStart stays at column 0 and OffsetY can step to
        // the next row whatever padding or row order the native bitmap uses.
        wxNativePixelData::Iterator p = lineStart;
        for (int i = 0; i < w; ++i, ++p) {
            const unsigned char* q = row + columns[i];
            p.Red() = q[0];
            p.Green() = q[1];
            p.Blue() = q[2];
        }
        lineStart.OffsetY(data, 1);
    }
}

// ----------------------------------------------------------------------------------------------
// Construction, buffers and frames

Player::Player() { InitMembers(); }

// The members are set up before the window is created, because events may arrive as soon as it
// exists. wxBG_STYLE_PAINT stops the toolkit from erasing the background first, which avoids
// flicker and leaves the drawing to the paint handler.
Player::Player(wxWindow* parent, PlayerHost* playerHost, const wxPoint& position) {
    InitMembers();
    host = playerHost;
    SetBackgroundStyle(wxBG_STYLE_PAINT);
    Create(parent, wxID_ANY, position, wxDefaultSize, wxBORDER_NONE, "panel");
    SetBackgroundColour(GetThemeColor(WINDOW_BACKGROUND_COLOR));

    redPen = wxPen(*wxRED, 2);
    blackPen1 = wxPen(*wxBLACK, 1);
    blackPen2 = wxPen(*wxBLACK, 1);
    blackPen3 = wxPen(*wxBLACK, 1);
    whitePen = wxPen(*wxWHITE, 1);
    blueBrush = wxBrush(*wxBLUE);
    redBrush = wxBrush(*wxRED);
    blueBrush2 = wxBrush(*wxBLUE);
    greenBrush = wxBrush(*wxGREEN);
    gridColour = GetThemeColor(INIT_GRID_COLOR);

    dropHint = LoadDropHint();
    for (int i = 0; i < TOOL_CURSOR_COUNT; ++i) toolCursors[i] = MakeToolCursor(i);
    // Seeds std::rand for RandomColour; without it the colours would repeat in the same order on
    // each start.
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    Relayout();
    Refresh(false);
}

// Shared by both constructors, so the destructor can release penPoints whichever of them ran.
void Player::InitMembers() {
    penPoints = new cv::Point[kMaxPenPoints];
    exportSettings = ExportSettings();
}

// clipboardList is the player's own copy (see CopyMask) and is deleted here; currentList is merely
// pointed to and is left alone.
Player::~Player() {
    FreeBuffers();
    delete backBuffer;
    backBuffer = nullptr;
    DeleteVertexList(clipboardList);
    clipboardList = nullptr;
    delete[] penPoints;
}

// Releases what depends on the frame size and returns the bookkeeping to "nothing shown". It can
// run repeatedly: freed pointers are set to null, and both delete and free accept null. Callers
// whose paints or workers may still be running hold the player lock, as ReleaseFrameBuffers does.
void Player::FreeBuffers() {
    // The image wrappers go before the buffers they point into; they were created with static data
    // and do not free those buffers themselves.
    delete displayImage;
    displayImage = nullptr;
    delete stillImage;
    stillImage = nullptr;
    std::free(sourceBuffer);
    std::free(displayBuffer);
    std::free(preparedRender);
    std::free(preparedBuffer);
    sourceBuffer = displayBuffer = preparedRender = preparedBuffer = nullptr;
    preparedRenderKey = shownRenderKey = PaintKey();
    ReleaseAheadSlots();
    ReleaseDetectionLanes(FaceDetector::kSessionsAtLoad);
    effectMask = nullptr;
    for (int i = 0; i < 2; ++i) maskSlots[i].release();
    shownMaskSlot = 0;
    preparedFrame = -1;
    preparedHasMask = preparedWaiting = false;
    shownFaceCount = preparedFaceCount = 0;
    // A detection still under way in UpdateMasks compares this number before publishing, so its
    // result for the old media is dropped.
    ++shownSerial;
    frameMat.release();
    toolFrame.release();
    toolMask.release();
    toolPadded1.release();
    toolPadded2.release();
    toolPadded3.release();
    toolPaddedMask.release();
    toolMat.release();
}

// Allocates the buffers for the current width and height. Callers run FreeBuffers first, since the
// old pointers are overwritten. On failure everything already taken is released, the user is told,
// buffersUnusable makes the paint show a plain background, and an exception leaves for the caller
// to turn into a false return.
void Player::AllocateFrameBuffers() {
    buffersUnusable = false;
    try {
        if (width <= 0 || height <= 0) throw std::runtime_error("empty frame size");
        // Three bytes per pixel without row padding: 1920 x 1080 gives 6,220,800 bytes, taken four
        // times here for the shown and prepared pairs.
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        sourceBuffer = static_cast<unsigned char*>(std::malloc(bytes));
        displayBuffer = static_cast<unsigned char*>(std::malloc(bytes));
        preparedRender = static_cast<unsigned char*>(std::malloc(bytes));
        preparedBuffer = static_cast<unsigned char*>(std::malloc(bytes));
        if (!sourceBuffer || !displayBuffer || !preparedRender || !preparedBuffer) throw std::bad_alloc();
        // The display picture starts black, so nothing undefined can appear before the first
        // render.
        std::memset(displayBuffer, 0, bytes);
        displayImage = new wxImage(width, height, displayBuffer, true);
        frameMat.create(height, width, CV_8UC3);
        toolFrame.create(height, width, CV_8UC3);
        toolMask.create(height, width, CV_8UC1);
        // The padded matrices have kToolMargin extra pixels on each side, hence twice the margin
        // in both dimensions.
        const int pw = width + 2 * kToolMargin, ph = height + 2 * kToolMargin;
        toolPadded1.create(ph, pw, CV_8UC3);
        toolPadded2.create(ph, pw, CV_8UC3);
        toolPadded3.create(ph, pw, CV_8UC3);
        toolPaddedMask.create(ph, pw, CV_8UC1);
        // Tests that one more block of four bytes per pixel can still be had, and returns it at
        // once; a failure counts as a failed allocation now and not later during work.
        void* probe = std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        if (!probe) throw std::bad_alloc();
        std::free(probe);
        // The vertex lists share the frame size through a static setting, which has to follow each
        // change of media.
        VertexList::SetFrameSize(width, height);
    } catch (...) {
        FreeBuffers();
        buffersUnusable = true;
        if (wxWindow* top = wxGetTopLevelParent(this)) top->SetCursor(*wxSTANDARD_CURSOR);
        ShowMessage(_("A problem occured during buffer initialization"));
        throw std::runtime_error("frame buffers could not be allocated");
    }
}

// Decodes the file before anything is released, so an unreadable file leaves the present media in
// place. If the buffers then cannot be allocated, the old media is already gone, and the new image
// is deleted with the rest by FreeBuffers.
bool Player::LoadImage(const wxString& path) {
    wxImage* image = LoadImageFile(path);
    if (!image) return false;
    FreeBuffers();
    stillImage = image;
    // This image owns its pixels, separate from sourceBuffer, so PictureOfSource can hand them out
    // as the untouched original.
    stillImageWrapsSource = false;
    width = image->GetWidth();
    height = image->GetHeight();
    exportSettings.outWidth = width;
    exportSettings.outHeight = height;
    if (sourceKind == 2) exportSettings.gifFps = 10;
    try {
        AllocateFrameBuffers();
    } catch (const std::exception&) {
        return false;
    }
    std::memcpy(sourceBuffer, stillImage->GetData(), static_cast<size_t>(width) * height * 3);
    if (stillImage && !buffersUnusable) {
        newContent = true;
        imageLoaded = true;
        detectionFailureReported = false;
        return true;
    }
    return false;
}

// Sets the buffers up for a decoder's output and shows frame 0. `picture` is borrowed, not copied
// for good: later frames are read again from the same address, so it has to stay valid until
// ReleaseFrameBuffers clears it.
bool Player::AttachVideoFrame(int w, int h, const unsigned char* picture) {
    FreeBuffers();
    width = w;
    height = h;
    exportSettings.outWidth = w;
    exportSettings.outHeight = h;
    exportSettings.gifFps = 10;
    exportSettings.fps = fps;
    try {
        AllocateFrameBuffers();
    } catch (const std::exception&) {
        return false;
    }
    decodedPicture = picture;
    if (picture) std::memcpy(sourceBuffer, picture, static_cast<size_t>(w) * h * 3);
    // stillImage is a view of sourceBuffer here, not a second copy; stillImageWrapsSource tells
    // the swap in SwapInPreparedFrame to point it to the new buffer.
    stillImage = new wxImage(w, h, sourceBuffer, true);
    stillImageWrapsSource = true;
    newContent = true;
    currentFrame = renderedFrame = 0;
    videoLoaded = true;
    detectionFailureReported = false;
    return true;
}

// The export range counts from 1 and includes its end, while currentFrame counts from 0: 250
// frames give the range 1 to 250 for the frames 0 to 249. A count of 0 gives 1 to 0, an empty
// range.
void Player::SetFrameCount(int count) {
    frameCount = count;
    exportSettings.startFrame = 1;
    exportSettings.endFrame = count;
    exportSettings.frameCount = count;
}

void Player::GetFrameSize(int* w, int* h) const {
    if (w) *w = width;
    if (h) *h = height;
}

// The player lock covers the part that frees memory, so a render under way finishes before its
// buffers disappear. With the loaded flags cleared, the final refresh paints the empty view.
void Player::ReleaseFrameBuffers() {
    {
        PlayerLockGuard guard(lock);
        FreeBuffers();
        currentList = nullptr;
        DeleteVertexList(clipboardList);
        clipboardList = nullptr;
        decodedPicture = nullptr;
    }
    frameCount = 0;
    exportSettings.startFrame = 1;
    exportSettings.endFrame = 0;
    exportSettings.frameCount = 0;
    videoLoaded = imageLoaded = buffersUnusable = false;
    currentFrame = renderedFrame = 0;
    detectionFailureReported = false;
    detectionFailures = 0;
    Refresh(true);
}

void Player::StartExportRange(int count, int frameWidth, int frameHeight) {
    exportSettings.startFrame = 1;
    exportSettings.endFrame = count;
    exportSettings.frameCount = count;
    exportSettings.outWidth = frameWidth;
    exportSettings.outHeight = frameHeight;
    exportSettings.gifFps = 10;
}

// Also lets go of the layer buffers and of the audio path and media name kept for the export, so a
// later export cannot pick up those of the closed media.
void Player::DetachMedia() {
    ReleaseFrameBuffers();
    layerBuffers = nullptr;
    currentFrame = 0;
    SetFrameCount(0);
    exportSettings.startFrame = 1;
    exportSettings.endFrame = 0;
    exportSettings.frameCount = 0;
    GetExportEnvironment().audioPath.clear();
    GetExportEnvironment().mediaName.clear();
    Refresh();
}

// Puts the source's picture directly into the shown buffer and makes frameIndex current; the
// effect mask is not touched. The unused guard parameter makes the caller prove that it holds the
// player lock. Returns false when the frame is already shown, except for frame 0: currentFrame is
// 0 right after loading, so that frame has to be let through.
bool Player::CopyFrameLocked(int frameIndex, const PlayerLockGuard&) {
    if (frameIndex == currentFrame && frameIndex != 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (sourceBuffer) {
        // The decoder's picture is copied under the decoder lock. The still image is skipped when
        // it wraps sourceBuffer, since the copy would then have the same memory as source and
        // target.
        if (sourceKind == 3 && decodedPicture)
            CopyDecodedPicture(sourceBuffer, bytes);
        else if ((sourceKind == 2 || sourceKind == 4) && stillImage && stillImage->GetData() != sourceBuffer)
            std::memcpy(sourceBuffer, stillImage->GetData(), bytes);
    }
    std::lock_guard<std::mutex> slots(slotLock);
    currentFrame = frameIndex;
    preparedWaiting = false;  // a frame prepared before is older than this one
    // A new serial makes the next paint render again and voids a detection that started on the
    // previous picture.
    ++shownSerial;
    return true;
}

// Makes a frame current and brings its masks with it. On the usual path the detection runs on the
// calling thread, so the call lasts as long as the detection does.
void Player::SetCurrentFrame(int frameIndex) {
    if (toolBusy || exporting || !preparedBuffer || !host || !host->GetFaceMasker()) {
        // No detection follows (or none can run): the frame goes straight into the shown slot, and
        // the mask update that follows, when there is one, brings its masks.
        bool changed;
        {
            PlayerLockGuard guard(lock);
            changed = CopyFrameLocked(frameIndex, guard);
        }
        if (changed) FinishFrameChange();
        return;
    }
    // The picture and its masks are made beside the shown frame and swapped in together, so a
    // paint meanwhile shows the previous frame with its own masks.
    if (!PrepareFrame(frameIndex)) return;
    PresentPreparedFrame();
    RequestRepaint();
}

// Skipped while a tool or an export works, because those call for their own detections or none,
// and the view is not rendered meanwhile.
void Player::FinishFrameChange() {
    if (toolBusy || exporting) return;
    UpdateMasks();
    StoreMouseAnchor();
}

// Remembers the frame pixel under the mouse, which the next layout uses as its fixed point. Window
// and mouse positions belong to the GUI thread, so a worker's call is posted there and takes
// effect later.
void Player::StoreMouseAnchor() {
    if (!wxThread::IsMain()) {
        CallAfter([this] { StoreMouseAnchor(); });
        return;
    }
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const wxPoint mouse = wxGetMousePosition();
    const wxPoint origin = GetScreenPosition();
    // Taking off half a zoomed pixel before rounding gives the index of the pixel pointed at. At
    // zoom 2 the view offsets 350 and 351 become 174.5 and 175, and both round to pixel 175.
    anchorFrame.x = static_cast<int>(std::lround((mouse.x - origin.x - geometry.marginLeft + geometry.scrollX - zoom / 2) / zoom));
    anchorFrame.y = static_cast<int>(std::lround((mouse.y - origin.y - geometry.marginTop + geometry.scrollY - zoom / 2) / zoom));
}

// ----------------------------------------------------------------------------------------------
// Mask update and rendering

AIFaceMasker* Player::RunMasker(const cv::Mat& picture, wxString* failure) {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    return masker && RunMaskerOn(*masker, picture, failure) ? masker : nullptr;
}

// Turns a thrown error into a false return, so a failing detector cannot end a worker thread.
// `failure` gets a text just for standard exceptions; otherwise it stays as the caller passed it.
bool Player::RunMaskerOn(AIFaceMasker& masker, const cv::Mat& picture, wxString* failure) {
    try {
        return host && host->ProcessFrame(masker, picture);
    } catch (const std::exception& e) {
        *failure = wxString::FromUTF8(e.what());
    } catch (...) {
    }
    return false;
}

// Detects with the host's masker and expands the face mask by the host's padding into `effect`.
// UpdateMasks and PrepareFrame hold detectLock around it, because the result sits in that one
// shared masker until the effect mask has been built.
bool Player::DetectInto(const cv::Mat& picture, cv::Mat& effect, int* faces, wxString* failure, bool inPlace) {
    AIFaceMasker* masker = RunMasker(picture, failure);
    if (!masker) return false;
    try {
        if (exporting) exportFaceCount += masker->faceCount;
        if (inPlace) {
            // The prepared slot's own matrices, reused frame after frame; a failure part way is
            // mended by the caller (the slot then takes the shown masks).
            BuildEffectMask(masker->mask, host->GetPadding(), effect);
        } else {
            // Built on temporaries and published only when every step succeeded.
            cv::Mat builtEffect;
            BuildEffectMask(masker->mask, host->GetPadding(), builtEffect);
            effect = builtEffect;
        }
        *faces = masker->faceCount;
        return true;
    } catch (const std::exception& e) {
        *failure = wxString::FromUTF8(e.what());
    } catch (...) {
    }
    return false;
}

// How many detections should run side by side. A fixed number set beforehand wins; the export goes
// by the cores alone, and playback also by the frame rate and the measured detection time, passed
// as 0 while there is no detector.
int Player::DetectionLanes(LaneUse use) {
    if (fixedLanes > 0) return fixedLanes;
    const int cores = UsableCores();
    if (use == LaneUse::Export) return ExportDetectionLanes(cores);
    const AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    const FaceDetector* detector = masker ? masker->faceDetector : nullptr;
    return PlaybackDetectionLanes(fps, detector ? detector->DetectionSeconds() : 0, cores);
}

FaceDetector* Player::LoadedLaneDetector() const {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    FaceDetector* detector = masker ? masker->faceDetector : nullptr;
    return detector && detector->IsLoaded() ? detector : nullptr;
}

// Asks for the sessions that are still lacking and answers with what can be used now: with 4
// wanted and 2 ready it returns 2, and a later call may return more.
int Player::WantedAheadLanes() {
    const int wanted = DetectionLanes(LaneUse::Playback);
    FaceDetector* detector = LoadedLaneDetector();
    if (!detector) return wanted;
    // Made meanwhile on the detector's own thread: the worker takes them at a later look.
    detector->RequestSessions(wanted);
    return std::min(wanted, detector->SessionCount());
}

// Brings laneMaskers to the needed length and returns the number of lanes, or 0 when there is no
// masker, no frame size or no memory. Must not run while a lane is detecting, since lanes may be
// destroyed here.
int Player::MakeLaneMaskers(int lanes, LaneUse use) {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker || width <= 0 || height <= 0 || lanes < 1) return 0;
    // A loaded detector runs as many detections at once as it has sessions (a test's own
    // detection, without one, as many as asked); the others are made beside the caller. Playback
    // takes the lanes there are sessions for and the others later (WantedAheadLanes). The export
    // takes all its lanes at once: a lane's detection waits in the detector for a free session, so
    // the first frames are detected on the sessions there are while the others are made.
    if (FaceDetector* detector = LoadedLaneDetector()) {
        detector->RequestSessions(lanes);
        if (use == LaneUse::Playback) lanes = std::min(lanes, detector->SessionCount());
    }
    const size_t count = static_cast<size_t>(std::max(1, lanes));
    // The maskers there are stay while they fit the frame and the detector: lanes are only
    // added or dropped at the end.
    bool usable = true;
    for (const std::unique_ptr<AIFaceMasker>& lane : laneMaskers)
        usable = usable && lane->width == width && lane->height == height && lane->faceDetector == masker->faceDetector;
    // Maskers made for another frame size or detector cannot be kept in part; the whole list is
    // built anew.
    if (!usable) laneMaskers.clear();
    if (laneMaskers.size() > count) laneMaskers.resize(count);
    try {
        for (size_t i = laneMaskers.size(); i < count; ++i) {
            laneMaskers.push_back(std::make_unique<AIFaceMasker>(width, height, masker->faceDetector));
            // A lane's masker only detects and draws its faces into `mask`: its three-channel
            // matrices are never used, and not kept.
            laneMaskers.back()->maskBGR.release();
            laneMaskers.back()->faceImage.release();
        }
    } catch (const std::exception&) {
        // A partly filled list is dropped, so callers see either the full number of lanes or none.
        laneMaskers.clear();
        return 0;
    }
    return static_cast<int>(count);
}

// The detector is read from the first lane before the lanes are cleared, and its sessions are
// trimmed after that, when no lane refers to it any more. The number kept does not fall below the
// number made at loading.
void Player::ReleaseDetectionLanes(int sessionsKept) {
    // The lanes' own detector (the host's masker may be gone when the player is destroyed).
    FaceDetector* detector = laneMaskers.empty() ? nullptr : laneMaskers.front()->faceDetector;
    laneMaskers.clear();
    if (detector && detector->IsLoaded())
        detector->TrimSessions(std::max(FaceDetector::kSessionsAtLoad, sessionsKept));
}

// Null for a lane that was not made, which DetectFacesForExport treats as a failed detection.
AIFaceMasker* Player::LaneMasker(int lane) {
    return lane >= 0 && static_cast<size_t>(lane) < laneMaskers.size() ? laneMaskers[lane].get() : nullptr;
}

// Detects on one lane and copies the raw face mask out, without padding, so the lane is free for
// its next frame. The face count goes back to the caller and is not added to exportFaceCount here.
bool Player::DetectFacesForExport(const cv::Mat& picture, cv::Mat& faceMask, int* faces, int lane) {
    wxString failure;
    bool ok = false;
    AIFaceMasker* masker = LaneMasker(lane);
    if (masker && RunMaskerOn(*masker, picture, &failure)) {
        try {
            masker->mask.copyTo(faceMask);
            *faces = masker->faceCount;
            ok = true;
        } catch (const std::exception& e) {
            failure = wxString::FromUTF8(e.what());
        }
    }
    if (!ok) NoteDetectionFailure(failure);
    return ok;
}

void Player::NoteDetectionFailure(const wxString& failure) {
    ++detectionFailures;
    if (exporting) ++exportDetectionFailures;
    // The exchange lets one thread win, so several lanes failing together produce a single
    // message. The flag is cleared when media is loaded or released; the counters above go on
    // counting every failure.
    if (!detectionFailureReported.exchange(true)) {
        wxString text = _("Face detection failed; the previous face mask is kept.");
        if (!failure.empty()) text += "\n" + failure;
        host->ReportDetectionFailure(text);
    }
}

// Detects faces on the shown frame again and replaces its effect mask. The player lock is held
// just to copy the picture and to publish the result, so painting continues during the slow
// detection; detectLock protects frameMat and the masker throughout.
void Player::UpdateMasks() {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker) return;
    bool ok = false;
    wxString failure;
    {
        std::lock_guard<std::mutex> detecting(detectLock);
        unsigned serial;
        {
            PlayerLockGuard guard(lock);
            if (!sourceBuffer || frameMat.empty()) return;
            BufferToMat(sourceBuffer, frameMat);
            // If the serial is 7 here and a new frame raises it to 8 during the detection, the
            // check below fails and the mask is thrown away instead of covering the wrong picture.
            serial = shownSerial;
        }
        cv::Mat effect;
        int faces = 0;
        ok = DetectInto(frameMat, effect, &faces, &failure, false);
        if (ok) {
            PlayerLockGuard guard(lock);
            // Published only onto the frame it was made from.
            if (serial == shownSerial && sourceBuffer) {
                maskSlots[shownMaskSlot] = effect;
                effectMask = &maskSlots[shownMaskSlot];
                shownFaceCount = faces;
                // The picture is the same but its mask is new; without a new serial the paint
                // would take its earlier rendering as still valid.
                ++shownSerial;
            }
        }
        // On a failure the last good effect mask stays as it is.
    }
    if (!ok) NoteDetectionFailure(failure);
    RequestRepaint();
}

// The unmodified picture for the current frame, or null when the shown buffer is the one copy
// there is. An image that wraps sourceBuffer counts as none, because it is the shown frame itself.
const unsigned char* Player::PictureOfSource() const {
    if (sourceKind == 3) return decodedPicture;
    if ((sourceKind == 2 || sourceKind == 4) && stillImage && !stillImageWrapsSource) return stillImage->GetData();
    return nullptr;
}

void Player::CopyDecodedPicture(unsigned char* to, size_t bytes) {
    // The decoder lock: no decode (the playback worker's decode ahead among them) writes the
    // picture while it is copied.
    if (host) host->LockDecoder();
    if (decodedPicture) std::memcpy(to, decodedPicture, bytes);
    if (host) host->UnlockDecoder();
}

// Builds the frame with its masks in the unshown buffers while the old frame stays on screen.
// False means there was nothing to prepare (no buffers, or the frame is already shown); a failed
// detection still returns true, and the frame then carries the previous masks.
bool Player::PrepareFrame(int frameIndex) {
    std::lock_guard<std::mutex> detecting(detectLock);
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    int slot = 0;
    {
        // Not the player lock: the GUI thread may be rendering the shown frame meanwhile.
        std::lock_guard<std::mutex> slots(slotLock);
        if (!preparedBuffer || !sourceBuffer) return false;
        if (frameIndex == currentFrame && frameIndex != 0) return false;
        // A frame prepared before and not yet presented is dropped: from here the prepared slot
        // is this caller's until it is marked waiting again.
        preparedWaiting = false;
        // There are two mask slots, 0 and 1: the one not shown can be written without disturbing a
        // paint.
        slot = 1 - shownMaskSlot;
        // The picture a kind without its own source keeps is the shown one.
        if (!PictureOfSource()) std::memcpy(preparedBuffer, sourceBuffer, bytes);
    }
    if (sourceKind == 3)
        CopyDecodedPicture(preparedBuffer, bytes);
    else if (const unsigned char* picture = PictureOfSource())
        std::memcpy(preparedBuffer, picture, bytes);
    const cv::Mat picture(height, width, CV_8UC3, preparedBuffer);
    wxString failure;
    int faces = 0;
    // Detection writes straight into the unshown slot; if it stops half way, FinishPrepared
    // overwrites the slot with the shown mask.
    const bool ok = DetectInto(picture, maskSlots[slot], &faces, &failure, true);
    FinishPrepared(frameIndex, slot, ok, faces, failure);
    return true;
}

// The common end of both ways to prepare a frame: settles which mask goes with it, renders it when
// possible, and marks it as waiting. preparedWaiting is set last, together with the rest under
// slotLock, so a swap cannot pick up a half described frame.
void Player::FinishPrepared(int frameIndex, int slot, bool ok, int faces, const wxString& failure) {
    bool hasMask = true;
    if (!ok) {
        // A failure reads the shown masks, which only the holder of the player lock writes: the
        // last good masks (the shown frame's) go with this frame.
        PlayerLockGuard shownGuard(lock);
        // Before a first successful detection there is no mask to carry over; the frame is then
        // marked as having none, and the paint shows black.
        hasMask = effectMask != nullptr;
        if (hasMask) effectMask->copyTo(maskSlots[slot]);
        faces = shownFaceCount;
    }
    // No lock held: the slot is this caller's until it is marked waiting, and the GUI thread
    // paints the shown frame meanwhile.
    const PaintKey rendered = RenderPrepared(slot, hasMask);
    {
        std::lock_guard<std::mutex> slots(slotLock);
        preparedHasMask = hasMask;
        preparedRenderKey = rendered;
        preparedFrame = frameIndex;
        preparedFaceCount = faces;
        preparedWaiting = true;
    }
    if (!ok) NoteDetectionFailure(failure);
}

// Renders the prepared frame on a worker, so the paint has merely to show it. On the GUI thread it
// does nothing, since the paint that follows renders on that same thread anyway. The returned key
// records the settings used; it stays not rendered after a failure, which makes the paint do the
// work.
Player::PaintKey Player::RenderPrepared(int maskSlot, bool hasMask) {
    PaintKey key;
    if (!hasMask || wxThread::IsMain() || !host || !preparedRender) return key;
    const auto start = std::chrono::steady_clock::now();
    // The settings are read once, before rendering. If the user changes one meanwhile, the key no
    // longer matches at the paint and the picture is rendered afresh.
    key.effect = host->GetEffectIndex();
    key.strength = host->GetStrength();
    key.feather = host->GetFeather();
    try {
        key.rendered = RenderFrame(preparedBuffer, maskSlots[maskSlot], width, height, key, preparedRender);
    } catch (const std::exception& e) {
        // Not shown: the paint renders the frame itself (and shows black when that fails too).
        wxLogDebug("rendering ahead failed: %s", e.what());
    }
    if (key.rendered) {
        ++aheadRenders;
        aheadRenderMicros += std::chrono::duration_cast<std::chrono::microseconds>(std::chrono::steady_clock::now() - start).count();
    }
    return key;
}

// Prepares for playing with several detections at once and returns the number of lanes, or 0 when
// playback should take one frame at a time. Applies just to a source that is decoded (kind 3), and
// needs at least two lanes, since a single one gains nothing.
int Player::AheadLanes() {
    // The lanes' maskers and the detector's sessions stay for the lanes made now (a worker that
    // takes more keeps those it had).
    ReleaseAheadSlots();
    {
        // The playing worker may call this too (with no frame ahead under way) while the GUI
        // thread swaps the slots.
        std::lock_guard<std::mutex> slots(slotLock);
        if (sourceKind != 3 || !preparedBuffer) return 0;
    }
    if (MakeLaneMaskers(DetectionLanes(LaneUse::Playback), LaneUse::Playback) < 2) {
        laneMaskers.clear();
        return 0;
    }
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    aheadLanes.assign(laneMaskers.size(), AheadLane());
    // One picture fewer than lanes: 4 lanes get 3 picture buffers, so a slot number and a lane
    // number are separate indexes. The entries start as null, which lets ReleaseAheadSlots free a
    // partly allocated list.
    aheadPictures.assign(laneMaskers.size() - 1, nullptr);
    for (unsigned char*& picture : aheadPictures) {
        picture = static_cast<unsigned char*>(std::malloc(bytes));
        if (picture) continue;
        ReleaseAheadSlots();
        return 0;
    }
    return static_cast<int>(aheadLanes.size());
}

void Player::ReleaseAheadSlots() {
    // The lanes' maskers and the detector's sessions stay for the next play of the same media:
    // a pause and play again makes no session again. The media's close lets them go.
    for (unsigned char* picture : aheadPictures) std::free(picture);
    aheadPictures.clear();
    aheadLanes.clear();
}

void Player::CopyAhead(int slot, int lane, int frameIndex) {
    (void)frameIndex;
    // The caller holds the decoder lock: the picture is that of frame frameIndex.
    unsigned char* picture = aheadPictures[static_cast<size_t>(slot)];
    if (decodedPicture) std::memcpy(picture, decodedPicture, static_cast<size_t>(width) * height * 3);
    // The lane keeps the address of the memory, not the slot number, because TakeAhead later swaps
    // the slot's memory for another buffer.
    aheadLanes[static_cast<size_t>(lane)].picture = picture;
}

// Touches just this lane's masker and entry, so different lanes may run at the same time without a
// lock. The result waits in the lane until PrepareAhead reads it, which means a lane must not
// start another frame before that.
void Player::DetectAhead(int lane) {
    AheadLane& l = aheadLanes[static_cast<size_t>(lane)];
    l.failure.clear();
    // The matrix constructor asks for a writable pointer; it wraps the copied picture without
    // copying it again.
    const cv::Mat picture(height, width, CV_8UC3, const_cast<unsigned char*>(l.picture));
    l.detected = RunMaskerOn(*laneMaskers[static_cast<size_t>(lane)], picture, &l.failure);
}

// Moves the copied picture into the prepared place by swapping pointers. It has to come before
// PrepareAhead for the same frame, whose rendering reads preparedBuffer. When it returns false the
// slot keeps its picture.
bool Player::TakeAhead(int slot, int frameIndex) {
    // Not the player lock: the GUI thread may be rendering the shown frame meanwhile.
    std::lock_guard<std::mutex> slots(slotLock);
    if (!preparedBuffer || !sourceBuffer) return false;
    if (frameIndex == currentFrame && frameIndex != 0) return false;
    // A frame prepared before and not yet presented is dropped; the slot's picture becomes the
    // prepared one, and the prepared slot's memory the slot's for its next frame.
    preparedWaiting = false;
    std::swap(preparedBuffer, aheadPictures[static_cast<size_t>(slot)]);
    return true;
}

// The counterpart of PrepareFrame for a frame whose detection has already run in a lane: builds
// the effect mask from the lane's face mask and passes it on. A failure while building is treated
// like a failed detection.
void Player::PrepareAhead(int lane, int frameIndex) {
    const AheadLane& l = aheadLanes[static_cast<size_t>(lane)];
    int maskSlot = 0;
    {
        std::lock_guard<std::mutex> slots(slotLock);
        maskSlot = 1 - shownMaskSlot;
    }
    bool ok = l.detected;
    wxString failure = l.failure;
    int faces = 0;
    if (ok) {
        const AIFaceMasker& masker = *laneMaskers[static_cast<size_t>(lane)];
        try {
            BuildEffectMask(masker.mask, host->GetPadding(), maskSlots[maskSlot]);
            faces = masker.faceCount;
        } catch (const std::exception& e) {
            ok = false;
            failure = wxString::FromUTF8(e.what());
        }
    }
    FinishPrepared(frameIndex, maskSlot, ok, faces, failure);
}

// Returns the index of the frame now shown, or -1 when none was waiting. It does not repaint; the
// caller asks for that.
int Player::PresentPreparedFrame() {
    const int shown = SwapInPreparedFrame();
    if (shown >= 0) StoreMouseAnchor();
    return shown;
}

// Makes the waiting frame the shown one by exchanging pointers, so the time under the locks does
// not grow with the frame size. The player lock keeps a render out, and slotLock keeps out the
// thread that prepares the next frame.
int Player::SwapInPreparedFrame() {
    PlayerLockGuard guard(lock);
    std::lock_guard<std::mutex> slots(slotLock);
    if (!preparedWaiting) return -1;
    std::swap(sourceBuffer, preparedBuffer);
    // The image holds the address of the old buffer, which now belongs to the prepared side, so it
    // is pointed to the new one; the last argument leaves the ownership with the player.
    if (stillImageWrapsSource && stillImage) stillImage->SetData(sourceBuffer, width, height, true);
    if (preparedRenderKey.rendered) {
        // The worker's picture of this frame becomes the shown one; the picture shown before
        // (of the frame going out) is the prepared slot's to render the next frame into.
        std::swap(displayBuffer, preparedRender);
        if (displayImage) displayImage->SetData(displayBuffer, width, height, true);
        shownRenderKey = preparedRenderKey;
    } else {
        // The display buffer still holds the previous frame, so it must not pass for a rendering
        // of this one.
        shownRenderKey = PaintKey();
    }
    preparedRenderKey = PaintKey();
    shownMaskSlot = 1 - shownMaskSlot;
    effectMask = preparedHasMask ? &maskSlots[shownMaskSlot] : nullptr;
    currentFrame = preparedFrame;
    shownFaceCount = preparedFaceCount;
    preparedWaiting = false;
    // The same new number goes into both places, so the paint recognises the worker's picture as
    // that of the shown frame. The next change of frame or mask raises shownSerial alone and ends
    // the match.
    shownRenderKey.serial = ++shownSerial;
    return currentFrame;
}

// Update paints at once instead of waiting for the event queue. From a worker both calls are
// posted to the GUI thread, so the function returns before the paint has happened.
void Player::RequestRepaint() {
    if (wxThread::IsMain()) {
        Refresh(true);
        Update();
    } else {
        CallAfter([this] {
            Refresh(true);
            Update();
        });
    }
}

// Renders the shown frame with the host's present settings into displayBuffer, under the player
// lock so that neither buffer is swapped meanwhile. Returns false without a mask or after an
// error, and PaintView then blackens the picture.
bool Player::Render() {
    PlayerLockGuard guard(lock);
    if (!effectMask || !sourceBuffer || !displayBuffer || !host) return false;
    // Cleared first, because a worker's picture in this buffer is about to be overwritten and must
    // not be matched again.
    shownRenderKey = PaintKey();  // the display buffer is written here
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    try {
        PaintKey settings;
        settings.effect = host->GetEffectIndex();
        settings.strength = host->GetStrength();
        settings.feather = host->GetFeather();
        return RenderFrame(sourceBuffer, *effectMask, width, height, settings, displayBuffer);
    } catch (const std::exception& e) {
        // Never left half rendered (faces of the source could show).
        std::memset(displayBuffer, 0, bytes);
        wxLogDebug("rendering failed: %s", e.what());
        return false;
    }
}

// Fills the face mask and the shown effect mask with 255, the value that marks a face, over the
// whole frame. The new serial makes the next paint use it.
void Player::ResetMasks() {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker) return;
    PlayerLockGuard guard(lock);
    masker->mask.setTo(255);
    masker->maskBGR.setTo(0);
    if (effectMask) effectMask->setTo(255);
    ++shownSerial;
}

// Detects on the shown frame and leaves the result in the host's masker; the effect mask on screen
// is not rebuilt. Unlike UpdateMasks it keeps the player lock during the detection, so a paint
// that needs this lock waits for it.
bool Player::RunDetection() {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker) return false;
    std::lock_guard<std::mutex> detecting(detectLock);
    PlayerLockGuard guard(lock);
    if (!sourceBuffer || frameMat.empty()) return false;
    try {
        BufferToMat(sourceBuffer, frameMat);
        const bool ok = host->ProcessFrame(*masker, frameMat);
        if (ok && exporting) exportFaceCount += masker->faceCount;
        return ok;
    } catch (...) {
        return false;
    }
}

// Does not change the frame itself: the host receives the request and decides. The command is a
// local variable, valid until Dispatch returns.
void Player::GoToFrameWithAiUpdate(int frameIndex) {
    PlayerCommand data;
    data.frameIndex = frameIndex;
    if (host) host->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
}

// ----------------------------------------------------------------------------------------------
// Painting, sizing and zoom

void Player::OnSize(wxSizeEvent&) {
    // Without media there is no frame size to lay out, so Relayout has no effect either until
    // something is loaded.
    if (!videoLoaded && !imageLoaded) return;
    const wxSize client = GetClientSize();
    PlayerLockGuard guard(lock);
    if (host) host->LockDecoder();
    // The previous zoom and the two anchor points go in, so the new layout can hold the frame
    // pixel anchorFrame at the window position anchorWindow.
    geometry = ComputeViewGeometry(client.x, client.y, width, height, zoomMode, geometry.zoom, minClientSize,
                                   anchorWindow, anchorFrame);
    if (host) host->UnlockDecoder();
}

// Calls the size handler directly with a made-up event: the layout is computed again before this
// returns, without the window being resized.
void Player::Relayout() {
    wxSizeEvent event(GetSize(), GetId());
    OnSize(event);
}

void Player::SetZoomMode(int mode) {
    if (mode == zoomMode) return;
    zoomMode = mode;
    Relayout();
    Refresh(false);
}

void Player::ResetViewAndRelayout() {
    viewFlag = false;
    Relayout();
    Refresh(false);
}

// Makes the centre of the window the fixed point of the next zoom, and does nothing during
// playback. In an 800 x 600 window at zoom 2, without margins and scrolled by (200, 0), the anchor
// is window point (400, 300) and frame pixel (300, 150).
void Player::CentreAnchor() {
    if (host && host->IsPlaying()) return;
    anchorWindow = cv::Point(geometry.clientWidth / 2, geometry.clientHeight / 2);
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    anchorFrame = cv::Point(static_cast<int>((anchorWindow.x - geometry.marginLeft + geometry.scrollX) / zoom),
                            static_cast<int>((anchorWindow.y - geometry.marginTop + geometry.scrollY) / zoom));
    Refresh(false);
}

void Player::PanTo(const wxPoint& mouse) {
    int sx = 0 + 0 - mouse.x;  // no handler records a drag start, so it is (0, 0)
    int sy = 0 + 0 - mouse.y;
    ClampScroll(geometry, &sx, &sy);
    geometry.scrollX = sx;
    geometry.scrollY = sy;
    // The visible range is kept as indexes into the pixels counted row by row, so a row number is
    // multiplied by the width. The start is held at 0 or above and the end at the frame's last
    // pixel; the larger integer type keeps the product from overflowing before the cap.
    const int start = static_cast<int>((sy / geometry.zoom - 1 + 0.5) * width);
    geometry.visibleStart = std::max(0, start);
    geometry.visibleEnd = static_cast<int>(std::min<long long>(
        static_cast<long long>((geometry.clientHeight / geometry.zoom + 2 + 0.5) * width + start),
        static_cast<long long>(width) * height - 1));
    Refresh(false);
}

// Remembers the step being left, which ToggleZoomStep uses to return: from step 3 the toggle goes
// to 0, and the next one back to 3.
void Player::SetZoomStep(int step) {
    previousZoomStep = zoomStep;
    zoomStep = step;
    Relayout();
    Refresh(false);
    Update();
}

void Player::ToggleZoomStep() { SetZoomStep(zoomStep == 0 ? previousZoomStep : 0); }

void Player::RefreshIfPaused() {
    if (host && host->IsPlaying()) return;
    Refresh(true);
    Update();
}

void Player::OnPaint(wxPaintEvent&) {
    // The paint DC is created in the handler itself, even if nothing gets drawn, because on
    // Windows this is what marks the area as painted and ends the repeated paint requests.
    wxPaintDC dc(this);
    ++paintCount;
    PaintView(dc, GetClientSize());
}

// Takes one of three ways: the last composed picture while an export or tool works, the drop hint
// without media, or a full paint. The full paint compares the present state with that of the
// previous paint and redoes just the margins, rendering or scaling that are out of date.
void Player::PaintView(wxDC& dc, const wxSize& client) {
    if (exporting || buffersUnusable || toolBusy) {
        // Nothing is rendered now, but the window is never left undrawn (on GTK 3 a paint that
        // draws nothing leaves whatever its buffer held): the last picture composed, as it was,
        // when it still fits the window; the dark background otherwise.
        if (!buffersUnusable && backBuffer && backBuffer->GetWidth() == std::max(1, client.x) &&
            backBuffer->GetHeight() == std::max(1, client.y)) {
            dc.DrawBitmap(*backBuffer, 0, 0);
        } else {
            const wxColour background = GetThemeColor(DARK_BACKGROUND_COLOR);
            dc.SetPen(wxPen(background));
            dc.SetBrush(wxBrush(background));
            dc.DrawRectangle(0, 0, client.x, client.y);
        }
        return;
    }

    if (!videoLoaded && !imageLoaded) {
        const wxColour background = GetThemeColor(DARK_BACKGROUND_COLOR);
        dc.SetPen(wxPen(background));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, client.x, client.y);
        if (!hintHidden) {
            const wxString text = _("Drop an image or a video file here");
            const wxSize textSize = dc.GetTextExtent(text);
            const int bw = dropHint.IsOk() ? dropHint.GetWidth() : 0, bh = dropHint.IsOk() ? dropHint.GetHeight() : 0;
            // Picture, a gap of 10 pixels and the text are centred as one block. For a window 600
            // high, a picture of 64 and text of 16, the block starts at 255 and the text at 255 +
            // 64 + 10 = 329.
            const int y0 = static_cast<int>((client.y - bh - textSize.y - 10) * 0.5 + 0.5);
            if (dropHint.IsOk()) dc.DrawBitmap(dropHint, static_cast<int>((client.x - bw) * 0.5 + 0.5), y0, true);
            dc.SetTextForeground(GetThemeColor(SPECIAL_COLOR));
            dc.DrawText(text, static_cast<int>((client.x - textSize.x) * 0.5 + 0.5), y0 + bh + 10);
        }
        useCachedPaint = newContent = false;
        return;
    }

    if (!useCachedPaint || newContent || !backBuffer) {
        // Compared with the same lower bound, minClientSize, that is passed to the layout; in a
        // window smaller than this, the plain client size would never match and each paint would
        // lay out again.
        if (geometry.viewWidth <= 0 || geometry.viewHeight <= 0 ||
            geometry.clientWidth != std::max(client.x, minClientSize) ||
            geometry.clientHeight != std::max(client.y, minClientSize))
            Relayout();
        // New media of the same size could otherwise look unchanged to the comparisons below.
        if (newContent) paintCacheValid = false;
        // The back buffer is kept while the window keeps its size; the margins, the rendering and
        // the scaled picture are made again only when what they show changed.
        bool composeAgain = !paintCacheValid;
        if (!backBuffer || backBuffer->GetWidth() != std::max(1, client.x) ||
            backBuffer->GetHeight() != std::max(1, client.y)) {
            delete backBuffer;
            backBuffer = new wxBitmap(std::max(1, client.x), std::max(1, client.y), 24);
            composeAgain = true;
        }
        const wxColour dark = GetThemeColor(DARK_BACKGROUND_COLOR);
        if (!SameGeometry(geometry, paintedGeometry) || client != paintedClient || dark != paintedMargins)
            composeAgain = true;
        renderedFrame = currentFrame;
        // Describes what this paint is to show: which frame and mask (the serial) and which effect
        // settings. Equal keys mean that displayBuffer is still right.
        PaintKey key;
        key.serial = shownSerial;
        if (host) {
            key.effect = host->GetEffectIndex();
            key.strength = host->GetStrength();
            key.feather = host->GetFeather();
        }
        wxMemoryDC memory(*backBuffer);
        {
            PlayerLockGuard guard(lock);
            // A full paint drops the current mask, so code that triggers an immediate repaint
            // cannot rely on currentList afterwards.
            currentList = nullptr;
            // Nothing writes the layer buffer but this clear: once per buffer is the same as on
            // every paint.
            if (layerBuffers && layerBuffers->pixels && !layerBuffersCleared) {
                std::memset(layerBuffers->pixels, 0,
                            static_cast<size_t>(layerBuffers->width) * layerBuffers->height * 4);
                layerBuffersCleared = true;
            }
            if (composeAgain) {
                memory.SetPen(wxPen(dark, 1));
                memory.SetBrush(wxBrush(dark));
                const ViewGeometry& g = geometry;
                // Four strips around the picture; the picture's own area is not filled, as the
                // scaled bitmap covers it.
                memory.DrawRectangle(0, 0, g.marginLeft, client.y);
                memory.DrawRectangle(0, 0, client.x, g.marginTop);
                memory.DrawRectangle(g.marginLeft + g.viewWidth, 0, g.marginRight, client.y);
                memory.DrawRectangle(0, g.marginTop + g.viewHeight, client.x, g.marginBottom);
            }
        }
        // paintedKey.rendered is tested as well, so a frame that could not be rendered last time
        // is tried again at the next paint instead of staying black.
        bool renderAgain = !paintCacheValid || !(key == paintedKey) || !paintedKey.rendered;
        if (renderAgain && shownRenderKey.rendered && key == shownRenderKey) {
            // The playing worker rendered this frame with these settings: its picture is shown.
            key.rendered = true;
            ++paintsRenderedAhead;
        } else if (renderAgain) {
            key.rendered = Render();
            ++paintRenders;
            // Without a mask nothing is rendered and the picture is black (never the bare frame).
            if (!key.rendered && displayBuffer) std::memset(displayBuffer, 0, static_cast<size_t>(width) * height * 3);
        } else {
            key.rendered = paintedKey.rendered;
        }
        if (displayImage && geometry.viewWidth > 0 && geometry.viewHeight > 0) {
            // The floor is written into the geometry itself, so paintedGeometry below is stored
            // with it and the next comparison agrees.
            if (geometry.zoom < 0.05) geometry.zoom = 0.05;
            // After new margins the picture is drawn again too, because a new back buffer starts
            // without it.
            if (renderAgain || composeAgain) {
                ScaleView();
                ++paintScales;
                memory.DrawBitmap(viewBitmap, geometry.marginLeft, geometry.marginTop);
            }
        }
        // A bitmap has to be released from its memory DC before it can be drawn from elsewhere;
        // some platforms refuse it otherwise.
        memory.SelectObject(wxNullBitmap);
        dc.DrawBitmap(*backBuffer, 0, 0);
        // Recorded once the drawing is done, with the geometry as corrected on the way, so the
        // next paint compares against what is really on the back buffer.
        paintedKey = key;
        paintedGeometry = geometry;
        paintedClient = client;
        paintedMargins = dark;
        paintCacheValid = true;
    } else if (currentTool == TOOL_PAINT_BRUSH) {
        dc.DrawBitmap(*backBuffer, 0, 0);
    }
    // Both flags hold for one paint. While useCachedPaint is set and nothing is new, the view is
    // not rendered; with the paint brush the back buffer is drawn again.
    useCachedPaint = newContent = false;
}

// Fills viewBitmap from displayBuffer at the size of the view, so the effort goes by the window's
// size even for a much larger frame at high zoom.
void Player::ScaleView() {
    // Only the visible part when the frame is larger than the window.
    const bool part = geometry.clientWidth < geometry.scaledWidth || geometry.clientHeight < geometry.scaledHeight;
    const cv::Rect shown = part ? VisibleFrameRect(geometry, width, height) : cv::Rect(0, 0, width, height);
    ScaleNearestToBitmap(displayBuffer, width, shown, geometry.viewWidth, geometry.viewHeight, viewBitmap);
}

// ----------------------------------------------------------------------------------------------
// Commands and tools

void Player::OnCommand(wxCommandEvent& event) { HandleCommand(event.GetId()); }

// Carries out a menu or button command by its id. An unknown id does nothing except bring the
// cursor up to date, which happens after each command because the tool or the cursor may have
// changed.
void Player::HandleCommand(int id) {
    switch (id) {
    case ID_PLAYER_REPAINT:
        Refresh(false);
        break;
    case ID_CUT_MASK:
        if (currentList && currentList->visible) {
            CopyMask(currentList);
            if (layerStore) layerStore->SetActiveVertexList(currentList);
            SendMaskListCommand();
            Refresh(false);
        }
        break;
    case ID_SELECT_ALL:
        if (layerManager) {
            const int a = layerManager->GetSelectionStart(), b = layerManager->GetSelectionEnd();
            layerManager->SetSelection(0, frameCount - 1);
            // The row is drawn again just when the selection really changed.
            if (a != 0 || b != frameCount - 1) layerManager->RefreshCurrentRow();
            if (currentList) CopyMask(currentList);
        }
        break;
    case ID_SEND_MASK_LIST:
        SendMaskListCommand();
        break;
    case ID_COPY_MASK:
        if (currentList) CopyMask(currentList);
        break;
    case ID_PASTE_MASK:
        if (layerManager) {
            Layer* layer = layerStore ? layerStore->FindLayer(SelectedLayerId()) : nullptr;
            // Pasting goes ahead when no layer is found or when its `unlocked` is 1; any other
            // value keeps the layer's masks as they are.
            if (!(layer && layer->unlocked != 1)) PasteMask(clipboardList);
            Refresh(false);
        }
        break;
    case ID_TOGGLE_INTERPOLATION:
        if (layerManager && layerStore) {
            const int layer = SelectedLayerId();
            const int f = currentFrame;
            const int d = layerStore->PreviousShapeFrame(layer, f);
            const int e = layerStore->NextShapeFrame(layer, f);
            // Between two shapes without one here, the gap is filled: with shapes at 10 and 20,
            // the command on frame 15 creates a segment from 10 to 20. On frame 10, the left key,
            // it removes that segment again. Elsewhere it does nothing.
            if (!layerStore->GetVertexList(layer, f) && d >= 0 && e >= 0 && e < frameCount) {
                wxBusyCursor busy;
                layerStore->CreateSegment(layer, d, e);
                layerManager->RefreshManager();
            } else if (layerStore->IsLeftKeyFrame(layer, f)) {
                layerStore->RemoveSegmentAfter(layer, f);
                currentList = nullptr;
                layerManager->RefreshManager();
                Refresh(true);
            }
        }
        break;
    case TOOL_PAINT_BRUSH:
    case TOOL_126:
    case TOOL_MOVE_VERTEX:
    case TOOL_MAGIC_WAND:
    case TOOL_RECTANGLE:
    case TOOL_ELLIPSE:
    case TOOL_DETECT:
        // The tool ids double as command ids, so the id is stored as the current tool directly.
        previousTool = currentTool;
        currentTool = id;
        Refresh(false);
        break;
    default:
        break;
    }
    UpdateToolCursor();
}

// The standard cursor appears without media and during playback, and shownCursor becomes -1 to say
// that no tool cursor is set. A tool without a cursor of its own keeps the one in place.
void Player::UpdateToolCursor() {
    if ((!videoLoaded && !imageLoaded) || (host && host->IsPlaying())) {
        SetCursor(*wxSTANDARD_CURSOR);
        shownCursor = -1;
        return;
    }
    const int id = CursorForTool(currentTool);
    if (id < 0) return;
    SetCursor(toolCursors[id].IsOk() ? toolCursors[id] : *wxSTANDARD_CURSOR);
    shownCursor = id;
}

void Player::SetBrushSize(int size, bool stale) {
    brushSize = size;
    brushCursorStale = stale;
    if (stale) {
        Refresh(true);
        Update();
    }
}

void Player::SetGridSpacing(int spacing) {
    gridSpacing = spacing;
    Refresh(false);
}

void Player::SetSimplifyLevel(int level) {
    // Higher levels simplify less: level 1 gives a tolerance of about 19.8, level 100 about 0.3.
    // The value is also stored in a static member, so it applies to all vertex lists at once.
    simplifyTolerance = 20.0f - static_cast<float>(level) * 0.19696970283985138f;
    VertexList::s_simplifyEpsilon = simplifyTolerance;
}

// A true flag hides the masks and clears their vertex selection, so no hidden vertex stays
// selected; false shows them again.
void Player::ShowAllMasks(bool flag) {
    for (int i = 0; i < maskCount; ++i) {
        if (!masks[i]) continue;
        masks[i]->visible = !flag;
        if (flag) masks[i]->SelectNone();
    }
}

// Searches from the end, so where masks overlap the one later in the array is found first.
VertexList* Player::FindMaskAtPoint(cv::Point2f point) {
    for (int i = maskCount - 1; i >= 0; --i) {
        VertexList* m = masks[i];
        if (!m || !m->visible) continue;
        if (m->Contains(point)) return m;
    }
    return nullptr;
}

bool Player::AnyVertexSelected() {
    for (int i = 0; i < maskCount; ++i)
        if (masks[i] && masks[i]->visible && masks[i]->AnySelected()) return true;
    return false;
}

namespace {

// Both differences and the result are cut to whole pixels: 3.9 and 4.9 become 3 and 4, and the
// distance 5. Points less than one pixel apart in both directions therefore have distance 0.
int PlayerDistance(const Vertex& v, cv::Point2f p) {
    const float a = static_cast<float>(static_cast<int>(std::fabs(v.x - p.x)));
    const float b = static_cast<float>(static_cast<int>(std::fabs(v.y - p.y)));
    return static_cast<int>(std::sqrt(a * a + b * b));
}

}  // namespace

namespace {

// The vertex nearest to the point among the visible masks' vertices within the pick range, and
// the mask it belongs to; nothing when no vertex lies closer than maxDistance.
struct VertexHit {
    // Both pointers refer into the masks searched and are set together; they own nothing.
    Vertex* vertex = nullptr;
    VertexList* list = nullptr;
};

// Asks each visible mask for its hit within `limit` and keeps the closest. The comparison is
// strict, so at equal distance the mask earlier in the array wins.
VertexHit NearestVisibleVertex(VertexList* const* masks, int count, cv::Point2f point, int limit, int maxDistance) {
    VertexHit hit;
    int best = maxDistance;
    for (int i = 0; i < count; ++i) {
        VertexList* m = masks[i];
        if (!m || !m->visible) continue;
        Vertex* v = m->HitVertex(point, true, limit);
        if (!v) continue;
        const int d = PlayerDistance(*v, point);
        if (d < best) {
            best = d;
            hit.vertex = v;
            hit.list = m;
        }
    }
    return hit;
}

}  // namespace

Vertex* Player::PickVertex(cv::Point2f point) {
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    // The pick range is set in screen pixels and divided by the zoom: a range of 8 allows 5 frame
    // pixels at zoom 2 and 17 at zoom 0.5, so vertices stay about as easy to grab. The added 1
    // keeps a little reach at high zoom.
    const int limit = static_cast<int>(penRange / zoom + 1 + 0.5);
    VertexList* winner = NearestVisibleVertex(masks, maskCount, point, limit, width).list;
    // The hit decides just which mask is meant; the vertex returned is that mask's own nearest
    // one.
    return winner ? winner->FindNearestVertex(point) : nullptr;
}

// As PickVertex, but confined to one mask: a closer vertex of another mask is ignored. Null when
// the mask is hidden or has no vertex in range.
Vertex* Player::PickVertexOf(VertexList* mask, cv::Point2f point) {
    if (!mask || !mask->visible) return nullptr;
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const int limit = static_cast<int>(penRange / zoom + 1 + 0.5);
    Vertex* v = mask->HitVertex(point, true, limit);
    if (!v || !(PlayerDistance(*v, point) < width)) return nullptr;
    return mask->FindNearestVertex(point);
}

// Selects the vertex hit and leaves other selected vertices as they are, so repeated calls add to
// the selection.
void Player::FlagNearestVertex(cv::Point2f point) {
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const int limit = static_cast<int>(penRange / zoom + 1 + 0.5);
    Vertex* winner = NearestVisibleVertex(masks, maskCount, point, limit, width).vertex;
    if (winner) winner->selected = true;
}

// Looks at the vertices of all visible masks without a range limit, so it returns null just when
// no visible mask has a vertex. The first vertex sets `best`, which is why its starting value does
// not matter.
VertexList* Player::FindMaskWithNearestVertex(cv::Point2f point) {
    VertexList* winner = nullptr;
    int best = 0;
    for (int i = 0; i < maskCount; ++i) {
        VertexList* m = masks[i];
        if (!m || !m->visible) continue;
        for (const Vertex& v : m->Vertices()) {
            const int d = PlayerDistance(v, point);
            if (!winner || d < best) {
                best = d;
                winner = m;
            }
        }
    }
    return winner;
}

// Keeps the x of the point and moves its y so that both sides get equal length, in the direction
// of the drag. From (10, 10) to (30, 5) the signs differ, and the result is (30, -10); the result
// is not clamped to the frame.
cv::Point Player::ConstrainToDiagonal(cv::Point start, cv::Point point) {
    const int dx = point.x - start.x, dy = point.y - start.y;
    const bool opposite = (dx < 0) != (dy < 0) && dx != 0 && dy != 0;
    return cv::Point(point.x, opposite ? start.y - dx : start.y + dx);
}

void Player::RandomColour(unsigned char* rgb) {
    // Components run from 1 to 255, so a random colour is never pure black.
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(std::rand() % 255 + 1);
}

// Presses a tool button from code. SetValue sends no event, so the toggle event is passed to the
// parent first and the button's look is adjusted afterwards.
void Player::PressToolButton(int toolId) {
    wxCommandEvent event(wxEVT_TOGGLEBUTTON, toolId);
    if (GetParent()) GetParent()->GetEventHandler()->ProcessEvent(event);
    if (auto* button = dynamic_cast<wxToggleButton*>(wxWindow::FindWindowById(toolId))) {
        button->SetValue(true);
        button->Refresh();
        button->Update();
    }
}

void Player::ToggleMaskVisible(VertexList* mask) {
    if (!mask) return;
    mask->visible = !mask->visible;
    // A hidden mask gives up its selection, so no vertex the user cannot see remains selected.
    if (!mask->visible) mask->SelectNone();
}

void Player::ToggleMaskEditable(VertexList* mask) {
    if (!mask) return;
    mask->editable = !mask->editable;
    // The selection goes with the right to edit, for the same reason as when a mask is hidden.
    if (!mask->editable) mask->SelectNone();
}

// Puts an independent copy on the clipboard, tied to no layer buffer; null empties the clipboard.
// The old content is deleted first, so `list` must not be clipboardList itself.
void Player::CopyMask(VertexList* list) {
    DeleteVertexList(clipboardList);
    clipboardList = list ? VertexList::Copy(nullptr, *list) : nullptr;
}

// -1 stands for "no layer": no manager or no selected row.
int Player::SelectedLayerId() {
    if (!layerManager) return -1;
    const int row = layerManager->GetSelectedRow();
    return row < 0 ? -1 : layerManager->GetRowLayerId(row);
}

// Puts the selection in rising order and inside the video: 40 to 12 in a video of 30 frames
// becomes 12 to 29. Without frames both ends are 0, so loops over the range still visit frame 0.
void Player::OrderedSelection(int* start, int* end) {
    int a = layerManager ? layerManager->GetSelectionStart() : 0;
    int b = layerManager ? layerManager->GetSelectionEnd() : 0;
    if (a > b) std::swap(a, b);
    const int last = std::max(0, frameCount - 1);
    *start = std::max(0, std::min(a, last));
    *end = std::max(0, std::min(b, last));
}

// Sends a separate copy of the list for each selected frame, since the frames must not share one
// set of vertices. Returns the last copy, or null when there is nothing to paste or no layer data.
// Locked layers are checked by the caller, not here.
VertexList* Player::PasteMask(VertexList* list) {
    if (!list || !layerStore || !layerManager) return nullptr;
    VertexList* last = nullptr;
    {
        wxBusyCursor busy;
        int a = 0, b = 0;
        OrderedSelection(&a, &b);
        const int layer = SelectedLayerId();
        for (int f = a; f <= b; ++f) {
            // The current mask is stored before the new shape is announced, so edits made to it
            // are not lost.
            if (currentList) {
                layerStore->SetActiveVertexList(currentList);
                SendMaskListCommand();
            }
            VertexList* copy = VertexList::Copy(FindLayerBuffer(layerBuffers, layer), *list);
            SendShapeAtFrame(layer, f, copy);
            SendShapeUpdate(layer, f);
            last = copy;
        }
    }
    UpdateToolCursor();
    Refresh(false);
    return last;
}

// Copies the current mask to a neighbouring frame by moving the selection there and pasting. At
// the ends the clamping in OrderedSelection applies: from frame 29 of 30, an offset of 1 leads
// back to frame 29.
void Player::CopyToFrameOffset(int offset) {
    if (!currentList) return;
    CopyMask(currentList);
    if (layerManager) {
        const bool range = layerManager->GetSelectionStart() != layerManager->GetSelectionEnd();
        layerManager->SetSelection(currentFrame + offset, currentFrame + offset);
        if (range) layerManager->RefreshCurrentRow();
    }
    currentList = PasteMask(clipboardList);
}

// Turns the points drawn with the pen into a mask on the current frame of the selected layer. The
// points are not cleared here, and reading stops at the array's size.
void Player::NewMaskFromPoints() {
    if (!layerManager || penPointCount <= 0) return;
    std::vector<cv::Point2f> points;
    points.reserve(penPointCount);
    for (int i = 0; i < penPointCount && i < kMaxPenPoints; ++i)
        points.emplace_back(static_cast<float>(penPoints[i].x), static_cast<float>(penPoints[i].y));
    const int layer = SelectedLayerId();
    VertexList* list = VertexList::FromPoints(FindLayerBuffer(layerBuffers, layer), points.data(),
                                              static_cast<int>(points.size()));
    list->visible = list->editable = true;
    // Set before the messages go out, because SendShapeUpdate sends currentList.
    currentList = list;
    SendShapeAtFrame(layer, currentFrame, list);
    SendShapeUpdate(layer, currentFrame);
    Refresh(false);
}

void Player::StoreCurrentList() {
    if (currentList && layerStore) layerStore->SetActiveVertexList(currentList);
}

// Applies one vertex list operation to the selected layer. A first pass narrows the selection to
// the stretch between the first and last frame with a shape: 5 to 20 with shapes at 8 and 15 works
// on 8 to 15. Frames in between without a list are skipped, and currentList ends as the list of
// the last frame visited, or null.
void Player::ForEachShapeFrameInSelection(bool (VertexList::*op)(int, float), int radius, float tolerance) {
    if (!layerStore || !layerManager) return;
    const int layer = SelectedLayerId();
    int a = 0, b = 0;
    OrderedSelection(&a, &b);
    int first = -1, last = -1;
    for (int f = a; f <= b; ++f)
        if (layerStore->HasShape(layer, f)) {
            if (first < 0) first = f;
            last = f;
        }
    if (first < 0) return;
    {
        wxBusyCursor busy;
        // While this is set PaintView shows the last composed picture, so the masks being changed
        // are not rendered in an intermediate state.
        toolBusy = true;
        for (int f = first; f <= last; ++f) {
            currentList = layerStore->GetVertexList(layer, f);
            if (!currentList) continue;
            layerStore->SetActiveVertexList(currentList);
            if (!(currentList->*op)(radius, tolerance)) SendMaskListCommand();
            SendShapeUpdate(layer, f);
        }
        toolBusy = false;
    }
    UpdateToolCursor();
    if (currentList) Refresh(false);
}

void Player::SmoothMasksInRange(int radius) {
    // An even radius is raised to the next odd number (4 becomes 5, and 5 stays), and the outline
    // is simplified with twice the usual tolerance.
    ForEachShapeFrameInSelection(&VertexList::Smooth, radius % 2 == 0 ? radius + 1 : radius, 2 * simplifyTolerance);
}

void Player::GrowMasksInRange() { ForEachShapeFrameInSelection(&VertexList::Dilate, dilationIntensity, simplifyTolerance); }

void Player::ShrinkMasksInRange() { ForEachShapeFrameInSelection(&VertexList::Erode, erosionIntensity, simplifyTolerance); }

// Without a list the current one is taken, and with neither there is nothing to do, which counts
// as success. An ellipse ignores `tolerance` and uses the set value up to 0.7, so its curve is not
// cut into visible corners.
bool Player::SimplifyCurrent(VertexList* list, float tolerance) {
    VertexList* l = list ? list : currentList;
    if (!l) return true;
    return l->Simplify(l->ellipse ? std::min(0.7f, simplifyTolerance) : tolerance);
}

bool Player::SelectionHasShape() {
    if (!layerStore || !layerManager) return false;
    int a = 0, b = 0;
    OrderedSelection(&a, &b);
    const int layer = SelectedLayerId();
    for (int f = a; f <= b; ++f)
        if (layerStore->HasShape(layer, f)) return true;
    return false;
}

bool Player::SelectionIsSingleFrame() {
    return layerManager && layerManager->GetSelectionStart() == layerManager->GetSelectionEnd();
}

// Tells whether the current frame lies in a gap of the selected layer, with a shape somewhere
// before it and another after it.
bool Player::IsBetweenShapes() {
    if (!layerStore || !layerManager) return false;
    const int layer = SelectedLayerId();
    return !layerStore->HasShape(layer, currentFrame) && layerStore->PreviousShapeFrame(layer, currentFrame) >= 0 &&
           layerStore->NextShapeFrame(layer, currentFrame) >= 0;
}

bool Player::IsSegmentStartAtCurrent() {
    return currentList && layerStore && layerStore->IsLeftKeyFrame(SelectedLayerId(), currentFrame);
}

// Says whether a key may move by one frame, -1 for left and 1 for right; other directions give
// false. With a segment from 10 to 20, frames 20 and 21 may not go left, and frames 10 and 9 may
// not go right; the ends of the video block too.
bool Player::CanMoveKey(int frame, int direction) {
    if (!currentList || !currentList->visible || !layerStore) return false;
    const int layer = SelectedLayerId();
    if (direction == -1) {
        if (frame == 0 || layerStore->IsRightKeyFrame(layer, frame)) return false;
        return !layerStore->IsRightKeyFrame(layer, frame - 1);
    }
    if (direction == 1) {
        if (frame == frameCount - 1 || layerStore->IsLeftKeyFrame(layer, frame)) return false;
        return !layerStore->IsLeftKeyFrame(layer, frame + 1);
    }
    return false;
}

bool Player::IsMouseInClient() {
    const wxPoint p = ScreenToClient(wxGetMousePosition());
    const wxSize s = GetClientSize();
    return p.x >= 0 && p.y >= 0 && p.x < s.x && p.y < s.y;
}

void Player::SendShapeAtFrame(int layerId, int frame, VertexList* list) {
    PlayerCommand data;
    data.layerId = layerId;
    data.frameIndex = frame;
    data.list = list;
    if (host) host->Dispatch(EVT_SHAPE_AT_FRAME, &data);
}

// Carries no data of its own; callers that change a list store it with SetActiveVertexList
// beforehand.
void Player::SendMaskListCommand() {
    PlayerCommand data;
    if (host) host->Dispatch(EVT_MASK_LIST, &data);
}

// Reports currentList, not a list given by the caller, after bringing its orientation into the
// normal form. A null list is sent as it is.
void Player::SendShapeUpdate(int layerId, int frame) {
    PlayerCommand data;
    data.layerId = layerId;
    data.frameIndex = frame;
    if (currentList) currentList->NormalizeOrientation();
    data.list = currentList;
    if (host) host->Dispatch(EVT_SHAPE_UPDATE, &data);
}

// Bundles the player's state and a few callbacks for the free tracking function of the same name.
// The callbacks capture `this` and the masker by pointer, so they must not outlive this call.
void Player::TrackStep(const unsigned char* frame, unsigned char** previousGrey, unsigned char** newGrey,
                       int frameOffset) {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    TrackingContext context;
    context.currentList = currentList;
    context.trackingMode = trackingMode;
    context.selectedLayer = SelectedLayerId();
    context.baseFrame = host ? host->GetTrackingBaseFrame() : 0;
    context.simplifyTolerance = simplifyTolerance;
    context.width = width;
    context.height = height;
    context.layerBuffers = layerBuffers;
    context.layerStore = layerStore;
    context.frameMat = &frameMat;
    // The step locks the player itself, just around the parts that need it, so painting can go on
    // in between; each lock has to be paired with an unlock.
    context.lockPlayer = [this] { lock.lock(); };
    context.unlockPlayer = [this] { lock.unlock(); };
    // Without a masker the callback stays unset, which tells the step that no face search is
    // available.
    if (masker)
        context.findFaceInRect = [masker](const cv::Mat& picture, const cv::Rect& rect, cv::Mat* faceMask) {
            if (!masker->FindFaceInRect(picture, rect)) return false;
            *faceMask = masker->mask;  // 255 on the face found, 0 elsewhere
            return true;
        };
    context.sendShapeAtFrame = [this](int layer, int f, VertexList* list) { SendShapeAtFrame(layer, f, list); };
    context.sendShapeUpdate = [this](int layer, int f) { SendShapeUpdate(layer, f); };
    // The masker runs under the detection lock, taken before the player lock.
    std::lock_guard<std::mutex> detecting(detectLock);
    ::TrackStep(context, frame, previousGrey, newGrey, frameOffset);
}

void Player::SendLayerCommand(VertexList* list) {
    PlayerCommand data;
    // Without a list the command names layer 0.
    data.layerId = list ? list->layerId : 0;
    if (host) host->Dispatch(EVT_CURRENT_LAYER, &data);
}

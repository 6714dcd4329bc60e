#include "app/player.h"

#include <algorithm>
#include <cmath>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <stdexcept>

#include <opencv2/imgproc.hpp>
#include <wx/dcbuffer.h>
#include <wx/dcclient.h>
#include <wx/dcmemory.h>
#include <wx/log.h>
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
#include "detector/face_masker.h"
#include "layers/layer.h"
#include "layers/layer_store.h"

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

// A plain drop hint (a tray with an arrow into it) for when the embedded picture is missing; only
// its alpha matters, the colour is replaced.
wxBitmap FallbackDropHint() {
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

wxBitmap LoadDropHint() {
    wxBitmap bitmap;
    {
        wxLogNull quiet;
        if (wxXmlResource::Get()) bitmap = wxXmlResource::Get()->LoadBitmap("bitmapDragAFileHere");
    }
    if (!bitmap.IsOk()) bitmap = FallbackDropHint();
    wxImage image = bitmap.ConvertToImage();
    const wxColour c = GetThemeColor(SPECIAL_COLOR);
    image.SetRGB(wxRect(0, 0, image.GetWidth(), image.GetHeight()), c.Red(), c.Green(), c.Blue());
    return wxBitmap(image);
}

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

}  // namespace

// ----------------------------------------------------------------------------------------------
// Construction, buffers and frames

Player::Player() { InitMembers(); }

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
    std::srand(static_cast<unsigned>(std::time(nullptr)));

    Relayout();
    Refresh(false);
}

void Player::InitMembers() {
    penPoints = new cv::Point[kMaxPenPoints];
    exportSettings = ExportSettings();
}

Player::~Player() {
    FreeBuffers();
    delete backBuffer;
    backBuffer = nullptr;
    DeleteVertexList(clipboardList);
    clipboardList = nullptr;
    delete[] penPoints;
}

void Player::FreeBuffers() {
    delete displayImage;
    displayImage = nullptr;
    delete stillImage;
    stillImage = nullptr;
    std::free(sourceBuffer);
    std::free(workBuffer);
    std::free(displayBuffer);
    sourceBuffer = workBuffer = displayBuffer = nullptr;
    frameMat.release();
    toolFrame.release();
    toolMask.release();
    toolPadded1.release();
    toolPadded2.release();
    toolPadded3.release();
    toolPaddedMask.release();
    toolMat.release();
}

void Player::AllocateFrameBuffers() {
    buffersUnusable = false;
    try {
        if (width <= 0 || height <= 0) throw std::runtime_error("empty frame size");
        const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
        sourceBuffer = static_cast<unsigned char*>(std::malloc(bytes));
        workBuffer = static_cast<unsigned char*>(std::malloc(bytes));
        displayBuffer = static_cast<unsigned char*>(std::malloc(bytes));
        if (!sourceBuffer || !workBuffer || !displayBuffer) throw std::bad_alloc();
        std::memset(displayBuffer, 0, bytes);
        displayImage = new wxImage(width, height, displayBuffer, true);
        frameMat.create(height, width, CV_8UC3);
        toolFrame.create(height, width, CV_8UC3);
        toolMask.create(height, width, CV_8UC1);
        const int pw = width + 2 * kToolMargin, ph = height + 2 * kToolMargin;
        toolPadded1.create(ph, pw, CV_8UC3);
        toolPadded2.create(ph, pw, CV_8UC3);
        toolPadded3.create(ph, pw, CV_8UC3);
        toolPaddedMask.create(ph, pw, CV_8UC1);
        void* probe = std::malloc(static_cast<size_t>(width) * static_cast<size_t>(height) * 4);
        if (!probe) throw std::bad_alloc();
        std::free(probe);
        VertexList::SetFrameSize(width, height);
    } catch (...) {
        FreeBuffers();
        buffersUnusable = true;
        if (wxWindow* top = wxGetTopLevelParent(this)) top->SetCursor(*wxSTANDARD_CURSOR);
        ShowMessage(_("A problem occured during buffer initialization"));
        throw std::runtime_error("frame buffers could not be allocated");
    }
}

bool Player::LoadImage(const wxString& path) {
    wxImage* image = LoadImageFile(path);
    if (!image) return false;
    FreeBuffers();
    stillImage = image;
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
    stillImage = new wxImage(w, h, sourceBuffer, true);
    stillImageWrapsSource = true;
    newContent = true;
    currentFrame = renderedFrame = 0;
    videoLoaded = true;
    detectionFailureReported = false;
    return true;
}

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

void Player::ReleaseFrameBuffers() {
    {
        PlayerLockGuard guard(lock);
        FreeBuffers();
        effectMask = nullptr;
        invertedMaskRGB = nullptr;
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

bool Player::CopyFrameLocked(int frameIndex, const PlayerLockGuard&) {
    if (frameIndex == currentFrame && frameIndex != 0) return false;
    const size_t bytes = static_cast<size_t>(width) * static_cast<size_t>(height) * 3;
    if (sourceBuffer) {
        if (sourceKind == 3 && decodedPicture)
            std::memcpy(sourceBuffer, decodedPicture, bytes);
        else if ((sourceKind == 2 || sourceKind == 4) && stillImage && stillImage->GetData() != sourceBuffer)
            std::memcpy(sourceBuffer, stillImage->GetData(), bytes);
    }
    currentFrame = frameIndex;
    return true;
}

void Player::SetCurrentFrame(int frameIndex) {
    bool changed;
    {
        PlayerLockGuard guard(lock);
        changed = CopyFrameLocked(frameIndex, guard);
    }
    if (changed) FinishFrameChange();
}

void Player::FinishFrameChange() {
    if (toolBusy || exporting) return;
    UpdateMasks();
    StoreMouseAnchor();
}

void Player::StoreMouseAnchor() {
    if (!wxThread::IsMain()) {
        CallAfter([this] { StoreMouseAnchor(); });
        return;
    }
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const wxPoint mouse = wxGetMousePosition();
    const wxPoint origin = GetScreenPosition();
    anchorFrame.x = static_cast<int>(std::lround((mouse.x - origin.x - geometry.marginLeft + geometry.scrollX - zoom / 2) / zoom));
    anchorFrame.y = static_cast<int>(std::lround((mouse.y - origin.y - geometry.marginTop + geometry.scrollY - zoom / 2) / zoom));
}

// ----------------------------------------------------------------------------------------------
// Mask update and rendering

void Player::ConvertMasks(AIFaceMasker& masker, int padding) {
    // Work on temporaries and publish them only when every step succeeded.
    cv::Mat effect, inverted;
    BuildEffectMasks(masker.mask, padding, effect, inverted);
    effect.copyTo(masker.mask);
    inverted.copyTo(masker.maskBGR);
    effectMask = &masker.mask;
    invertedMaskRGB = &masker.maskBGR;
}

void Player::UpdateMasks() {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker) return;
    bool ok = false;
    wxString failure;
    {
        PlayerLockGuard guard(lock);
        if (!sourceBuffer || frameMat.empty()) return;
        try {
            BufferToMat(sourceBuffer, frameMat);
            ok = host->ProcessFrame(*masker, frameMat);
            if (ok) {
                if (exporting) exportFaceCount += masker->faceCount;
                ConvertMasks(*masker, host->GetPadding());
            }
        } catch (const std::exception& e) {
            ok = false;
            failure = wxString::FromUTF8(e.what());
        } catch (...) {
            ok = false;
        }
        // On a failure the last good effect mask stays as it is: the masker left its matrix
        // untouched, and it is not converted again (that would invert it and expose the faces).
        if (!ok) {
            ++detectionFailures;
            if (exporting) ++exportDetectionFailures;
        }
    }
    if (!ok && !detectionFailureReported.exchange(true)) {
        wxString text = _("Face detection failed; the previous face mask is kept.");
        if (!failure.empty()) text += "\n" + failure;
        host->ReportDetectionFailure(text);
    }
    RequestRepaint();
}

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

bool Player::Render() {
    PlayerLockGuard guard(lock);
    if (!invertedMaskRGB || !effectMask || !sourceBuffer || !displayBuffer || !host) return false;
    try {
        const int effectIndex = host->GetEffectIndex();
        const int s = host->GetStrength();
        const int f = host->GetFeather();
        cv::Mat src(height, width, CV_8UC3);
        BufferToMat(sourceBuffer, src);
        if (effectMask->size() != src.size()) return false;
        RenderEffect(src, *effectMask, effectIndex, s, f);
        MatToBuffer(src, displayBuffer);
        return true;
    } catch (const std::exception& e) {
        wxLogDebug("rendering failed: %s", e.what());
        return false;
    }
}

void Player::ResetMasks() {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker) return;
    PlayerLockGuard guard(lock);
    masker->mask.setTo(255);
    masker->maskBGR.setTo(0);
}

bool Player::RunDetection() {
    AIFaceMasker* masker = host ? host->GetFaceMasker() : nullptr;
    if (!masker) return false;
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

void Player::GoToFrameWithAiUpdate(int frameIndex) {
    PlayerCommand data;
    data.frameIndex = frameIndex;
    if (host) host->Dispatch(EVT_GET_RANDOM_FRAME_WITH_AI_UPDATE, &data);
}

// ----------------------------------------------------------------------------------------------
// Painting, sizing and zoom

void Player::OnSize(wxSizeEvent&) {
    if (!videoLoaded && !imageLoaded) return;
    const wxSize client = GetClientSize();
    PlayerLockGuard guard(lock);
    if (host) host->LockDecoder();
    geometry = ComputeViewGeometry(client.x, client.y, width, height, zoomMode, geometry.zoom, minClientSize,
                                   anchorWindow, anchorFrame);
    if (host) host->UnlockDecoder();
}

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
    const int start = static_cast<int>((sy / geometry.zoom - 1 + 0.5) * width);
    geometry.visibleStart = std::max(0, start);
    geometry.visibleEnd = static_cast<int>(std::min<long long>(
        static_cast<long long>((geometry.clientHeight / geometry.zoom + 2 + 0.5) * width + start),
        static_cast<long long>(width) * height - 1));
    Refresh(false);
}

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
    wxPaintDC dc(this);
    ++paintCount;
    PaintView(dc, GetClientSize());
}

void Player::PaintView(wxDC& dc, const wxSize& client) {
    if (exporting || buffersUnusable || toolBusy) return;

    if (!videoLoaded && !imageLoaded) {
        const wxColour background = GetThemeColor(DARK_BACKGROUND_COLOR);
        dc.SetPen(wxPen(background));
        dc.SetBrush(wxBrush(background));
        dc.DrawRectangle(0, 0, client.x, client.y);
        if (!hintHidden) {
            const wxString text = _("Drop an image or a video file here");
            const wxSize textSize = dc.GetTextExtent(text);
            const int bw = dropHint.IsOk() ? dropHint.GetWidth() : 0, bh = dropHint.IsOk() ? dropHint.GetHeight() : 0;
            const int y0 = static_cast<int>((client.y - bh - textSize.y - 10) * 0.5 + 0.5);
            if (dropHint.IsOk()) dc.DrawBitmap(dropHint, static_cast<int>((client.x - bw) * 0.5 + 0.5), y0, true);
            dc.SetTextForeground(GetThemeColor(SPECIAL_COLOR));
            dc.DrawText(text, static_cast<int>((client.x - textSize.x) * 0.5 + 0.5), y0 + bh + 10);
        }
        useCachedPaint = newContent = false;
        return;
    }

    if (!useCachedPaint || newContent || !backBuffer) {
        if (geometry.viewWidth <= 0 || geometry.viewHeight <= 0 ||
            geometry.clientWidth != std::max(client.x, minClientSize) ||
            geometry.clientHeight != std::max(client.y, minClientSize))
            Relayout();
        delete backBuffer;
        backBuffer = new wxBitmap(std::max(1, client.x), std::max(1, client.y), 24);
        wxMemoryDC memory(*backBuffer);
        renderedFrame = currentFrame;
        {
            PlayerLockGuard guard(lock);
            currentList = nullptr;
            if (displayBuffer) std::memset(displayBuffer, 0, static_cast<size_t>(width) * height * 3);
            if (layerBuffers && layerBuffers->pixels)
                std::memset(layerBuffers->pixels, 0,
                            static_cast<size_t>(layerBuffers->width) * layerBuffers->height * 4);
            const wxColour dark = GetThemeColor(DARK_BACKGROUND_COLOR);
            memory.SetPen(wxPen(dark, 1));
            memory.SetBrush(wxBrush(dark));
            const ViewGeometry& g = geometry;
            memory.DrawRectangle(0, 0, g.marginLeft, client.y);
            memory.DrawRectangle(0, 0, client.x, g.marginTop);
            memory.DrawRectangle(g.marginLeft + g.viewWidth, 0, g.marginRight, client.y);
            memory.DrawRectangle(0, g.marginTop + g.viewHeight, client.x, g.marginBottom);
        }
        Render();
        if (displayImage && geometry.viewWidth > 0 && geometry.viewHeight > 0) {
            if (geometry.zoom < 0.05) geometry.zoom = 0.05;
            if (geometry.clientWidth < geometry.scaledWidth || geometry.clientHeight < geometry.scaledHeight) {
                const cv::Rect r = VisibleFrameRect(geometry, width, height);
                const wxImage part = displayImage->GetSubImage(wxRect(r.x, r.y, r.width, r.height));
                viewBitmap = wxBitmap(part.Scale(geometry.viewWidth, geometry.viewHeight, wxIMAGE_QUALITY_NORMAL));
            } else {
                viewBitmap = wxBitmap(displayImage->Scale(geometry.viewWidth, geometry.viewHeight, wxIMAGE_QUALITY_NORMAL));
            }
            memory.DrawBitmap(viewBitmap, geometry.marginLeft, geometry.marginTop);
        }
        memory.SelectObject(wxNullBitmap);
        dc.DrawBitmap(*backBuffer, 0, 0);
    } else if (currentTool == TOOL_PAINT_BRUSH) {
        dc.DrawBitmap(*backBuffer, 0, 0);
    }
    useCachedPaint = newContent = false;
}

// ----------------------------------------------------------------------------------------------
// Commands and tools

void Player::OnCommand(wxCommandEvent& event) { HandleCommand(event.GetId()); }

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
        previousTool = currentTool;
        currentTool = id;
        Refresh(false);
        break;
    default:
        break;
    }
    UpdateToolCursor();
}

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
    simplifyTolerance = 20.0f - static_cast<float>(level) * 0.19696970283985138f;
    VertexList::s_simplifyEpsilon = simplifyTolerance;
}

void Player::ShowAllMasks(bool flag) {
    for (int i = 0; i < maskCount; ++i) {
        if (!masks[i]) continue;
        masks[i]->visible = !flag;
        if (flag) masks[i]->SelectNone();
    }
}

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
    Vertex* vertex = nullptr;
    VertexList* list = nullptr;
};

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
    const int limit = static_cast<int>(penRange / zoom + 1 + 0.5);
    VertexList* winner = NearestVisibleVertex(masks, maskCount, point, limit, width).list;
    return winner ? winner->FindNearestVertex(point) : nullptr;
}

Vertex* Player::PickVertexOf(VertexList* mask, cv::Point2f point) {
    if (!mask || !mask->visible) return nullptr;
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const int limit = static_cast<int>(penRange / zoom + 1 + 0.5);
    Vertex* v = mask->HitVertex(point, true, limit);
    if (!v || !(PlayerDistance(*v, point) < width)) return nullptr;
    return mask->FindNearestVertex(point);
}

void Player::FlagNearestVertex(cv::Point2f point) {
    const double zoom = geometry.zoom > 0 ? geometry.zoom : 1.0;
    const int limit = static_cast<int>(penRange / zoom + 1 + 0.5);
    Vertex* winner = NearestVisibleVertex(masks, maskCount, point, limit, width).vertex;
    if (winner) winner->selected = true;
}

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

cv::Point Player::ConstrainToDiagonal(cv::Point start, cv::Point point) {
    const int dx = point.x - start.x, dy = point.y - start.y;
    const bool opposite = (dx < 0) != (dy < 0) && dx != 0 && dy != 0;
    return cv::Point(point.x, opposite ? start.y - dx : start.y + dx);
}

void Player::RandomColour(unsigned char* rgb) {
    for (int i = 0; i < 3; ++i) rgb[i] = static_cast<unsigned char>(std::rand() % 255 + 1);
}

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
    if (!mask->visible) mask->SelectNone();
}

void Player::ToggleMaskEditable(VertexList* mask) {
    if (!mask) return;
    mask->editable = !mask->editable;
    if (!mask->editable) mask->SelectNone();
}

void Player::CopyMask(VertexList* list) {
    DeleteVertexList(clipboardList);
    clipboardList = list ? VertexList::Copy(nullptr, *list) : nullptr;
}

int Player::SelectedLayerId() {
    if (!layerManager) return -1;
    const int row = layerManager->GetSelectedRow();
    return row < 0 ? -1 : layerManager->GetRowLayerId(row);
}

void Player::OrderedSelection(int* start, int* end) {
    int a = layerManager ? layerManager->GetSelectionStart() : 0;
    int b = layerManager ? layerManager->GetSelectionEnd() : 0;
    if (a > b) std::swap(a, b);
    const int last = std::max(0, frameCount - 1);
    *start = std::max(0, std::min(a, last));
    *end = std::max(0, std::min(b, last));
}

VertexList* Player::PasteMask(VertexList* list) {
    if (!list || !layerStore || !layerManager) return nullptr;
    VertexList* last = nullptr;
    {
        wxBusyCursor busy;
        int a = 0, b = 0;
        OrderedSelection(&a, &b);
        const int layer = SelectedLayerId();
        for (int f = a; f <= b; ++f) {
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
    currentList = list;
    SendShapeAtFrame(layer, currentFrame, list);
    SendShapeUpdate(layer, currentFrame);
    Refresh(false);
}

void Player::StoreCurrentList() {
    if (currentList && layerStore) layerStore->SetActiveVertexList(currentList);
}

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
    ForEachShapeFrameInSelection(&VertexList::Smooth, radius % 2 == 0 ? radius + 1 : radius, 2 * simplifyTolerance);
}

void Player::GrowMasksInRange() { ForEachShapeFrameInSelection(&VertexList::Dilate, dilationIntensity, simplifyTolerance); }

void Player::ShrinkMasksInRange() { ForEachShapeFrameInSelection(&VertexList::Erode, erosionIntensity, simplifyTolerance); }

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

bool Player::IsBetweenShapes() {
    if (!layerStore || !layerManager) return false;
    const int layer = SelectedLayerId();
    return !layerStore->HasShape(layer, currentFrame) && layerStore->PreviousShapeFrame(layer, currentFrame) >= 0 &&
           layerStore->NextShapeFrame(layer, currentFrame) >= 0;
}

bool Player::IsSegmentStartAtCurrent() {
    return currentList && layerStore && layerStore->IsLeftKeyFrame(SelectedLayerId(), currentFrame);
}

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

void Player::SendMaskListCommand() {
    PlayerCommand data;
    if (host) host->Dispatch(EVT_MASK_LIST, &data);
}

void Player::SendShapeUpdate(int layerId, int frame) {
    PlayerCommand data;
    data.layerId = layerId;
    data.frameIndex = frame;
    if (currentList) currentList->NormalizeOrientation();
    data.list = currentList;
    if (host) host->Dispatch(EVT_SHAPE_UPDATE, &data);
}

void Player::SendLayerCommand(VertexList* list) {
    PlayerCommand data;
    data.layerId = list ? list->layerId : 0;
    if (host) host->Dispatch(EVT_CURRENT_LAYER, &data);
}

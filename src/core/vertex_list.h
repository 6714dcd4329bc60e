// The polygon of one mask shape: a closed ring of floating-point vertices in frame pixels, with the
// attributes that tie it to a layer (layer id, owner raster, colour, visibility and edit locks) and
// a bit set recording how it was made. Geometry and vertex editing work on the ring; point tests,
// growing, shrinking, smoothing and simplification go through the owner's mask raster.
#pragma once

#include <list>
#include <string>
#include <vector>

#include <opencv2/core.hpp>

struct LayerBuffer;

// One vertex of a ring. Every operation creates vertices with both flags clear.
struct Vertex {
    float x = 0.0f;
    float y = 0.0f;
    bool selected = false;
    bool tagged = false;
};

// Bounding box of the rounded coordinates, in this order.
struct VertexBox {
    int minX = 0;
    int minY = 0;
    int maxY = 0;
    int maxX = 0;
};

// A rectangle given by its edges; right and bottom are exclusive.
struct VertexRect {
    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};

// Bits of VertexList::editFlags.
enum VertexListEdit : unsigned {
    EDIT_RECTANGLE = 0x1,
    EDIT_ELLIPSE = 0x2,
    EDIT_VERTICES = 0x8,
    EDIT_SMOOTH = 0x80,
    EDIT_GROW_SHRINK = 0x100,
    EDIT_INTERPOLATED = 0x200,
    EDIT_FROM_POINT_VECTOR = 0x400,
    EDIT_SMOOTH_AVERAGE = 0x1000,
    EDIT_RESAMPLE = 0x2000,
    EDIT_SCALE = 0x4000,
    EDIT_TRANSFORM = 0x8000,
    EDIT_EQUALIZE = 0x10000,
    EDIT_FROM_POINTS = 0x20000,
};

class VertexList {
public:
    using Container = std::list<Vertex>;
    using PointVector = std::vector<cv::Point2f>;

    // An empty list with every field initialised (no owner, visible, editable, no point vector).
    VertexList();
    explicit VertexList(LayerBuffer* owner);
    virtual ~VertexList();
    VertexList(const VertexList&) = delete;
    VertexList& operator=(const VertexList&) = delete;

    // Heap constructors (free with DeleteVertexList).
    static VertexList* FromMaskBuffer(LayerBuffer* owner, const unsigned char* buffer, unsigned flags);
    static VertexList* FromMat(LayerBuffer* owner, const cv::Mat& mask, unsigned flags);
    static VertexList* FromEllipseBox(LayerBuffer* owner, cv::Point2f corner1, cv::Point2f corner2);
    static VertexList* FromRect(LayerBuffer* owner, const VertexRect& rect);
    static VertexList* FromClearedMask(LayerBuffer* owner, unsigned flags);
    static VertexList* Copy(LayerBuffer* owner, const VertexList& source);
    static VertexList* FromPoints(LayerBuffer* owner, const PointVector& points, const PointVector& vector);
    static VertexList* FromPoints(LayerBuffer* owner, const cv::Point2f* points, int count);
    static VertexList* FromPoints(LayerBuffer* owner, const cv::Point2f* points, int count, const PointVector* vector);
    static VertexList* ForLayer(int layerId, LayerBuffer* owner, const VertexList* source);

    void AssignFrom(const VertexList& source);
    void AppendCopy(const VertexList& source);
    void FreeVertices();

    // Accessors.
    LayerBuffer* GetOwner() const { return owner; }
    void SetOwner(LayerBuffer* buffer) { owner = buffer; }
    PointVector* GetPointVector() const { return pointVector; }
    void SetColour(int r, int g, int b);
    void SetColour(const unsigned char* rgb);
    void GetColour(int* r, int* g, int* b) const;
    void SetEditFlags(unsigned flags) { editFlags = flags; }
    unsigned GetEditFlags() const { return editFlags; }
    void SetLastPoint(cv::Point2f point);
    cv::Point2f GetLastPoint() const { return lastPoint; }
    bool IsHidden() const { return !visible; }
    void SetHidden(bool hidden);
    bool IsLocked() const { return !editable; }
    void SetLocked(bool locked);
    bool IsEllipse() const { return ellipse; }
    int GetLayerId() const { return layerId; }
    void SetLayerId(int id) { layerId = id; }
    int GetContourLength() const { return contourLength; }
    size_t GetCount() const { return vertices.size(); }
    bool IsEmpty() const { return vertices.empty(); }
    Container& Vertices() { return vertices; }
    const Container& Vertices() const { return vertices; }
    std::vector<cv::Point2f> GetPoints() const;
    void SetPoints(const std::vector<cv::Point2f>& points);

    static void SetFrameSize(int width, int height);
    static void SetMaskDirty(bool dirty);
    static void RandomColour(unsigned char* rgb);
    static float PointDistance(cv::Point2f p, cv::Point2f q);
    static cv::Point2f Midpoint(cv::Point2f p, cv::Point2f q);

    // Geometry (in place).
    void GetBoundingBox(VertexBox* box) const;
    VertexBox GetBoundingBox() const;
    void GetCentre(cv::Point2f* centre) const;
    void ScaleAboutCentre(cv::Point2f centre, float sx, float sy);
    void Scale(float sx, float sy);
    void Rotate(cv::Point2f centre, double angle);
    void Translate(float dx, float dy);
    void TranslateClamped(float dx, float dy);
    void CentreInFrame();
    void Transform(cv::Matx33f m, int perspective);
    void RoundCoordinates();
    int Perimeter() const;
    bool IsOutsideFrame() const;
    void NormalizeOrientation();

    // Vertex editing and hit tests.
    Vertex* FindNearestVertex(cv::Point2f point);
    Vertex* HitVertex(cv::Point2f point, bool limited, int limit);
    void RemoveNearestVertex(cv::Point2f point);
    int DeleteSelected();
    void MoveSelectedTo(cv::Point2f point);
    void OffsetSelected(int dx, int dy);
    bool AnySelected() const;
    void SelectInRect(cv::Point2f corner1, cv::Point2f corner2);
    void SelectAll();
    void SelectNone();
    void ClearTags();
    Vertex* InsertVertex(cv::Point2f point);
    Vertex* InsertVertexBefore(Vertex* before, cv::Point2f point);
    bool Contains(cv::Point2f point) const;

    // Raster operations on the owner's mask.
    void RenderToMask();
    void RenderToMat(cv::Mat& mat) const;
    void DrawOutline();
    void DrawLineTo(cv::Point2f point, int thickness);
    void EraseLineTo(cv::Point2f point, int thickness);
    void DrawRectangle(cv::Point2f corner1, cv::Point2f corner2, bool erase);
    void DrawEllipse(cv::Point2f corner1, cv::Point2f corner2, bool erase);
    bool TraceContour();
    bool Simplify(float tolerance);
    bool SimplifyByDeviation(float tolerance);
    int FromMask();
    bool Dilate(int radius, float tolerance);
    bool Erode(int radius, float tolerance);
    bool Smooth(int radius, float tolerance);
    bool SmoothAverage(int radius, float tolerance);
    void Resample(int step);
    void ResampleEdge(Container::iterator from, Container::iterator to, int step);
    void RemoveNearCollinear();
    float MaxDeviation(int start, int end, int* out) const;
    static float PerpendicularDistance(cv::Point2f p0, cv::Point2f p1, cv::Point2f p2);

    // Debug writers. The vertex log is appended to "log.txt" in the per-user folder (nothing is
    // written when that folder is missing).
    void LogVertices() const;
    void LogVertices(const std::string& label) const;
    static bool WritePgmBuffer(const unsigned char* buffer, const std::string& path);
    bool WriteMaskPgm(const std::string& path);
    bool WriteOutlinePgm(const std::string& path);
    bool SaveMaskImage(const std::string& path);

    // Process-wide values shared by all lists.
    static int s_frameWidth;
    static int s_frameHeight;
    static bool s_maskDirty;
    static float s_simplifyEpsilon;

    // Fields.
    cv::Point2f lastPoint{0.0f, 0.0f};
    LayerBuffer* owner = nullptr;
    PointVector* pointVector = nullptr;
    int contourLength = 0;
    int colour[3] = {0, 0, 0};
    bool visible = true;
    bool editable = true;
    bool ellipse = false;
    int layerId = 0;
    unsigned editFlags = 0;

private:
    Container::iterator IteratorOf(const Vertex* vertex);
    Container::iterator NearestVertex(cv::Point2f point);
    void AppendVertex(float x, float y);
    void FillOwnerMask(unsigned char value);
    void ReplacePointVector(const PointVector* source);

    Container vertices;
};

// Frees a heap list and its vertices; null is allowed.
void DeleteVertexList(VertexList* list);

// The outline that hides one face: an ellipse oriented by a head-pose fit of the landmarks when the
// fit is trusted, otherwise an ellipse from the box, anchored on the frame's edge when the box
// touches it. Outlines are polygons of quadratic Bezier arcs.
#include <algorithm>
#include <cmath>

#include <opencv2/calib3d.hpp>
#include <opencv2/imgproc.hpp>

#include "detector/face_masker.h"

cv::Point2f LerpPoint(const cv::Point2f& a, const cv::Point2f& b, float t) {
    return cv::Point2f(a.x * (1.0f - t) + b.x * t, a.y * (1.0f - t) + b.y * t);
}

// Repeated interpolation: from (0, 0) over (0, 10) to (10, 10) at t = 0.5 the inner points are (0,
// 5) and (5, 10), the result (2.5, 7.5).
cv::Point2f QuadBezierPoint(const cv::Point2f& p0, const cv::Point2f& p1, const cv::Point2f& p2,
                            float t) {
    return LerpPoint(LerpPoint(p0, p1, t), LerpPoint(p1, p2, t), t);
}

namespace {

constexpr double kPi = 3.14159265358979323846;
constexpr double kPiSingle = 3.1415927410125732;  // pi in single precision
// Width in pixels of the border band that counts as touching the edge: in a 640-pixel row, x from
// 5 to 634 is inside.
constexpr int kMargin = 5;

// Appends the start point and the n - 1 inner points of one arc (not its end point).
void AddArc(std::vector<cv::Point2f>& polygon, const cv::Point2f& start, const cv::Point2f& control,
            const cv::Point2f& end, int n) {
    // The end is left out because the next arc starts with it; open outlines add their last point
    // themselves. n = 4 gives t = 0, 0.25, 0.5 and 0.75.
    polygon.push_back(start);
    for (int j = 1; j < n; ++j)
        polygon.push_back(QuadBezierPoint(start, control, end, static_cast<float>(j) / n));
}

// Four arcs around (cx, cy) with the half-axes a (x) and b (y); 4 x n points.
void AddFourArcOutline(std::vector<cv::Point2f>& polygon, float cx, float cy, float a, float b,
                       int n) {
    // The control points are the corners of the bounding box, which makes the outline slightly
    // fuller than a true ellipse: with a = b = 100 an arc's middle lies 75 out in x and y, an
    // ellipse's about 71.
    const cv::Point2f left(cx - a, cy), top(cx, cy - b), right(cx + a, cy), bottom(cx, cy + b);
    AddArc(polygon, left, cv::Point2f(cx - a, cy - b), top, n);
    AddArc(polygon, top, cv::Point2f(cx + a, cy - b), right, n);
    AddArc(polygon, right, cv::Point2f(cx + a, cy + b), bottom, n);
    AddArc(polygon, bottom, cv::Point2f(cx - a, cy + b), left, n);
}

// Rotation about `centre` by `degrees`, applied in single precision.
struct Rotation {
    Rotation(const cv::Point2f& centre, double degrees) {
        cv::Mat m = cv::getRotationMatrix2D(centre, degrees, 1.0);
        for (int r = 0; r < 2; ++r)
            for (int c = 0; c < 3; ++c) k[r][c] = static_cast<float>(m.at<double>(r, c));
    }
    cv::Point2f operator()(const cv::Point2f& p) const {
        return cv::Point2f(k[0][0] * p.x + k[0][1] * p.y + k[0][2],
                           k[1][0] * p.x + k[1][1] * p.y + k[1][2]);
    }
    float k[2][3];
};

cv::Point2f Mid(const cv::Point2f& a, const cv::Point2f& b) {
    return cv::Point2f((a.x + b.x) * 0.5f, (a.y + b.y) * 0.5f);
}

// The x of the line through a and b at height y (a.x when the line is vertical or horizontal).
float LineXAt(const cv::Point2f& a, const cv::Point2f& b, float y) {
    if (a.x == b.x || a.y == b.y) return a.x;
    return static_cast<float>(a.x + (static_cast<double>(y) - a.y) * (b.x - a.x) / (b.y - a.y));
}

// The y of the line through a and b at x (a.x != b.x).
float LineYAt(const cv::Point2f& a, const cv::Point2f& b, float x) {
    return static_cast<float>(a.y + (static_cast<double>(x) - a.x) * (b.y - a.y) / (b.x - a.x));
}

double Direction(const cv::Point2d& v) { return std::atan2(v.y, v.x) * 180.0 / kPi; }

}  // namespace

bool AIFaceMasker::BuildFaceShape(const cv::Mat& frame, const cv::Rect& box,
                                  const std::vector<cv::Point2f>& landmarks,
                                  std::vector<float>& ellipse, std::vector<cv::Point2f>& polygon) {
    const size_t count = landmarks.size();
    if (count != 5 && count != 68) return false;
    const int cols = frame.cols, rows = frame.rows;
    const int x = box.x, y = box.y, w = box.width, h = box.height;

    std::vector<cv::Point3d> modelPoints;
    std::vector<cv::Point2d> imagePoints;
    // In the model x runs to the side, y up and z out of the face. A model point and its image
    // point must sit at the same position of the two lists, since the fit pairs them by index.
    const cv::Point3d noseTip(0, -23.15, 93.75), chin(0, -108.5, 39.65),
        eyeRight(43.75, 2.25, 56.25), eyeLeft(-43.75, 2.25, 56.25), mouthRight(24.45, -53.65, 64.9),
        mouthLeft(-24.45, -53.65, 64.9), sideRight(69.5, 5, 0), sideLeft(-69.5, 5, 0);

    if (count == 68) {
        const int order[8] = {30, 8, 45, 36, 54, 48, 16, 0};
        const cv::Point3d model[8] = {noseTip,    chin,      eyeRight,  eyeLeft,
                                      mouthRight, mouthLeft, sideRight, sideLeft};
        for (int i = 0; i < 8; ++i) {
            modelPoints.push_back(model[i]);
            imagePoints.emplace_back(landmarks[order[i]].x, landmarks[order[i]].y);
        }
    } else {
        const cv::Point2f& p0 = landmarks[0];
        const cv::Point2f& p1 = landmarks[1];
        // Five landmarks include neither the chin nor the sides of the head, so these are
        // constructed from the box. The head counts as frontal when the box centre lies between
        // the eyes: for x = 100, w = 80 the centre is 140, and eyes at 120 and 160 qualify.
        const cv::Point c(cvRound(x + w / 2.0), cvRound(y + h / 2.0));
        const bool frontal = p0.x < c.x && c.x < p1.x;
        double theta;
        if (frontal) {
            if (std::fabs(p0.x - p1.x) < 1)
                theta = p1.y > p0.y ? kPi / 2 : -kPi / 2;
            else
                theta = std::atan2(static_cast<double>(p1.y - p0.y), static_cast<double>(p1.x - p0.x));
        } else {
            // When the head is not frontal, the tilt comes from the line between the eye and mouth
            // midpoints, less 90 degrees: a mouth straight below the eyes gives 0.
            const cv::Point2f e = Mid(p0, p1), m = Mid(landmarks[3], landmarks[4]);
            if (std::fabs(e.x - m.x) < 1)
                theta = m.y > e.y ? 0.0 : -kPi;
            else
                theta = std::atan2(static_cast<double>(m.y - e.y), static_cast<double>(m.x - e.x)) -
                        kPi / 2;
        }
        const cv::Point2f centre(static_cast<float>(c.x), static_cast<float>(c.y));
        const Rotation upright(centre, theta * 180.0 / kPi);
        cv::Point2f r[5];
        for (int i = 0; i < 5; ++i) r[i] = upright(landmarks[i]);

        // After levelling, the face is taken as taller than wide, whatever the box says: a 120 x
        // 80 box gives half sizes 40 and 60.
        const int halfWidth = std::min(w, h) / 2, halfHeight = std::max(w, h) / 2;
        const float left = static_cast<float>(c.x - halfWidth);
        const float right = static_cast<float>(c.x + halfWidth);
        const float top = static_cast<float>(c.y - halfHeight);
        const float bottom = static_cast<float>(c.y + halfHeight);

        const cv::Point2f eyes = Mid(r[0], r[1]), mouth = Mid(r[3], r[4]);
        cv::Point2f chinPoint(LineXAt(eyes, mouth, bottom), bottom);
        cv::Point2f rightSide, leftSide;
        // Eyes exactly above each other would make LineYAt divide by zero. The sides then sit on
        // top and bottom, swapped so that the right one stays on landmark 1's side.
        if (r[0].x == r[1].x) {
            rightSide = cv::Point2f(r[0].x, top);
            leftSide = cv::Point2f(r[0].x, bottom);
            if (r[1].y > r[0].y) std::swap(rightSide, leftSide);
        } else {
            rightSide = cv::Point2f(right, LineYAt(r[0], r[1], right));
            leftSide = cv::Point2f(left, LineYAt(r[0], r[1], left));
        }

        // The constructed points go back to frame coordinates, where the pose fit needs them.
        const Rotation back(centre, -theta * 180.0 / kPiSingle);
        for (cv::Point2f& p : r) p = back(p);
        chinPoint = back(chinPoint);
        rightSide = back(rightSide);
        leftSide = back(leftSide);

        const double factor = static_cast<double>(1.4f);
        const cv::Point2d eyeMid((static_cast<double>(r[0].x) + r[1].x) / 2,
                                 (static_cast<double>(r[0].y) + r[1].y) / 2);
        // Moves an eye point away from the eyes' midpoint: eyes at x = 100 and 140 become 92 and
        // 148.
        auto widened = [&](const cv::Point2f& p) {
            return cv::Point2d(eyeMid.x + factor * (p.x - eyeMid.x),
                               eyeMid.y + factor * (p.y - eyeMid.y));
        };
        modelPoints = {noseTip, chin, eyeRight, eyeLeft, mouthRight, mouthLeft};
        imagePoints = {cv::Point2d(r[2]), cv::Point2d(chinPoint), widened(r[1]), widened(r[0]),
                       cv::Point2d(r[4]), cv::Point2d(r[3])};
        if (frontal) {
            modelPoints.push_back(sideRight);
            imagePoints.emplace_back(rightSide);
            modelPoints.push_back(sideLeft);
            imagePoints.emplace_back(leftSide);
        } else {
            // At most one side is added here: the left one when both eyes are right of the centre,
            // the right one when both are left of it. The fit then has six or seven points.
            if (c.x < p1.x) {
                modelPoints.push_back(sideLeft);
                imagePoints.emplace_back(leftSide);
            }
            if (c.x > p0.x) {
                modelPoints.push_back(sideRight);
                imagePoints.emplace_back(rightSide);
            }
        }
    }

    // Head pose against the 3D face model, probed with four projected points.
    const double f = std::max(cols, rows);
    const cv::Matx33d camera(f, 0, cols / 2, 0, f, rows / 2, 0, 0, 1);
    const cv::Vec4d distortion(0, 0, 0, 0);
    std::vector<cv::Point2d> q;
    bool posed = false;
    try {
        cv::Mat rvec, tvec;
        if (cv::solvePnP(modelPoints, imagePoints, camera, distortion, rvec, tvec, false,
                         cv::SOLVEPNP_ITERATIVE)) {
            // The first probe serves as the ellipse's centre; the others lie 75, 100 and 85 model
            // units from it along x, y and z, so their projected distances serve as half-axes.
            const std::vector<cv::Point3d> probe = {
                {0, -10, 10}, {75, -10, 10}, {0, 90, 10}, {0, -10, 95}};
            cv::projectPoints(probe, rvec, tvec, camera, distortion, q);
            posed = q.size() == 4;
        }
    } catch (const cv::Exception&) {
        posed = false;  // a degenerate fit is simply not trusted
    }

    // Stays true for 68 landmarks; with five, one landmark in the border band rules the pose out.
    bool inside = true;
    if (count == 5) {
        float minX = landmarks[0].x, maxX = landmarks[0].x;
        float minY = landmarks[0].y, maxY = landmarks[0].y;
        for (const cv::Point2f& p : landmarks) {
            minX = std::min(minX, p.x);
            maxX = std::max(maxX, p.x);
            minY = std::min(minY, p.y);
            maxY = std::max(maxY, p.y);
        }
        inside = minX >= kMargin && minY >= kMargin && maxX <= cols - 1 - kMargin &&
                 maxY <= rows - 1 - kMargin;
    }
    // posed comes first because q may be read only after a successful projection. The projected
    // centre must lie in the box widened by 5 percent per side: x = 100, w = 200 accepts 90 up to
    // but not including 310.
    const bool trusted = posed && inside && q[0].x >= x - 0.05 * w && q[0].x < x + 1.05 * w &&
                         q[0].y >= y - 0.05 * h && q[0].y < y + 1.05 * h;
    const int n = std::max(4, std::max(w, h) / 20);

    if (trusted) {
        const double dX = cv::norm(q[1] - q[0]), dY = cv::norm(q[2] - q[0]),
                     dZ = cv::norm(q[3] - q[0]);
        double a, b, angle;
        // The axis with the shortest projection points most towards the camera and is dropped; the
        // two others span the ellipse. Lengths 75, 100, 10 give a = 75 and b = 100, with a along
        // the projected x axis. A tie for the shortest, such as 80, 80, 100, ends in the last
        // branch, and DrawFaces then uses the box.
        if (dZ < dX && dZ < dY) {
            a = dX;
            b = dY;
            angle = Direction(q[1] - q[0]);
        } else if (dX < dY && dX < dZ) {
            a = dY;
            b = dZ;
            angle = Direction(q[2] - q[0]);
        } else if (dY < dX && dY < dZ) {
            a = dX;
            b = dZ;
            angle = Direction(q[2] - q[0]) + (dZ <= dX ? 90.0 : 0.0);
        } else {
            return false;  // two lengths equal: the axes are undecided
        }
        const cv::Point2f centre(static_cast<float>(q[0].x), static_cast<float>(q[0].y));
        ellipse = {centre.x, centre.y, static_cast<float>(a), static_cast<float>(b),
                   static_cast<float>(angle)};
        std::vector<cv::Point2f> outline;
        AddFourArcOutline(outline, centre.x, centre.y, static_cast<float>(a), static_cast<float>(b),
                          n);
        // The angle is negated because OpenCV turns counter-clockwise on screen for positive
        // values, while atan2 on y-down coordinates grows clockwise.
        const cv::Mat m = cv::getRotationMatrix2D(centre, -angle, 1.0);
        const double* k = m.ptr<double>(0);
        const double* k1 = m.ptr<double>(1);
        for (const cv::Point2f& p : outline)
            polygon.emplace_back(static_cast<float>(k[0] * p.x + k[1] * p.y + k[2]),
                                 static_cast<float>(k1[0] * p.x + k1[1] * p.y + k1[2]));
        return true;
    }

    const int lastX = cols - 1 - kMargin, lastY = rows - 1 - kMargin;
    const bool boxInside = x >= kMargin && y >= kMargin && x + w >= kMargin && y + h >= kMargin &&
                           x <= lastX && x + w <= lastX && y <= lastY && y + h <= lastY;
    // Without a trusted pose the half-axes are 0.6 of the box: 100 x 200 gives 60 and 120, a fifth
    // more than the box's half sizes.
    if (inside && boxInside) {
        const float cx = x + w / 2.0f, cy = y + h / 2.0f, a = 0.6f * w, b = 0.6f * h;
        ellipse = {cx, cy, a, b, 0.0f};
        AddFourArcOutline(polygon, cx, cy, a, b, n);
        return true;
    }

    // The box (or a landmark) lies near the frame's edge: anchor the shape on the edge.
    const bool onLeft = x < kMargin && x + w < lastX;
    const bool onRight = !onLeft && x > kMargin && x + w > lastX;
    const bool onTop = y < kMargin && y + h < lastY;
    const bool onBottom = !onTop && y > kMargin && y + h > lastY;
    const float cx = onLeft ? 0.0f : onRight ? static_cast<float>(cols - 1) : x + w / 2.0f;
    const float cy = onTop ? 0.0f : onBottom ? static_cast<float>(rows - 1) : y + h / 2.0f;
    const bool edgeX = onLeft || onRight, edgeY = onTop || onBottom;
    // With the centre moved onto the edge, half the ellipse falls outside the frame, so the
    // half-axis becomes the whole side.
    const float a = edgeX ? static_cast<float>(w) : w / 2.0f;
    const float b = edgeY ? static_cast<float>(h) : h / 2.0f;
    ellipse = {cx, cy, a, b, 0.0f};

    const float X0 = static_cast<float>(x), Y0 = static_cast<float>(y);
    const float X1 = static_cast<float>(x + w), Y1 = static_cast<float>(y + h);
    const float midX = x + w / 2.0f, midY = y + h / 2.0f;
    const float lastCol = static_cast<float>(cols - 1), lastRow = static_cast<float>(rows - 1);
    auto halfOutline = [&](cv::Point2f start, cv::Point2f c1, cv::Point2f middle, cv::Point2f c2,
                           cv::Point2f end) {
        AddArc(polygon, start, c1, middle, n);
        AddArc(polygon, middle, c2, end, n);
        polygon.push_back(end);
    };
    // The frame's corner is the first point, so the straight lines that close the polygon run
    // along both edges.
    auto cornerOutline = [&](cv::Point2f corner, cv::Point2f start, cv::Point2f control,
                             cv::Point2f end) {
        polygon.push_back(corner);
        AddArc(polygon, start, control, end, n);
        polygon.push_back(end);
    };
    if (edgeX && edgeY) {
        if (onTop && onLeft)
            cornerOutline({0, 0}, {X1, 0}, {X1, Y1}, {0, Y1});
        else if (onTop && onRight)
            cornerOutline({lastCol, 0}, {X0, 0}, {X0, Y1}, {lastCol, Y1});
        else if (onBottom && onRight)
            cornerOutline({lastCol, lastRow}, {lastCol, Y0}, {X0, Y0}, {X0, lastRow});
        else
            cornerOutline({0, lastRow}, {0, Y0}, {X1, Y0}, {X1, lastRow});
    } else if (onLeft) {
        halfOutline({0, Y0}, {X1, Y0}, {X1, midY}, {X1, Y1}, {0, Y1});
    } else if (onRight) {
        halfOutline({lastCol, Y0}, {X0, Y0}, {X0, midY}, {X0, Y1}, {lastCol, Y1});
    } else if (onTop) {
        halfOutline({X0, 0}, {X0, Y1}, {midX, Y1}, {X1, Y1}, {X1, 0});
    } else if (onBottom) {
        halfOutline({X0, lastRow}, {X0, Y0}, {midX, Y0}, {X1, Y0}, {X1, lastRow});
    } else {
        // Reached when no edge is flagged, for instance when just a landmark is near the border;
        // the half-axes are then plain halves of the box, not 0.6.
        AddFourArcOutline(polygon, cx, cy, a, b, n);
    }
    return true;
}

#include "view/fitView.h"

#include <algorithm>
#include <cmath>
#include <limits>

#include "app/camera.h"
#include "mesh/peelMesh.h"

namespace {

// The extremes of one swept circle as seen from the eye, before the
// projection's scale: x / depth and y / depth. The circle has radius r,
// height h, and its centre lies modelDistance ahead. Its depth runs from
// distance - r to distance + r, cut at the near and far planes.
struct SweptExtent {
    double radius = 0.0;  // the largest r met: the widest circle
    double top = -std::numeric_limits<double>::infinity();
    double bottom = std::numeric_limits<double>::infinity();
};

void sweepPoint(SweptExtent& extent, const Vec3& point, double lift)
{
    const double r = std::sqrt(double(point.x) * point.x + double(point.z) * point.z);
    const double h = double(point.y) - lift;
    // A height is seen largest from the circle's nearest point, smallest
    // from its farthest: y / depth is monotonic in the depth for one h.
    const double nearest = std::max(viewNear, double(modelDistance) - r);
    const double farthest = std::min(viewFar, double(modelDistance) + r);
    const double high = h >= 0.0 ? h / nearest : h / farthest;
    const double low = h >= 0.0 ? h / farthest : h / nearest;
    extent.top = std::max(extent.top, high);
    extent.bottom = std::min(extent.bottom, low);
    extent.radius = std::max(extent.radius, r);
}

// x / depth at the widest of a circle of radius r: where the line of sight
// touches it, sin a = r / distance, so tan a = r / sqrt(distance^2 - r^2);
// unless that touching point lies nearer than the near plane, which cuts
// the circle off: then the widest point left is on the near plane.
double widestRatio(double r)
{
    const double distance = modelDistance;
    // The touching point's depth is (distance^2 - r^2) / distance.
    if (distance * distance - r * r >= viewNear * distance)
        return r / std::sqrt(distance * distance - r * r);
    const double offset = distance - viewNear;
    return std::sqrt(r * r - offset * offset) / viewNear;
}

void sweepGrid(SweptExtent& extent, const MeshGrid& grid, double lift)
{
    for (std::int32_t i = 0; i < grid.rowCount; ++i)
        for (std::int32_t j = 0; j < grid.columnCount; ++j)
            sweepPoint(extent, grid[i][j], lift);
}

}  // namespace

PictureBounds sweptModelBounds(float lift, double aspect)
{
    PictureBounds bounds;
    if (!meshPresent())
        return bounds;
    SweptExtent extent;
    // The inner face never reaches beyond the outer one on the fruit, but a
    // peeled turn shows both; the fruit body lies inside the rind. All three
    // are taken, rather than relying on what covers what.
    sweepGrid(extent, outerVerts, lift);
    sweepGrid(extent, innerVerts, lift);
    sweepGrid(extent, fruitVerts, lift);
    if (extent.top < extent.bottom)
        return bounds;

    // The projection's scale: 1 / tan of half the vertical field of view,
    // divided by the aspect across.
    const double pi = std::acos(-1.0);
    const double scaleY = 1.0 / std::tan(viewFieldOfViewY * pi / 360.0);
    bounds.empty = false;
    bounds.top = scaleY * extent.top;
    bounds.bottom = scaleY * extent.bottom;
    if (aspect > 0.0 && std::isfinite(aspect)) {
        bounds.right = scaleY / aspect * widestRatio(extent.radius);
        bounds.left = -bounds.right;
    }
    return bounds;
}

double pictureAspect(int width, int height)
{
    return static_cast<float>(width) / static_cast<float>(height == 0 ? 1 : height);
}

PictureView fitPictureView(float lift, double aspect)
{
    const PictureBounds bounds = sweptModelBounds(lift, aspect);
    if (bounds.empty)
        return PictureView{};
    // The picture spans 2 units each way; the margin takes its share of
    // both sides.
    const double room = 2.0 * (1.0 - 2.0 * fitMargin);
    double zoom = maxPictureZoom;
    const double width = bounds.right - bounds.left;
    const double height = bounds.top - bounds.bottom;
    if (width > 0.0)
        zoom = std::min(zoom, room / width);
    if (height > 0.0)
        zoom = std::min(zoom, room / height);
    zoom = std::max(zoom, double(minPictureZoom));
    PictureView view;
    view.zoom = float(zoom);
    view.shiftX = float(-zoom * (bounds.left + bounds.right) / 2.0);
    view.shiftY = float(-zoom * (bounds.bottom + bounds.top) / 2.0);
    return clampPictureView(view);
}

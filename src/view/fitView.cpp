#include "view/fitView.h"

#include <algorithm>
#include <cmath>

#include "app/reshape.h"
#include "mesh/peelMesh.h"
#include "render/display.h"

namespace {

double farthestInGrid(const MeshGrid& grid)
{
    double farthest = 0.0;
    for (std::int32_t i = 0; i < grid.rowCount; ++i)
        for (std::int32_t j = 0; j < grid.columnCount; ++j) {
            const Vec3& p = grid[i][j];
            farthest = std::max(farthest, double(p.x) * p.x + double(p.y) * p.y + double(p.z) * p.z);
        }
    return std::sqrt(farthest);
}

}  // namespace

double turningRadius()
{
    if (!meshPresent())
        return 0.0;
    // The inner face never reaches beyond the outer one on the fruit, but a
    // peeled turn shows both; the fruit body lies inside the rind. All three
    // are taken, rather than relying on what covers what.
    return std::max({farthestInGrid(outerVerts), farthestInGrid(innerVerts), farthestInGrid(fruitVerts)});
}

PictureBounds turningModelBounds(float lift, double aspect)
{
    PictureBounds bounds;
    if (!meshPresent())
        return bounds;
    const double farthest = turningRadius();
    const double depth = modelDistance;  // of the sphere's centre
    const double height = -double(lift);  // of the sphere's centre
    bounds.empty = false;
    bounds.holds = depth - farthest >= viewNear && depth + farthest <= viewFar;
    // A model that reaches nearer than the near plane is fitted as far as a
    // fit can hold: its part within the sphere that touches that plane.
    const double radius = std::min(farthest, depth - viewNear);

    // The planes through the eye's horizontal axis, y = t d, that touch the
    // sphere are at the distance R from its centre (height, depth):
    // (height - t depth)^2 = R^2 (1 + t^2), whose two roots are its top and
    // bottom in heights over depths. The planes through the vertical axis,
    // x = s d, touch it where s^2 depth^2 = R^2 (1 + s^2): the same on both
    // sides, whatever the height. The sphere lies wholly beyond the near
    // plane, so nothing of it is cut off.
    const double squares = depth * depth - radius * radius;
    const double root = radius * std::sqrt(squares + height * height);
    const double top = (height * depth + root) / squares;
    const double bottom = (height * depth - root) / squares;
    const double across = radius / std::sqrt(squares);

    // The projection's scale: 1 / tan of half the vertical field of view,
    // divided by the aspect across.
    const double pi = std::acos(-1.0);
    const double scaleY = 1.0 / std::tan(viewFieldOfViewY * pi / 360.0);
    bounds.top = scaleY * top;
    bounds.bottom = scaleY * bottom;
    if (aspect > 0.0 && std::isfinite(aspect)) {
        bounds.right = scaleY / aspect * across;
        bounds.left = -bounds.right;
    }
    return bounds;
}

double pictureAspect(int width, int height)
{
    return static_cast<float>(width) / static_cast<float>(height == 0 ? 1 : height);
}

PictureFit fitPictureView(float lift, double aspect)
{
    const PictureBounds bounds = turningModelBounds(lift, aspect);
    PictureFit fit;
    if (bounds.empty)
        return fit;
    fit.holds = bounds.holds;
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
    fit.view.zoom = float(zoom);
    fit.view.shiftX = std::clamp(float(-zoom * (bounds.left + bounds.right) / 2.0), -maxPictureShift,
                                 maxPictureShift);
    fit.view.shiftY = std::clamp(float(-zoom * (bounds.bottom + bounds.top) / 2.0), -maxPictureShift,
                                 maxPictureShift);
    return fit;
}

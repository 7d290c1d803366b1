#include "view/pictureView.h"

#include <algorithm>
#include <cmath>

namespace {

float clampedOr(float value, float low, float high, float otherwise)
{
    if (std::isnan(value))
        return otherwise;
    return std::clamp(value, low, high);
}

}  // namespace

PictureView clampPictureView(PictureView view)
{
    view.zoom = clampedOr(view.zoom, minPictureZoom, maxPictureZoom, 1.0f);
    view.shiftX = clampedOr(view.shiftX, -maxPictureShift, maxPictureShift, 0.0f);
    view.shiftY = clampedOr(view.shiftY, -maxPictureShift, maxPictureShift, 0.0f);
    return view;
}

bool zoomPictureAbout(PictureView& view, float factor, float x, float y)
{
    if (!(factor > 0.0f) || !std::isfinite(factor) || !std::isfinite(x) || !std::isfinite(y) ||
        !(view.zoom > 0.0f))
        return false;
    const float least = std::min(minPictureZoom, view.zoom);
    const float zoom = std::clamp(view.zoom * factor, least, maxPictureZoom);
    // The factor reached, after the zoom's bounds.
    const double reached = double(zoom) / view.zoom;
    view.zoom = zoom;
    view.shiftX = std::clamp(float(x - (x - double(view.shiftX)) * reached), -maxPictureShift, maxPictureShift);
    view.shiftY = std::clamp(float(y - (y - double(view.shiftY)) * reached), -maxPictureShift, maxPictureShift);
    return true;
}

std::array<float, 16> pictureMatrix(const PictureView& view)
{
    // The shift is multiplied by w, so that it survives the division by w
    // as a shift of the divided coordinates: (zoom x + shift w) / w.
    return {view.zoom,   0.0f,        0.0f, 0.0f,  //
            0.0f,        view.zoom,   0.0f, 0.0f,  //
            0.0f,        0.0f,        1.0f, 0.0f,  //
            view.shiftX, view.shiftY, 0.0f, 1.0f};
}

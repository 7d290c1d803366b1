// The picture's own view of the viewer's frame: a magnification about the
// picture's centre and a shift, applied after the projection. The viewer's
// frame (its projection and model placement) knows nothing of it; zoom 1
// with no shift is exactly the window's picture.
//
// On normalised device coordinates (x and y from -1 to 1 across the
// picture): x' = zoom x + shiftX, y' = zoom y + shiftY. A shift of 1 moves
// the picture by half its width (or height). No GL here: the shot tool puts
// the matrix in front of GL's projection, the page hands it to its layer.
#pragma once

#include <array>

// How far the picture can be magnified, and shrunk: from a quarter of the
// window's size (room for any model the keys make at a sensible size) to 16
// times it (a single facet of the densest mesh across the picture).
constexpr float minPictureZoom = 0.25f;
constexpr float maxPictureZoom = 16.0f;
// The farthest shift on either axis. At zoom z the window's picture spans
// shift - z to shift + z, so past z + 1 none of it is left to see: this
// bound keeps every shift that shows something at the largest zoom.
constexpr float maxPictureShift = maxPictureZoom + 1.0f;

struct PictureView {
    float zoom = 1.0f;
    float shiftX = 0.0f;
    float shiftY = 0.0f;
};

// The zoom and shifts brought within their bounds. A value that is not a
// number counts as the window's (zoom 1, shift 0).
PictureView clampPictureView(PictureView view);

// Zooms the view by `factor` about the point (x, y) of the picture as
// shown (normalised device coordinates, up positive), which stays where it
// is: the picture's point under it, (p - shift) / zoom, is shown at p again
// after the zoom, so shift' = p - (p - shift) factor. The zoom stays within
// its bounds, and a zoom already under the floor (a fit's) is not raised to
// it by a zoom out; clamped, the point stays put at the zoom reached, and
// the shifts are brought within theirs. False, and the view left as it was,
// when the factor is not a positive number, the point is not finite or the
// view has no zoom to scale.
bool zoomPictureAbout(PictureView& view, float factor, float x, float y);

// The view as a column-major 4 x 4 matrix on clip coordinates, as GL stores
// matrices: multiplied in front of the projection (picture x projection), it
// acts on x and y after the perspective division as the view says, and
// leaves z and w alone.
std::array<float, 16> pictureMatrix(const PictureView& view);

// Fit: the picture view that shows the whole model, fruit, rind and every
// peeled turn, with a margin, whatever the shape, the density and the lift.
//
// It must not change while the model spins, or the picture would pump as
// the fruit turns. So it is taken of the model upright (no tilt about the
// horizontal axis) and swept about its own axis through every turn: each
// grid point becomes a horizontal circle of its radius from the axis, at
// its height less the lift, centred modelDistance in front of the eye. The
// extent of those circles' pictures depends on the shape, the turns and the
// lift, never on the spin angles.
#pragma once

#include "view/pictureView.h"

// The room left free on each side of the fitted model: 5 % of the
// picture's width or height, on the side where the model comes nearest.
constexpr double fitMargin = 0.05;

// The swept model's extent in the window's picture (zoom 1, no shift), in
// normalised device coordinates; left is -right, as the sweep is symmetric.
// Empty when no mesh is present.
struct PictureBounds {
    bool empty = true;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};

// The bounds of the grids as built now (mesh/peelMesh.h: the rind's two
// faces and the fruit body), drawn lift lower, for a picture of this aspect
// (width / height, as the viewer's reshape reckons it). The circles are cut
// where the projection's near and far planes cut them, as GL cuts what it
// draws. A zero or negative aspect leaves the width unbounded (the bounds'
// left and right are then 0 and only the height counts for a fit).
PictureBounds sweptModelBounds(float lift, double aspect);

// The aspect of a picture of this size as the viewer's reshape reckons it:
// width / height, a zero height counted as 1.
double pictureAspect(int width, int height);

// The largest zoom at which the bounds fit inside the picture less the
// margin, within the zoom's bounds, and the shift that centres them. With
// no mesh present, the window's view.
PictureView fitPictureView(float lift, double aspect);

// Fit: the picture view that shows the whole model, fruit, rind and every
// peeled turn, with a margin, whatever the shape, the density, the lift and
// the spin angles.
//
// It must not change while the model spins, or the picture would pump as
// the fruit turns. The frame places the model's origin at (0, -lift, -9)
// in eye space and turns the model about that point, so at any pair of
// angles every grid point lies on the sphere about it of the point's own
// distance: all of the model stays inside the sphere about the origin
// through its farthest point. The fit is taken of that sphere's picture,
// which the turning never changes. A sphere seen from a point outside it
// fills the cone of the lines of sight that touch it; where that cone
// meets the picture is the sphere's picture.
//
// The turns also bring the farthest point straight towards the eye (every
// point reaches the model's +z axis at some pair of angles), to the
// distance 9 less the radius. Where that lies nearer than the projection's
// near plane (or beyond its far one) some pair of angles cuts the model,
// and no zoom or shift of the picture can show all of it: the fit says so.
#pragma once

#include "view/pictureView.h"

// The room left free on each side of the fitted model: 5 % of the
// picture's width or height, on the side where the model comes nearest.
constexpr double fitMargin = 0.05;

// The turning model's extent in the window's picture (zoom 1, no shift), in
// normalised device coordinates; left is -right, as the model's sphere is
// centred across. Empty when no mesh is present.
struct PictureBounds {
    bool empty = true;
    // False when the model at some pair of angles reaches nearer than the
    // near plane (or beyond the far one), which cuts it: then the bounds
    // are those of the part of its sphere that a fit can hold, the sphere
    // about the same point that touches the near plane.
    bool holds = true;
    double left = 0.0;
    double right = 0.0;
    double bottom = 0.0;
    double top = 0.0;
};

// The farthest that any point of the grids as built now (mesh/peelMesh.h:
// the rind's two faces and the fruit body) lies from the model's origin,
// the point the frame turns it about; 0 when no mesh is present.
double turningRadius();

// The bounds of the sphere of turningRadius() about the model's origin (no
// larger than the near plane allows), drawn lift lower, for a picture of
// this aspect (width / height, as the viewer's reshape reckons it). A zero or negative aspect leaves the width
// unbounded (the bounds' left and right are then 0 and only the height
// counts for a fit).
PictureBounds turningModelBounds(float lift, double aspect);

// The aspect of a picture of this size as the viewer's reshape reckons it:
// width / height, a zero height counted as 1.
double pictureAspect(int width, int height);

// The fitted view, and whether it holds the whole model at every angle.
struct PictureFit {
    PictureView view;
    bool holds = true;
};

// The largest zoom at which the bounds fit inside the picture less the
// margin, and the shift that centres them. The zoom's usual floor does not
// apply (a picture 20 pixels wide and 4096 high needs a hundredth), only
// its ceiling. With no mesh present, the window's view.
PictureFit fitPictureView(float lift, double aspect);

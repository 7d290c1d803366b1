// The page's zoom, shift and fit of the picture, as plain C functions for
// page.js (called as the other bridge functions are).
//
// The page sees the viewer's frame through a view of its own, applied by the
// GL layer after the projection (view/pictureView.h): either fitted to the
// whole model (view/fitView.h), which it is from the start, or a zoom and
// shift the page chose. A fitted view is taken again whenever what it
// depends on has changed: the mesh, the lift, the canvas's size; never the
// spin angles: it holds the model at every pair of them, so it stays still
// and whole while the fruit turns. A model too large for that (turning
// brings it nearer than the near plane) gets the fit of what can be drawn
// of it, and the page is told so (pageFitImpossible).
#include "pictureBridge.h"

#include <GL/glut.h>
#include <emscripten/emscripten.h>

#include <cstdint>

#include "app/sceneState.h"
#include "fixedFunction.h"
#include "mesh/peelMesh.h"
#include "pageFrames.h"
#include "view/fitView.h"
#include "view/pictureView.h"

namespace {

bool fitted = true;
PictureView chosen;  // the page's own zoom and shift, while not fitted

// What the fit was taken of. The mesh is built from the shape and the two
// counts and the turns alone (peelThickness is constant), so equal values
// mean equal grids.
struct FitInputs {
    bool present;
    float radiusX, radiusY, radiusZ;
    std::int32_t bandCount, sliceCount, peeledTurns;
    float lift;
    int width, height;

    bool operator==(const FitInputs& o) const
    {
        return present == o.present && radiusX == o.radiusX && radiusY == o.radiusY &&
               radiusZ == o.radiusZ && bandCount == o.bandCount && sliceCount == o.sliceCount &&
               peeledTurns == o.peeledTurns && lift == o.lift && width == o.width && height == o.height;
    }
};
bool fitTaken = false;
FitInputs fitInputs{};
PictureFit fit;

FitInputs currentInputs()
{
    return FitInputs{meshPresent(), radiusX,     radiusY, radiusZ,
                     bandCount,     sliceCount,  peeledTurns,
                     lift,          glutGet(GLUT_WINDOW_WIDTH), glutGet(GLUT_WINDOW_HEIGHT)};
}

// The view in effect now: the fit, taken again if anything it depends on
// has changed, or the page's own.
const PictureView& viewNow()
{
    if (!fitted)
        return chosen;
    const FitInputs inputs = currentInputs();
    if (!fitTaken || !(inputs == fitInputs)) {
        fit = fitPictureView(inputs.lift, pictureAspect(inputs.width, inputs.height));
        fitInputs = inputs;
        fitTaken = true;
    }
    return fit.view;
}

}  // namespace

void preparePicture()
{
    setPictureMatrix(pictureMatrix(viewNow()).data());
}

extern "C" {

// fit 1: the picture fitted to the whole model from now on, whatever keys
// and resizes come (zoom and shift are not read). fit 0: this zoom and
// shift, each brought within its bounds, until the next call.
EMSCRIPTEN_KEEPALIVE void pageSetPicture(int fit, float zoom, float shiftX, float shiftY)
{
    fitted = fit != 0;
    if (!fitted)
        chosen = clampPictureView(PictureView{zoom, shiftX, shiftY});
    wantFrame();
}

// The view in effect now; while fitted, the fit's own values.
EMSCRIPTEN_KEEPALIVE int pagePictureFit() { return fitted ? 1 : 0; }
EMSCRIPTEN_KEEPALIVE float pagePictureZoom() { return viewNow().zoom; }
EMSCRIPTEN_KEEPALIVE float pagePictureShiftX() { return viewNow().shiftX; }
EMSCRIPTEN_KEEPALIVE float pagePictureShiftY() { return viewNow().shiftY; }

// Zooms the picture in effect now (the fit's or the page's own) by
// `factor` about the point (x, y) of the canvas in normalised device
// coordinates (-1 to 1 across, up positive), which stays under the pointer;
// the zoom within its bounds (a fit below the floor is not raised to it by
// a zoom out). It leaves the fit. A factor that is not a positive number,
// or a point that is not finite, changes nothing.
EMSCRIPTEN_KEEPALIVE void pageZoomAbout(float factor, float x, float y)
{
    PictureView view = viewNow();
    if (!zoomPictureAbout(view, factor, x, y))
        return;
    fitted = false;
    chosen = view;
    wantFrame();
}

// 1 while the picture is fitted to a model that no zoom can show whole at
// every pair of spin angles (turning brings it nearer than the near plane),
// so that the page says the fit does not hold; 0 otherwise, and while the
// page's own zoom is in effect.
EMSCRIPTEN_KEEPALIVE int pageFitImpossible()
{
    if (!fitted)
        return 0;
    viewNow();
    return fit.holds ? 0 : 1;
}

// The zoom's bounds, for the page's own steps and gestures.
EMSCRIPTEN_KEEPALIVE float pageMinZoom() { return minPictureZoom; }
EMSCRIPTEN_KEEPALIVE float pageMaxZoom() { return maxPictureZoom; }

}  // extern "C"

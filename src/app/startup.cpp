/*
 * Sets up the lights, then calls reshape directly for the first projection.
 */
#include "app/startup.h"

#include "app/reshape.h"
#include "render/lighting.h"

void setUpLightingAndProjection(int width, int height)
{
    initLighting();
    reshape(width, height);
}

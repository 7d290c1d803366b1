// The lighting's GL side: the one-time set-up of the window's context and the
// material calls of the frame, from the tables of render/materials.h.
#pragma once

#include "render/materials.h"

// Depth test, lighting, both lights with their colours, smooth shading, global
// ambient and two-sided lighting. Called once, right after the window exists,
// by the start-up (app/startup.h).
void initLighting();

// The three material calls, on GL_FRONT.
void applyMaterial(const Material& material);

// The figures of the peel and the outline of its cone, for showing beside
// the picture what is seen: where the cut is, the cone the ribbon stands on,
// how much has come off. Read from the grids and cone terms that a build left
// (buildPeelMesh or buildPeelMeshAt), given the same shape and position.
#pragma once

#include <array>
#include <cstdint>
#include <string>
#include <vector>

#include "mesh/meshGrid.h"

struct PeelFigures {
    bool peeled = false;            // false: nothing lifted, no cone (the figures below it are 0)
    double cutLatitudeDegrees = 0;  // the cut's latitude, from the top pole
    // The cone's half-angle at its tip and its slant from the touching circle
    // to the tip. The circle is an ellipse when radiusX and radiusZ differ:
    // then they range from the z side (least when rz < rx) to the x side.
    double halfAngleDegreesZ = 0, halfAngleDegreesX = 0;
    double slantZ = 0, slantX = 0;
    double tipHeight = 0;     // the cone's tip above the fruit's centre
    double turnWidth = 0;     // on the fruit, from the cut down to the next curve, at the cut's longitude
    double ribbonLength = 0;  // the lifted strip's lower edge, along the cone
    double peeledShare = 0;   // of the outer face of the rind, 0 to 1
};

// The figures of the mesh built for this shape at peelColumns (K*slices + j;
// for the viewer's own mesh, peeledTurns*slices).
PeelFigures peelFigures(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands,
                        std::int64_t peelColumns);

// The figures as "label\tvalue\n" lines, in words with their units.
std::string peelFiguresText(const PeelFigures& figures);

// The cone for drawing, in model coordinates: its tip, points of the circle
// where it touches the fruit (the first at longitude 0, the rest following
// the spiral's direction), the cut point (the strip's last lifted point on
// the fruit), and straight generators from the tip to some of the circle's
// points. Absent (present false, no points) while nothing is peeled.
struct ConeOutline {
    bool present = false;
    Vec3 tip{};
    std::vector<Vec3> ring;
    Vec3 cut{};
    std::vector<std::array<Vec3, 2>> generators;
};
ConeOutline peelConeOutline(float rx, float ry, float rz, std::int32_t slices, std::int32_t bands,
                            std::int64_t peelColumns, std::int32_t ringPoints = 72,
                            std::int32_t generatorCount = 12);

// The outline as JSON text: {"tip":[x,y,z],"ring":[[x,y,z],...],"cut":[x,y,z],
// "generators":[[[x,y,z],[x,y,z]],...]}, tip and cut null when absent.
std::string coneOutlineJson(const ConeOutline& outline);

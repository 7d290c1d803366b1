/*
 * Joins the scene's current counts into one line; 0 turns takes the plural.
 */
#include "export/meshSummary.h"

#include "app/sceneState.h"

std::string meshSummary()
{
    return std::to_string(bandCount) + " bands, " + std::to_string(sliceCount) + " slices, " +
           std::to_string(peeledTurns) + (peeledTurns == 1 ? " turn" : " turns") + " peeled";
}

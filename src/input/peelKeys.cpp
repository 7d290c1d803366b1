/*
 * Turns a requested peel position into key presses plus, for a position inside a turn, a mesh
 * built with extra columns. The planning functions work on a passed-in state and leave the scene
 * alone; movePeelTo and clearPeelColumns change it. A nonzero peelColumnsLifted marks a mesh cut
 * inside a turn, and only then do the saved cone terms count, so they must be restored before
 * further keys are pressed.
 */
#include "input/peelKeys.h"

#include <cmath>

#include "app/sceneState.h"
#include "input/keyReplay.h"
#include "mesh/partialPeel.h"
#include "mesh/peelMesh.h"

namespace {

// While the mesh stops inside a turn, the cone terms of the viewer's own
// mesh under it, which the cut cone's replaced.
float viewerConeSag = 0.0f, viewerConeBase = 0.0f;

std::string turnsText(std::int32_t n)
{
    return std::to_string(n) + (n == 1 ? " turn" : " turns");
}

// Two routes count: whole steps from where the peel stands, or down to 0 and up again. With 5
// turns and a step of 3, the first gives 2 and 8, the second 0, 3 and 6, as far as the bands
// allow.
bool reachable(const PeelKeysState& s, std::int32_t target)
{
    if (target < 0 || target > mostTurnsForBands(s.bands))
        return false;
    if (target == s.turns)
        return true;
    if (s.step <= 0)
        return false;
    return (target - s.turns) % s.step == 0 || target % s.step == 0;
}

// Why no more turns than `most` can be peeled, from where the peel stands.
std::string pastTheMost(const PeelKeysState& s, std::int32_t most)
{
    const std::string why = ": the next turn would pass the equator, where the tangent cone becomes a cylinder";
    if (s.turns == most)
        return std::to_string(s.turns) + " of at most " + std::to_string(most) + " turns" + why;
    return "at most " + std::to_string(most) + " turns can be peeled at " + std::to_string(s.bands) +
           " bands (" + std::to_string(s.turns) + " are now)" + why;
}

}  // namespace

PeelKeysState currentPeelKeysState()
{
    return PeelKeysState{peeledTurns, peelStep, bandCount};
}

bool planPeelKeys(PeelKeysState& s, std::int32_t target, std::vector<KeyPress>& keys, std::string& refusal)
{
    keys.clear();
    const std::int32_t most = mostTurnsForBands(s.bands);
    if (target > most) {
        refusal = pastTheMost(s, most);
        return false;
    }
    if (!reachable(s, target)) {
        if (s.step <= 0)
            refusal = "at " + std::to_string(s.bands) +
                      " bands u and d peel 0 turns a press (the step is bands / 12): W to 12 bands or more " +
                      "makes them peel again";
        else
            refusal = turnsText(target) + " cannot be reached from " + std::to_string(s.turns) + " by u and d, " +
                      "which peel " + turnsText(s.step) + " a press at " + std::to_string(s.bands) + " bands";
        return false;
    }
    const auto press = [&](int code, std::int32_t count) { keys.insert(keys.end(), count, KeyPress{false, code}); };
    // No press is needed, and taking this case first keeps a step of 0, which reachable accepts
    // here, out of the remainder below.
    if (target == s.turns) {
    } else if ((target - s.turns) % s.step == 0) {
        press(target > s.turns ? 'u' : 'd', std::abs(target - s.turns) / s.step);
    } else {
        // Rounded up, as the last press may be cut short at 0: 5 turns at a step of 3 take two
        // presses, 5 to 2 to 0.
        press('d', (s.turns + s.step - 1) / s.step);
        press('u', target / s.step);
    }
    s.turns = target;
    return true;
}

bool peelColumnsFor(double position, std::int32_t slices, const PeelKeysState& s, std::int64_t& columns,
                    std::string& refusal)
{
    const std::int32_t most = mostTurnsForBands(s.bands);
    if (!std::isfinite(position) || position < 0.0) {
        refusal = "a peel position is a number of turns from 0 to " + std::to_string(most);
        return false;
    }
    const double rounded = std::nearbyint(position * slices);
    // Compared after rounding and while still a double, so a huge position is refused before the
    // integer conversion could overflow. With 12 slices and at most 3 turns, 3.04 rounds to 36 and
    // passes, 3.05 to 37 and fails.
    if (rounded > double(most) * slices) {
        refusal = pastTheMost(s, most);
        return false;
    }
    columns = static_cast<std::int64_t>(rounded);
    return true;
}

std::int64_t mostPeelColumns(std::int32_t slices, const PeelKeysState& s)
{
    const std::int32_t most = mostTurnsForBands(s.bands);
    // With 12 slices, at most 7 turns and a step of 3 from 0, the search stops at 6 and gives 6 *
    // 12 + 11 = 83.
    for (std::int32_t k = most; k >= 0; --k)
        if (reachable(s, k))
            return std::int64_t(k) * slices + (k == most ? 0 : slices - 1);
    return 0;
}

void clearPeelColumns()
{
    if (peelColumnsLifted == 0)
        return;
    peelColumnsLifted = 0;
    coneSag = viewerConeSag;
    coneBase = viewerConeBase;
    buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
}

bool movePeelTo(std::int64_t columns, const PeelKeyPressed& pressed, std::string& refusal)
{
    PeelKeysState state = currentPeelKeysState();
    const std::int32_t turns = static_cast<std::int32_t>(columns / sliceCount);
    const std::int32_t column = static_cast<std::int32_t>(columns % sliceCount);
    std::vector<KeyPress> plan;
    // Planned before anything is touched, so a refusal here leaves the mesh as it was.
    if (!planPeelKeys(state, turns, plan, refusal))
        return false;
    if (columns == std::int64_t(peeledTurns) * sliceCount + peelColumnsLifted)
        return true;
    clearPeelColumns();
    for (const KeyPress& key : plan) {
        const float sagBefore = coneSag, baseBefore = coneBase;
        if (pressKeyWithinLimits(key, refusal) != ReplayOutcome::done)
            return false;
        if (pressed)
            pressed(key, sagBefore, baseBefore);
    }
    if (column == 0)
        return true;
    // Saved after the keys, which may change the terms, and before the cut build replaces them.
    viewerConeSag = coneSag;
    viewerConeBase = coneBase;
    buildPeelMeshAt(radiusX, radiusY, radiusZ, sliceCount, bandCount, columns);
    if (!meshPresent()) {
        // The failed build gave back all it had and left the cone terms alone.
        buildPeelMesh(radiusX, radiusY, radiusZ, sliceCount, bandCount);
        refusal = "no memory to peel inside the turn: " + turnsText(turns) + " shown";
        return false;
    }
    // Set only once the columns are laid; after a failed build it stays 0, matching the whole
    // turns shown.
    peelColumnsLifted = column;
    return true;
}

// Where a peel position can be reached from, and by which keys: the whole
// turns by the viewer's own "u" and "d" (so that what a page or a tool shows
// is what those keys give, and a link can record them), the columns of the
// turn after them by the continuous peel (mesh/partialPeel.h).
#pragma once

#include <cstdint>
#include <functional>
#include <string>
#include <vector>

#include "input/keyText.h"

// The peel state the keys move: turns peeled, the step of one "u" or "d",
// and the bands, which bound the turns.
struct PeelKeysState {
    std::int32_t turns, step, bands;
};
PeelKeysState currentPeelKeysState();

// The "u" or "d" presses, each of which changes the turns, that take the
// turns from state.turns to target: straight there in steps of state.step,
// or else down to 0 (where "d" stops) and up in steps from there. False, with
// the reason in words, when no such presses exist (a target past the bands'
// most, or off the step's grid, or a step of 0). Leaves state as the keys
// would leave it.
bool planPeelKeys(PeelKeysState& state, std::int32_t target, std::vector<KeyPress>& keys,
                  std::string& refusal);

// A peel position p (K whole turns and j of the d = sliceCount columns of
// the next, p = K + j/d, rounded to the nearest column) as columns K*d + j,
// when the bands allow it: K at most the most turns, and j > 0 only before
// them. False with the reason in words otherwise (not a number, below 0,
// past the most). The keys' step is planPeelKeys's to check.
bool peelColumnsFor(double position, std::int32_t slices, const PeelKeysState& state,
                    std::int64_t& columns, std::string& refusal);

// The most columns reachable from the state: the bands' most turns when the
// step can reach them, else the most reachable turns and all but the last
// column of the turn after them.
std::int64_t mostPeelColumns(std::int32_t slices, const PeelKeysState& state);

// The mesh the viewer's keys left, again, after a peel inside a turn: its
// cone terms back and the viewer's build made (a key must find the scene
// that the keys alone give). Nothing when the mesh is already the viewer's.
void clearPeelColumns();

// Moves the peel to `columns` (as peelColumnsFor gives them): the mesh made
// the viewer's again, the planned "u" and "d" pressed under the tools'
// limits (pressKeyWithinLimits), each handed to pressed once it is, with the
// cone terms from before it; then the columns laid (buildPeelMeshAt) and
// kept in peelColumnsLifted. False with the reason in words: no plan, a key
// refused (the keys before it stay pressed), or no memory for the columns
// (the whole turns are then shown).
using PeelKeyPressed = std::function<void(const KeyPress& key, float sagBefore, float baseBefore)>;
bool movePeelTo(std::int64_t columns, const PeelKeyPressed& pressed, std::string& refusal);

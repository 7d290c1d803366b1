// The companion tools' start: the keys of --keys checked up front, then the
// viewer's first mesh and the keys, with the tools' exit statuses for what can
// go wrong.
#pragma once

#include <string>
#include <vector>

#include "input/keyReplay.h"

// --keys SEQ read into keys: false with the parser's one-line message in
// error (a usageFailure). Each key written that the viewer answers in no
// state gets a warning line "PROGRAM: '6' is no key of the viewer; did you
// mean u*16?" on standard error; the run goes on.
bool readToolKeys(const char* program, const std::string& text, std::vector<KeyPress>& keys,
                  std::string& error);

// Before any mesh is built: a dry run over the keys (measureKeys), which
// refuses a sequence past the mesh or the work limit at once, and gives the
// work the keys will do. Returns 0, or usageFailure with the one-line
// message in error.
int checkKeysUpFront(const std::vector<KeyPress>& keys, KeysWork& work, std::string& error);

// The viewer's first mesh, from the settings as they stand (the start-up
// values, in a tool), then the keys, as in the viewer. Returns 0, or the
// tools' exit status for the failure with its one-line message in error:
// usageFailure for keys past a limit, runFailure when memory runs out or a
// mesh would leave too little of it to draw (memory/meshRoom.h; the program's
// drawingMemory says what its drawing takes).
int buildMeshAndReplayKeys(const std::vector<KeyPress>& keys, std::string& error);

// Interrupts while the output routine has files pending: SIGINT, SIGTERM,
// SIGHUP and SIGQUIT put the complete files in place (unless the run asked
// for none), remove named temporary files of unfinished ones, and end the
// process as the signal would have.
#pragma once

#include <signal.h>

#include <atomic>

namespace outputFiles {

// Set for files that only make sense together: an interrupt places none.
extern std::atomic<bool> placeNoneOnInterrupt;

sigset_t interruptSet();

// The interrupts wait while it lives: no handler can fall between the steps
// of making or placing a file.
struct InterruptsHeld {
    sigset_t previous;
    InterruptsHeld();
    ~InterruptsHeld();
    InterruptsHeld(const InterruptsHeld&) = delete;
    InterruptsHeld& operator=(const InterruptsHeld&) = delete;
};

// Once, before the first file: the interrupt handler (not for a signal the
// process was started with ignored, as under nohup or in a background job),
// errors in place of SIGPIPE and SIGXFSZ, and as many descriptors as the
// process may have, one for each unnamed file of a long run.
void guardSignals();

}  // namespace outputFiles

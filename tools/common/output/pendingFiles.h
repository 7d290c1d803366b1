// The files of a run on their way to their place, and the interrupts that
// may come while they are: the records the parts of the output routine
// (outputFile.h) share, and the handler that reads them.
#pragma once

#include <signal.h>
#include <sys/types.h>

#include <atomic>
#include <string>
#include <vector>

namespace outputFiles {

// The files of a run on their way to their place, as the parts of the
// output routine (outputFile.h) share them: each file's record, the list the
// interrupt handler reads, the run's order of commit, and the descriptors
// held open for them.
//
// A file's new contents are written to a temporary file first. On Linux that
// file has no name at all (O_TMPFILE): it is only linked into place once
// complete, and vanishes with the process if anything, even SIGKILL, ends it
// before. Where a file system cannot make such files, or descriptors run
// short, it is a hidden file beside the target, removed by the interrupt
// handler.
//
// The handler may run at any moment, in any thread (the shot tool's renderer
// has threads of its own), so it reads only what is published whole: a list
// linked through atomics, newest first, whose entries are never freed while
// the process lives, and a state per entry that both sides change with one
// atomic operation. Paths are plain C strings made before the entry is
// published. The list grows by one entry per file written (a few thousand
// at most), so keeping settled entries costs little.

enum : int { fileWriting, fileComplete, fileSettled };

// How a complete file takes its name: linked or renamed to a name that did
// not exist, renamed over an existing file, or copied into the existing file
// (which keeps everything it is but its contents).
enum class Placement { create, replace, inPlace };

struct PendingFile {
    // Read by the handler; fixed before the entry is published.
    Placement placement = Placement::create;
    int fd = -1;               // the unnamed file, open until placed; -1 for a named one
    char* procPath = nullptr;  // "/proc/self/fd/N" of fd: the name it can be linked from
    char* tempPath = nullptr;  // the named temporary file, or the hidden name an
                               // unnamed one is linked at on its way over a file
    char* finalPath = nullptr; // the target, links followed
    std::atomic<int> state{fileWriting};
    PendingFile* next = nullptr;

    // The run's own bookkeeping.
    std::string name;           // the path as given, for messages
    std::string note;           // why it is written in place
    dev_t device = 0;           // the file that holds the new contents at
    ino_t inode = 0;            //   finalPath once placed
    bool placed = false;        // finalPath changed
    bool created = false;       //   from no file at all
    int previousFd = -1;        // what finalPath held before, for putting it back
};

// Every entry published, newest first: what the interrupt handler walks.
extern std::atomic<PendingFile*> pendingFiles;
// This run's files not yet settled, oldest first: the order of commit.
extern std::vector<PendingFile*> stagedFiles;

// Descriptors this routine keeps open (unnamed files, contents set aside),
// and how many it may: the rest of the process's limit stays free for the
// libraries and for the commit's own.
extern long heldDescriptors;
extern long descriptorLimit;
constexpr long descriptorReserve = 64;
// Whether an unnamed file can be linked into place through /proc.
extern bool unnamedFilesLinkable;

// Closes a descriptor counted in heldDescriptors and sets it to -1; nothing
// for -1.
void closeHeld(int& fd);

// A new entry for a file written to finalPath. It is published to the
// handler once its file exists.
PendingFile* newEntry(const std::string& name, const std::string& finalPath, Placement placement);
void publish(PendingFile* file);
// An entry that never got a file, and so was never published.
void forgetEntry(PendingFile* file);

// Ends a file's part in the run: its descriptors closed, its temporary file
// removed where it was not placed.
void settle(PendingFile* file);

// Interrupts while the output routine has files pending: SIGINT, SIGTERM,
// SIGHUP and SIGQUIT put the complete files in place (unless the run asked
// for none), remove named temporary files of unfinished ones, and end the
// process as the signal would have.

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

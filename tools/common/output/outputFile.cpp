// The output routine's public face (outputFile.h), made of its parts: the
// files on their way and the interrupts (pendingFiles.h), staging their
// contents (stagingFiles.h), and placing them or putting back what they
// replaced (placingFiles.h). The notes of files written in place are kept
// here.
#include "outputFile.h"

#include <sys/stat.h>

#include <cerrno>
#include <cstring>
#include <vector>

#include "outputTarget.h"
#include "pendingFiles.h"
#include "placingFiles.h"
#include "stagingFiles.h"

using namespace outputFiles;

namespace {

// Notes of the files the last commit wrote in place.
std::vector<std::string> outputNotes;

}  // namespace

bool isStreamOutput(const std::string& path)
{
    struct stat status {};
    return namedDescriptor(path) >= 0 ||
           (stat(path.c_str(), &status) == 0 && !S_ISREG(status.st_mode) && !S_ISDIR(status.st_mode));
}

bool checkOutputTarget(const std::string& path, std::string& error)
{
    struct stat status {};
    if (namedDescriptor(path) >= 0 || stat(path.c_str(), &status) != 0 || !S_ISDIR(status.st_mode))
        return true;
    error = "cannot write " + outputName(path) + ": " + std::strerror(EISDIR);
    return false;
}

std::string outputName(const std::string& path)
{
    return path == "-" ? "standard output" : "'" + path + "'";
}

bool stageOutput(const std::string& path, const OutputWriter& write, std::string& error)
{
    guardSignals();
    int reason = 0;
    bool written = false;
    struct stat target {};
    std::string finalPath;
    if (const int fd = namedDescriptor(path); fd >= 0) {
        // A stream already open is not this program's to close.
        written = writeToDescriptor(fd, write, reason);
    } else if (stat(path.c_str(), &target) == 0) {
        if (S_ISDIR(target.st_mode)) {
            reason = EISDIR;
        } else if (!S_ISREG(target.st_mode)) {
            written = writeInPlace(path, target, write, reason);
        } else if (followLinks(path, finalPath, reason)) {
            // A link the system makes up (under /proc) may name no file that
            // could be replaced: such a file is written through the link.
            struct stat end {};
            if (lstat(finalPath.c_str(), &end) == 0 && end.st_dev == target.st_dev &&
                end.st_ino == target.st_ino)
                written = stageFile(path, finalPath, &target, write, reason);
            else
                written = writeInPlace(path, target, write, reason);
        }
    } else if (errno != ENOENT) {
        reason = errno;
    } else if (followLinks(path, finalPath, reason)) {
        // A new name, or a link to one: the link's target is made.
        written = stageFile(path, finalPath, nullptr, write, reason);
    }
    if (!written)
        error = "cannot write " + outputName(path) + ": " + std::strerror(reason);
    return written;
}

void placeNoOutputOnInterrupt()
{
    placeNoneOnInterrupt.store(true);
}

bool commitOutputs(std::string& error)
{
    const InterruptsHeld held;
    outputNotes.clear();
    std::size_t failed = stagedFiles.size();
    int reason = 0;
    for (std::size_t i = 0; i < stagedFiles.size(); ++i) {
        PendingFile* file = stagedFiles[i];
        // Claimed before it is placed: an interrupt in another thread
        // leaves it to this loop.
        if (file->state.exchange(fileSettled) != fileComplete)
            continue;
        if (!placeFile(file, reason)) {
            failed = i;
            break;
        }
    }
    if (failed == stagedFiles.size()) {
        for (PendingFile* file : stagedFiles) {
            if (!file->note.empty())
                outputNotes.push_back(file->note);
            settle(file);
        }
        stagedFiles.clear();
        return true;
    }

    // All or nothing: what this run changed so far is put back, and the
    // message names every file where that could not be done.
    error = "cannot write " + outputName(stagedFiles[failed]->name) + ": " + std::strerror(reason);
    std::string notPutBack;
    for (std::size_t i = 0; i <= failed; ++i)
        if (!putBack(stagedFiles[i]))
            notPutBack += (notPutBack.empty() ? "" : ", ") + outputName(stagedFiles[i]->name);
    if (!notPutBack.empty())
        error += "; already replaced and not put back: " + notPutBack;
    discardOutputs();
    return false;
}

void discardOutputs()
{
    for (PendingFile* file : stagedFiles)
        settle(file);
    stagedFiles.clear();
}

bool writeOutput(const std::string& path, const OutputWriter& write, std::string& error)
{
    return stageOutput(path, write, error) && commitOutputs(error);
}

std::vector<std::string> takeOutputNotes()
{
    std::vector<std::string> notes;
    notes.swap(outputNotes);
    return notes;
}

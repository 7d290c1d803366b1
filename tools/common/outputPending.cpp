/*
 * Keeps the records of output files between their creation and their settling, in a list that the
 * interrupt handler can walk while the run adds to it.
 */
#include "outputPending.h"

#include <unistd.h>

#include <cstdlib>
#include <cstring>

namespace outputFiles {

std::atomic<PendingFile*> pendingFiles{nullptr};
std::vector<PendingFile*> stagedFiles;
long heldDescriptors = 0;
long descriptorLimit = 1024;
bool unnamedFilesLinkable = false;

void closeHeld(int& fd)
{
    if (fd < 0)
        return;
    close(fd);
    fd = -1;
    --heldDescriptors;
}

PendingFile* newEntry(const std::string& name, const std::string& finalPath, Placement placement)
{
    auto* file = new PendingFile;
    file->placement = placement;
    file->name = name;
    file->finalPath = strdup(finalPath.c_str());
    return file;
}

void publish(PendingFile* file)
{
    // The link is set before the entry becomes the head, so a reader never meets a half-linked
    // list.
    file->next = pendingFiles.load();
    pendingFiles.store(file);
}

void forgetEntry(PendingFile* file)
{
    std::free(file->finalPath);
    std::free(file->tempPath);
    std::free(file->procPath);
    delete file;
}

void settle(PendingFile* file)
{
    file->state.store(fileSettled);
    // Tested before closeHeld() sets fd to -1: an open fd means tempPath is not a named temporary
    // file to remove.
    if (!file->placed && file->fd < 0 && file->tempPath != nullptr)
        unlink(file->tempPath);
    closeHeld(file->fd);
    closeHeld(file->previousFd);
}

}  // namespace outputFiles

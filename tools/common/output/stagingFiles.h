// Writing a file's new contents before anything takes its name: the bytes
// into descriptors, and the temporary or scratch file that holds them.
#pragma once

#include <sys/stat.h>

#include <string>

#include "outputFile.h"

namespace outputFiles {

// Bytes into descriptors: a file's contents through the tools' writers, a
// copy of one file's contents into another, and the targets written where
// they stand (devices, FIFOs, sockets, the streams the program was given).
// Each keeps the system's reason of the first failed write.

// Runs write() on a stream over fd and flushes it; the descriptor stays open.
bool fill(int fd, const OutputWriter& write, int& reason);

// Copies everything in from (from its start, whatever its position) to the
// position of to.
bool copyContents(int from, int to, int& reason);

// Opens what path names (a socket: connects to it) and writes it there.
bool writeInPlace(const std::string& path, const struct stat& status, const OutputWriter& write,
                  int& reason);

// A descriptor the program was started with, written where it stands.
bool writeToDescriptor(int fd, const OutputWriter& write, int& reason);

// Staging: a file's new contents written completely before anything takes
// its name, in a temporary file beside the target, or, for a file that must
// be written in place, in a private scratch file.

// A hidden name in folder for a file of the given name: ".NAME.XXXXXX", the
// name shortened where the whole would be longer than a file name may be.
std::string hiddenName(const std::string& folder, const std::string& name);

// A private file in the scratch folder (TMPDIR, or /tmp) that no other name
// leads to: unnamed where the file system allows, or else named and its
// name removed at once (signals held in between).
int openScratch(int& reason);

// Writes the new contents of the regular file (or new name) finalPath to a
// temporary file and leaves it pending. An existing file is replaced by a
// new one with its owner, mode and attributes where that can be done;
// where it cannot, its new contents wait in a scratch file to be copied into
// it, as the shell's ">" would write it.
bool stageFile(const std::string& name, const std::string& finalPath, const struct stat* existing,
               const OutputWriter& write, int& reason);

}  // namespace outputFiles

// Bytes into descriptors: a file's contents through the tools' writers, a
// copy of one file's contents into another, and the targets written where
// they stand (devices, FIFOs, sockets, the streams the program was given).
// Each keeps the system's reason of the first failed write.
#pragma once

#include <sys/stat.h>

#include <string>

#include "outputFile.h"

namespace outputFiles {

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

}  // namespace outputFiles

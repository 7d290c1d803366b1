// What an --output path names, found before anything is written: the
// folder and file name it splits into, where its symbolic links lead, and
// whether it names one of the descriptors the program was started with.
#pragma once

#include <string>

// "a/b/c" splits into "a/b" and "c"; "c" into "." and "c"; "/c" into "/"
// and "c".
std::string directoryOf(const std::string& path);
std::string baseNameOf(const std::string& path);

// Follows path while it is a symbolic link, as the system would (40 links at
// most), and gives the name it ends on, which may not exist. A relative link
// is taken from the link's own directory.
bool followLinks(std::string path, std::string& resolved, int& reason);

// The number of the descriptor path names among this process's own: "-"
// (standard output), /dev/stdout, /dev/stderr, /dev/stdin, /dev/fd/N,
// /proc/self/fd/N, or a link to one of these. The system shows such a name
// as a link to the file behind the descriptor, but the name means the
// stream already open, with its position and its append mode. -1 when path
// names no descriptor.
int namedDescriptor(const std::string& path);

// Whether descriptor fd was open when the program started: handed over by
// whoever started it (a shell's redirections), not opened since by a
// library for its own use.
bool openAtStart(int fd);

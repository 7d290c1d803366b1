// Writing the tools' output files (PNG, OBJ, PLY alike), whatever the target
// of --output is:
//
//   - a name that does not exist yet: the contents go to a temporary file in
//     the same directory, with no name at all where the system allows
//     (O_TMPFILE), which is linked to the name once complete, so that a
//     reader never sees half a file. It gets 0666 less the umask (or the
//     folder's default access list), as any new file;
//   - an existing regular file: refused with the system's reason where this
//     user may not write it, as the shell's ">" refuses it. Otherwise a new
//     file, given the old one's owner, group, mode and extended attributes
//     (its access control list among them), is renamed over it once
//     complete. Where that cannot be done (a folder this user may not write
//     or whose sticky bit forbids it, an owner or attribute this user may
//     not give a new file), or must not (a file with other hard links, whose
//     every name is to show the new contents, as with ">"), the contents are
//     copied into the file itself at commit, and a note says it was not
//     replaced atomically. What the file held is copied aside first, to the
//     scratch folder (TMPDIR, or /tmp); where that copy cannot be made, the
//     file is left exactly as it was and the commit fails with the reason;
//   - a symbolic link: followed, and its final target written as above (a
//     dangling link creates its target);
//   - "-", /dev/stdout, /dev/stderr, /dev/fd/N, /proc/self/fd/N: the stream
//     the program was given, written in place where it stands, never the
//     file behind it (which a shell may have opened to append);
//   - anything else that exists (a character device such as /dev/null, a
//     FIFO, a socket): opened (a socket: connected to) and written in place,
//     never replaced;
//   - a directory: refused.
//
// Files stay pending until commitOutputs(): a run that writes several files
// (numbered frames) puts them all in place at its end, or none: if one
// cannot be placed, those placed before it are put back as they were (new
// ones removed, replaced ones given their previous contents again), and the
// message names any that could not be. Until then an interrupt (SIGINT,
// SIGTERM, SIGHUP, SIGQUIT) puts the complete files in place, removes any
// named temporary file, and ends the process as that signal would have; an
// unnamed temporary file goes with the process whatever ends it. Writing
// also ignores SIGPIPE and SIGXFSZ from then on, so that a closed pipe or a
// file-size limit is an error with its reason rather than a silent end.
//
// Every failure leaves a one-line message "cannot write 'PATH': REASON", with
// the system's own words for the reason.
#pragma once

#include <cstdio>
#include <functional>
#include <string>
#include <vector>

// Fills a stream with a file's contents; false when a write failed (the
// reason is taken from the failed write itself).
using OutputWriter = std::function<bool(std::FILE*)>;

// A stream already open ("-", /dev/stdout ...), or something that exists,
// links followed, and is neither a regular file nor a directory: a target
// written in place, that takes one stream of bytes after another rather than
// one file per name.
bool isStreamOutput(const std::string& path);

// False, with the message a write would give, when path names a directory
// (links followed): a check to make before the work of a run.
bool checkOutputTarget(const std::string& path, std::string& error);

// PATH as messages name it: quoted, or "standard output" for "-".
std::string outputName(const std::string& path);

// Writes path through write(). A stream target is written at once; a file
// target is left pending as a complete temporary file (or, for a file to be
// written in place, a private copy of its new contents). Returns false with a
// one-line reason in error; the temporary file of that path is then gone.
bool stageOutput(const std::string& path, const OutputWriter& write, std::string& error);

// From now on an interrupt before the commit puts no file in place, complete
// or not: for files that are of use only together (an OBJ and its material
// file).
void placeNoOutputOnInterrupt();

// Puts every pending file in place, in the order staged. If one cannot be,
// those of this call already in place are put back as they were, all still
// pending are removed, and error says why (and which files, if any, could
// not be put back).
bool commitOutputs(std::string& error);

// One line for each file the last commit wrote in place rather than replaced
// ("'PATH' was written in place, not replaced atomically: WHY: REASON"), for
// the tool to show; a note, not a failure.
std::vector<std::string> takeOutputNotes();

// Removes every pending temporary file.
void discardOutputs();

// stageOutput() and commitOutputs() of one file.
bool writeOutput(const std::string& path, const OutputWriter& write, std::string& error);

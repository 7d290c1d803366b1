// Writing the tools' output files (PNG, OBJ, PLY alike), whatever the target
// of --output is:
//
//   - a regular file, or a name that does not exist yet: the contents go to a
//     hidden temporary file in the same directory, which is renamed over the
//     name once complete, so that a reader never sees half a file. An
//     existing file keeps its permission bits; a new one gets 0666 less the
//     umask;
//   - a symbolic link: followed, and its final target written as above (a
//     dangling link creates its target);
//   - "-": standard output, written in place;
//   - anything else that exists (a character device such as /dev/null, a
//     FIFO, a socket): opened (a socket: connected to) and written in place,
//     never replaced;
//   - a directory: refused.
//
// Temporary files stay pending until commitOutputs(): a run that writes
// several files (numbered frames) puts them all in place at its end, or none.
// Until then an interrupt (SIGINT, SIGTERM, SIGHUP) removes the temporary
// files of files not yet complete, puts the complete ones in place, and ends
// the process as that signal would have. Writing also ignores SIGPIPE and
// SIGXFSZ from then on, so that a closed pipe or a file-size limit is an
// error with its reason rather than a silent end.
//
// Every failure leaves a one-line message "cannot write 'PATH': REASON", with
// the system's own words for the reason.
#pragma once

#include <cstdio>
#include <functional>
#include <string>

// Fills a stream with a file's contents; false when a write failed (the
// reason is taken from the failed write itself).
using OutputWriter = std::function<bool(std::FILE*)>;

// "-", or something that exists, links followed, and is neither a regular
// file nor a directory: a target written in place, that takes one stream of
// bytes after another rather than one file per name.
bool isStreamOutput(const std::string& path);

// False, with the message a write would give, when path names a directory
// (links followed): a check to make before the work of a run.
bool checkOutputTarget(const std::string& path, std::string& error);

// PATH as messages name it: quoted, or "standard output" for "-".
std::string outputName(const std::string& path);

// Writes path through write(). A stream target is written at once; a file
// target is left pending as a complete temporary file. Returns false with a
// one-line reason in error; the temporary file of that path is then gone.
bool stageOutput(const std::string& path, const OutputWriter& write, std::string& error);

// Renames every pending file into place, in the order staged. If one cannot
// be, those of this call already in place and all still pending are removed,
// and error says why.
bool commitOutputs(std::string& error);

// Removes every pending temporary file.
void discardOutputs();

// stageOutput() and commitOutputs() of one file.
bool writeOutput(const std::string& path, const OutputWriter& write, std::string& error);

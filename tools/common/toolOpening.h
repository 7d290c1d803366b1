// What both tools do alike around their own work: every line they print
// begins with the program's name; --help and --version answer before any
// work; --output names a file; the files of a run are put in place with
// their notes, or none; and a run that runs out of memory ends in words.
#pragma once

#include <functional>
#include <string>

// The program's name ("zorvel-peel-shot"), defined by each tool.
extern const char* const programName;

// "PROGRAM: message" on standard error; gives back status, for
// "return fail(...)".
int fail(int status, const std::string& message);

// --help (or -h) and --version, read among the other options.
struct OpeningFlags {
    bool help = false;
    bool version = false;
};
// True when arg is one of them (then noted in flags).
bool readOpeningFlag(const std::string& arg, OpeningFlags& flags);
// Once the options are read: the usage text, or the program's name and
// version, on standard output. True when one was shown: the run ends there
// with status 0.
bool answerOpening(const OpeningFlags& flags, const char* usageText);

// --output's value, a file's name: false with the message for an empty one
// or one ending in '/'.
bool readOutputPath(const std::string& value, std::string& output, std::string& error);

// The staged files put in place, each note of one written in place printed;
// or, when staging or placing failed, none of them (error says why).
bool placeOutputs(bool staged, std::string& error);

// Runs the work of a run; memory running out on the way (keys can ask for a
// mesh far larger than memory, "N*100000") ends it with runFailure and
// "out of memory" rather than ending the process.
int runOutOfMemoryGuarded(const std::function<int()>& work);

/*
 * Collects the opening flags while options are read and answers them in a separate step, then
 * settles how a run ends: placed files, or a status with one line on standard error.
 */
#include "toolOpening.h"

#include <cstdio>
#include <new>

#include "commandLine.h"
#include "outputFile.h"
#include "zorvelVersion.h"

int fail(int status, const std::string& message)
{
    std::fprintf(stderr, "%s: %s\n", programName, message.c_str());
    return status;
}

bool readOpeningFlag(const std::string& arg, OpeningFlags& flags)
{
    if (arg == "--help" || arg == "-h")
        flags.help = true;
    else if (arg == "--version")
        flags.version = true;
    else
        return false;
    return true;
}

bool answerOpening(const OpeningFlags& flags, const char* usageText)
{
    // Help wins when both flags are set.
    if (flags.help)
        std::fputs(usageText, stdout);
    else if (flags.version)
        std::printf("%s %s\n", programName, zorvelVersion);
    return flags.help || flags.version;
}

bool readOutputPath(const std::string& value, std::string& output, std::string& error)
{
    // Emptiness is tested first because back() on an empty string is undefined. "out/" is refused
    // and "out/a.obj" passes; a refusal leaves output unchanged.
    if (value.empty() || value.back() == '/') {
        error = "--output must name a file, not '" + value + "'";
        return false;
    }
    output = value;
    return true;
}

bool placeOutputs(bool staged, std::string& error)
{
    // When staged is false, commitOutputs is never called, so error still holds the staging
    // message.
    if (!staged || !commitOutputs(error)) {
        discardOutputs();
        return false;
    }
    for (const std::string& note : takeOutputNotes())
        std::fprintf(stderr, "%s: %s\n", programName, note.c_str());
    return true;
}

int runOutOfMemoryGuarded(const std::function<int()>& work)
{
    // Exceptions other than bad_alloc pass through to the caller.
    try {
        return work();
    } catch (const std::bad_alloc&) {
        return fail(runFailure, "out of memory");
    }
}

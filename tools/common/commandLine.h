// The command-line options of the companion tools, read one at a time.
#pragma once

#include <initializer_list>
#include <string>

// Exit statuses of the companion tools: a wrong option, value or key sequence
// (or one past the limits), and a run that could not make or write its result.
constexpr int usageFailure = 2;
constexpr int runFailure = 1;

// Reads the option at argv[i], written "--name value" or "--name=value", and
// leaves i on the last word it used. Returns false with a one-line error when
// the word is not one of `names` or its value is missing.
bool readOption(int argc, char** argv, int& i, std::initializer_list<const char*> names,
                std::string& name, std::string& value, std::string& error);

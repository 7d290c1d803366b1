/*
 * Matches one command-line word against the caller's option names and takes its value from the
 * same word or the next, advancing i only in the second case.
 */
#include "commandLine.h"

bool readOption(int argc, char** argv, int& i, std::initializer_list<const char*> names,
                std::string& name, std::string& value, std::string& error)
{
    const std::string arg = argv[i];
    const std::size_t equals = arg.find('=');
    // Splits at the first '=' only, so "--out=a=b" gives value "a=b"; "-o=x" is looked up whole.
    const bool inlineValue = arg.rfind("--", 0) == 0 && equals != std::string::npos;
    name = inlineValue ? arg.substr(0, equals) : arg;
    bool known = false;
    for (const char* option : names)
        known = known || name == option;
    if (!known) {
        error = arg.rfind("-", 0) == 0 ? "unknown option '" + arg + "' (see --help)"
                                       : "unexpected argument '" + arg + "' (see --help)";
        return false;
    }
    if (inlineValue) {
        value = arg.substr(equals + 1);
    } else if (i + 1 < argc) {
        value = argv[++i];
    } else {
        error = "option " + name + " needs a value (see --help)";
        return false;
    }
    return true;
}

// The names of the film formats, for --format and --output: kept
// apart from the encoders so that a build without them still reads them.
#include <algorithm>
#include <cctype>

#include "filmFile.h"

FilmFormat filmFormatNamed(const std::string& name)
{
    std::string lower = name;
    std::transform(lower.begin(), lower.end(), lower.begin(), [](unsigned char c) { return char(std::tolower(c)); });
    if (lower == "mp4")
        return FilmFormat::mp4;
    if (lower == "webm")
        return FilmFormat::webm;
    if (lower == "gif")
        return FilmFormat::gif;
    return FilmFormat::none;
}

// The shot tool built without FFmpeg's libraries: it writes pictures, and
// refuses films in words before any work.
#include "filmFile.h"

bool filmsAvailable()
{
    return false;
}

bool writeFilm(const FilmShape&, const FilmFrames&, const FilmProgress&, std::FILE*, std::string& error)
{
    error = "this build writes no films";
    return false;
}

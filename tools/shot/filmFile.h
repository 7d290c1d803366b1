// A film of the shot tool's frames, encoded one frame at a time as they are
// drawn: H.264 in MP4, VP9 in WebM, or an animated GIF with a palette made
// from the film itself. No picture is kept past its own encoding, so the
// memory a film takes is the encoder's and the muxer's, whatever the number
// of frames (bench/filmMemory.cpp measures it).
//
// The film is written to a private scratch file that has no name (the
// encoders go back in what they wrote: the MP4's index is moved to the
// front, the WebM's lengths filled in) and then copied whole into the
// stream it is for, which the tools' output routine stages and places.
#pragma once

#include <cstdint>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

enum class FilmFormat { none, mp4, webm, gif };

// "mp4", "webm" or "gif" (as --format or an extension gives it, any case);
// none for anything else.
FilmFormat filmFormatNamed(const std::string& name);

constexpr int minFilmFps = 1;
constexpr int maxFilmFps = 60;
constexpr int defaultFilmFps = 30;

struct FilmShape {
    FilmFormat format = FilmFormat::none;
    int width = 0;
    int height = 0;
    int fps = defaultFilmFps;
    long frames = 1;
};

// Draws frame `frame` (0 to frames - 1) as tightly packed 8-bit RGB rows,
// top row first. A GIF asks for every frame twice, in order, once for its
// palette and once to encode it: the same frame must come out the same.
using FilmFrames = std::function<bool(long frame, std::vector<std::uint8_t>& rgb, std::string& error)>;

// After each frame encoded (or, for the GIF's palette, looked at): steps
// done of steps in all.
using FilmProgress = std::function<void(long done, long total)>;

// Whether this build has the encoders at all (FFmpeg's libraries).
bool filmsAvailable();

// Encodes the film and copies it to out. Returns false with a one-line
// reason in error; nothing is then said of what reached out.
bool writeFilm(const FilmShape& shape, const FilmFrames& frames, const FilmProgress& progress,
               std::FILE* out, std::string& error);

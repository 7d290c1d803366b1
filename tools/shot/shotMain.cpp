// zorvel-peel-shot: the picture the viewer would show after a run of keys,
// drawn with no window system at all and written as a PNG file.
//
// It starts like the viewer (lights, projection for the picture's size, the
// first mesh), presses the keys through the viewer's own key handlers and
// draws with the viewer's own frame routine into an offscreen GL context.
// The picture can be seen through the page's zoom and shift, or fitted to
// the whole model, as the browser page shows it.
#include <GL/gl.h>
#include <unistd.h>

#include <algorithm>
#include <cctype>
#include <chrono>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "memory/heapTuning.h"
#include "memory/meshRoom.h"
#include "app/camera.h"
#include "app/sceneState.h"
#include "app/startup.h"
#include "commandLine.h"
#include "filmFile.h"
#include "input/peelKeys.h"
#include "mesh/partialPeel.h"
#include "toolReplay.h"
#include "mesh/peelMesh.h"
#include "numberOption.h"
#include "offscreen.h"
#include "outputFile.h"
#include "pngFile.h"
#include "toolOpening.h"
#include "render/display.h"
#include "view/fitView.h"
#include "view/pictureView.h"

const char* const programName = "zorvel-peel-shot";

namespace {

// Numbered names have four digits, so a sequence lists in frame order.
constexpr long maxFrames = 9999;
// Pictures: one as large as 8192 x 8192 (a 192 MiB frame to read back), and
// all frames together no more pixels than 1024 frames of 1024 x 1024.
constexpr long long maxPicturePixels = 8192LL * 8192;
constexpr long long maxTotalPixels = 1024LL * 1024 * 1024;

constexpr const char* usageText =
    "Usage: zorvel-peel-shot [--keys SEQ] [--size WxH] [--output PATH] [--frames N]\n"
    "                        [--angles X,Y] [--view fit|window | --zoom Z --shift X,Y]\n"
    "                        [--peel P | --peel-from A --peel-to B]\n"
    "                        [--format png|mp4|webm|gif] [--fps F] [--film peel]\n"
    "\n"
    "Draws the picture the Zorvel Peel window shows after the keys SEQ, without\n"
    "any window system, and writes it as an RGB PNG file, or its frames as one\n"
    "film.\n"
    "\n"
    "  --keys SEQ     keys as pressed in the viewer (default: none). Every\n"
    "                 character is one key; <Up> <Down> <Left> <Right> <Space>\n"
    "                 name the keys without one; KEY*N presses a key N times;\n"
    "                 whitespace only separates. Example: \"u*8 <Down>*4 s*3 p\"\n"
    "  --size WxH     picture size in pixels (default: 620x160, the window's)\n"
    "  --output PATH  file to write (default: zorvel-peel.png)\n"
    "  --frames N     draw N frames (1 to 9999), one after another; with N > 1\n"
    "                 they are numbered before the extension: --output spin.png\n"
    "                 writes spin-0001.png, spin-0002.png ... The model only\n"
    "                 turns from frame to frame if the keys started the\n"
    "                 animation with \"a\", as in the viewer (default: 1)\n"
    "  --angles X,Y   the spin angles in degrees (-360 to 360), set after the\n"
    "                 keys, as the page's links set them; the first frame\n"
    "                 shows them, before any step of a running spin\n"
    "  --view VIEW    window: the window's own picture (the default); fit:\n"
    "                 zoomed and shifted to show the whole model with 5 %\n"
    "                 of the picture free on each side at every pair of\n"
    "                 spin angles, as the page starts; refused (status 2)\n"
    "                 for a model so large that turning brings it nearer\n"
    "                 than the near plane\n"
    "  --zoom Z       magnify the window's picture Z times about its centre\n"
    "                 (0.25 to 16; default 1)\n"
    "  --shift X,Y    then move it by X half-widths right and Y half-heights\n"
    "                 up (each -17 to 17; default 0,0)\n"
    "  --peel P       the peel at position P after the keys: P whole turns\n"
    "                 and a part of the next, to the nearest of its columns\n"
    "                 (2.5 peels two turns and half the third), the turns\n"
    "                 reached by u and d from the keys' state\n"
    "  --peel-from A  with --peel-to B, the frames' peel positions go from A\n"
    "  --peel-to B    to B in even steps, the strip coming off (or laid\n"
    "                 back) column by column over the --frames\n"
    "  --format F     png (the default), or a film of the --frames: mp4\n"
    "                 (H.264; an odd width or height is refused, not\n"
    "                 padded), webm (VP9) or gif (256 colours chosen from\n"
    "                 the whole film, at most 50 frames a second). Without\n"
    "                 --format the extension of --output chooses:\n"
    "                 --output spin.mp4 writes one film\n"
    "  --fps F        a film's frames a second, 1 to 60 (default 30)\n"
    "  --film peel    the standard film: the fruit tilted to show its top,\n"
    "                 peeled from no turn to a turn short of the most and\n"
    "                 laid back while it turns once, ten seconds that loop\n"
    "                 (any --keys are pressed first; default size 320x400,\n"
    "                 output zorvel-peel.mp4)\n"
    "  --help         show this text\n"
    "  --version      show the version of Zorvel Peel\n"
    "\n"
    "Exit status: 0 done, 1 the picture could not be made or written,\n"
    "2 a wrong option or value (--view fit of a model it cannot fit among\n"
    "them). A failed run leaves no file behind. On a terminal a film that\n"
    "takes longer than a second shows its progress on standard error.\n";

struct ShotOptions {
    std::string keys;
    int width = windowWidth;
    int height = windowHeight;
    // As given, for messages.
    std::string sizeText = std::to_string(windowWidth) + "x" + std::to_string(windowHeight);
    std::string output = "zorvel-peel.png";
    long frames = 1;
    bool anglesGiven = false;
    float angleX = 0.0f;
    float angleY = 0.0f;
    std::string viewName;     // --view as given, "" when absent
    bool zoomOrShift = false;  // --zoom or --shift given
    PictureView view;         // --zoom and --shift
    bool peelGiven = false;   // --peel
    float peel = 0.0f;
    bool peelFromGiven = false, peelToGiven = false;  // --peel-from, --peel-to
    float peelFrom = 0.0f, peelTo = 0.0f;
    std::string formatName;     // --format as given, "" when absent
    bool outputGiven = false;
    FilmFormat film = FilmFormat::none;  // the film to write, none for PNG
    bool fpsGiven = false;
    long fps = defaultFilmFps;
    bool peelFilm = false;     // --film peel
    bool sizeGiven = false;
    bool framesGiven = false;
    OpeningFlags opening;  // --help, --version
};

// The standard film of the peel: the fruit tipped 67 degrees toward the
// viewer so that its top, where the strip starts, faces them, turning once
// in ten seconds; the picture made smaller and moved down so that the cone
// of the furthest peel stands whole above the fruit at every turn. The fit
// of --view fit holds at every pair of angles and would leave the fruit a
// speck.
constexpr float peelFilmTilt = 67.0f;
constexpr PictureView peelFilmView{0.66f, 0.0f, -0.45f};
constexpr long peelFilmSeconds = 10;
constexpr int peelFilmWidth = 320;
constexpr int peelFilmHeight = 400;

// The extension of a path's file name ("spin.MP4": "MP4"), "" for none; the
// dot that starts a hidden name begins none.
std::string extensionOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    if (dot == std::string::npos || dot <= nameStart)
        return "";
    return path.substr(dot + 1);
}

// What to write, from --format and --output's extension, and what a film
// asks of the other options. False with the reason in error.
bool settleOutputKind(ShotOptions& options, std::string& error)
{
    const auto isPng = [](std::string name) {
        std::transform(name.begin(), name.end(), name.begin(), [](unsigned char c) { return char(std::tolower(c)); });
        return name == "png";
    };
    const std::string extension = extensionOf(options.output);
    const bool extensionKnown = isPng(extension) || filmFormatNamed(extension) != FilmFormat::none;
    if (!options.formatName.empty()) {
        options.film = filmFormatNamed(options.formatName);
        if (options.film == FilmFormat::none && !isPng(options.formatName)) {
            error = "--format wants png, mp4, webm or gif, not '" + options.formatName + "'";
            return false;
        }
        if (!options.outputGiven)
            options.output = std::string("zorvel-peel.") + (options.film == FilmFormat::none ? "png" : options.formatName);
        else if (extensionKnown && filmFormatNamed(extension) != options.film) {
            error = "--format " + options.formatName + " and --output " + options.output +
                    " name different formats; give one of them";
            return false;
        }
    } else if (options.outputGiven) {
        options.film = filmFormatNamed(extension);
    } else if (options.peelFilm) {
        options.film = FilmFormat::mp4;
        options.output = "zorvel-peel.mp4";
    }
    if (options.peelFilm) {
        if (!options.sizeGiven) {
            options.width = peelFilmWidth;
            options.height = peelFilmHeight;
            options.sizeText = std::to_string(peelFilmWidth) + "x" + std::to_string(peelFilmHeight);
        }
        if (!options.framesGiven)
            options.frames = peelFilmSeconds * options.fps;
        if (options.viewName.empty() && !options.zoomOrShift) {
            options.view = peelFilmView;
            options.zoomOrShift = true;
        }
    }
    if (options.film == FilmFormat::none) {
        // The standard film's frames as pictures: --fps counts them.
        if (options.fpsGiven && !options.peelFilm) {
            error = "--fps is a film's frame rate: give --output NAME.mp4, .webm or .gif, or --format";
            return false;
        }
        return true;
    }
    if (!filmsAvailable()) {
        error = "this zorvel-peel-shot was built without FFmpeg's libraries and writes no films";
        return false;
    }
    if (options.film == FilmFormat::mp4 && (options.width % 2 != 0 || options.height % 2 != 0)) {
        error = "--size " + options.sizeText + ": an MP4 film wants an even width and height (H.264 keeps "
                "one colour for every 2 x 2 pixels), like " + std::to_string(options.width + options.width % 2) +
                "x" + std::to_string(options.height + options.height % 2);
        return false;
    }
    // A GIF holds each frame's time in hundredths of a second, and players
    // show a frame of less than two for a tenth.
    if (options.film == FilmFormat::gif && options.fps > 50) {
        error = "--fps " + std::to_string(options.fps) + ": a GIF shows at most 50 frames a second "
                "(its frames last whole hundredths, two at least)";
        return false;
    }
    return true;
}

// Two numbers apart by a comma, each from -limit to limit.
bool parsePair(const std::string& text, float limit, float& first, float& second)
{
    return parseNumberPair(text, first, second) && std::fabs(first) <= limit && std::fabs(second) <= limit;
}

bool parseSize(const std::string& text, int& width, int& height, std::string& error)
{
    const std::size_t x = text.find('x');
    long w = 0;
    long h = 0;
    if (x == std::string::npos || !parseCount(text.substr(0, x), w) ||
        !parseCount(text.substr(x + 1), h)) {
        error = "--size wants WIDTHxHEIGHT in whole pixels, like 620x160, not '" + text + "'";
        return false;
    }
    if (w < 1 || h < 1) {
        error = "--size " + text + ": width and height must be at least 1";
        return false;
    }
    if (static_cast<long long>(w) * h > maxPicturePixels) {
        error = "--size " + text + ": more than " + std::to_string(maxPicturePixels) +
                " pixels (8192x8192)";
        return false;
    }
    width = static_cast<int>(w);
    height = static_cast<int>(h);
    return true;
}

bool parseOptions(int argc, char** argv, ShotOptions& options, std::string& error)
{
    for (int i = 1; i < argc; ++i) {
        if (readOpeningFlag(argv[i], options.opening))
            continue;
        std::string name, value;
        if (!readOption(argc, argv, i,
                        {"--keys", "--size", "--output", "--frames", "--angles", "--view", "--zoom", "--shift",
                         "--peel", "--peel-from", "--peel-to", "--format", "--fps", "--film"},
                        name, value, error))
            return false;

        if (name == "--keys") {
            options.keys = value;
        } else if (name == "--size") {
            if (!parseSize(value, options.width, options.height, error))
                return false;
            options.sizeText = value;
            options.sizeGiven = true;
        } else if (name == "--output") {
            if (!readOutputPath(value, options.output, error))
                return false;
            options.outputGiven = true;
        } else if (name == "--format") {
            options.formatName = value;
        } else if (name == "--fps") {
            if (!parseCount(value, options.fps) || options.fps < minFilmFps || options.fps > maxFilmFps) {
                error = "--fps wants a whole number of frames a second from " + std::to_string(minFilmFps) +
                        " to " + std::to_string(maxFilmFps) + ", not '" + value + "'";
                return false;
            }
            options.fpsGiven = true;
        } else if (name == "--film") {
            if (value != "peel") {
                error = "--film wants peel, the standard film of the peel, not '" + value + "'";
                return false;
            }
            options.peelFilm = true;
        } else if (name == "--angles") {
            if (!parsePair(value, 360.0f, options.angleX, options.angleY)) {
                error = "--angles wants two numbers of degrees from -360 to 360, like 12.5,-40, not '" +
                        value + "'";
                return false;
            }
            options.anglesGiven = true;
        } else if (name == "--view") {
            if (value != "fit" && value != "window") {
                error = "--view wants fit or window, not '" + value + "'";
                return false;
            }
            options.viewName = value;
        } else if (name == "--zoom") {
            if (!parseNumber(value, options.view.zoom) || !(options.view.zoom >= minPictureZoom) ||
                !(options.view.zoom <= maxPictureZoom)) {
                error = "--zoom wants a magnification from " + numberText(minPictureZoom) + " to " +
                        numberText(maxPictureZoom) + ", like 2 or 0.5, not '" + value + "'";
                return false;
            }
            options.zoomOrShift = true;
        } else if (name == "--shift") {
            if (!parsePair(value, maxPictureShift, options.view.shiftX, options.view.shiftY)) {
                error = "--shift wants two numbers from " + numberText(-maxPictureShift) + " to " +
                        numberText(maxPictureShift) + " apart by a comma, like 0.5,-0.25, not '" + value + "'";
                return false;
            }
            options.zoomOrShift = true;
        } else if (name == "--peel" || name == "--peel-from" || name == "--peel-to") {
            float position = 0.0f;
            if (!parseNumber(value, position)) {
                error = name + " wants a peel position in turns, like 3 or 2.5, not '" + value + "'";
                return false;
            }
            if (name == "--peel") {
                options.peelGiven = true;
                options.peel = position;
            } else if (name == "--peel-from") {
                options.peelFromGiven = true;
                options.peelFrom = position;
            } else {
                options.peelToGiven = true;
                options.peelTo = position;
            }
        } else {
            if (!parseCount(value, options.frames) || options.frames < 1 ||
                options.frames > maxFrames) {
                error = "--frames wants a whole number from 1 to " + std::to_string(maxFrames) +
                        ", not '" + value + "'";
                return false;
            }
            options.framesGiven = true;
        }
    }
    if (options.peelFromGiven != options.peelToGiven) {
        error = "--peel-from and --peel-to go together: the peel positions of the first frame and the last";
        return false;
    }
    if (options.peelGiven && options.peelFromGiven) {
        error = "--peel sets one position for every frame; give --peel, or --peel-from and --peel-to, not both";
        return false;
    }
    if (!options.viewName.empty() && options.zoomOrShift) {
        error = "--view " + options.viewName + " sets the zoom and the shift itself; give --view, or " +
                "--zoom and --shift, not both";
        return false;
    }
    if (options.peelFilm && (options.peelGiven || options.peelFromGiven || options.anglesGiven)) {
        error = "--film peel sets the peel and the angles of every frame; give it without --peel, "
                "--peel-from, --peel-to and --angles";
        return false;
    }
    return settleOutputKind(options, error);
}

// The picture's view in front of the projection that reshape set: GL's
// projection becomes picture x projection, so that every vertex is zoomed
// and shifted after the perspective, as the page's layer does it.
void applyPictureView(const PictureView& view)
{
    GLint mode = GL_MODELVIEW;
    glGetIntegerv(GL_MATRIX_MODE, &mode);
    glMatrixMode(GL_PROJECTION);
    GLfloat projection[16];
    glGetFloatv(GL_PROJECTION_MATRIX, projection);
    glLoadMatrixf(pictureMatrix(view).data());
    glMultMatrixf(projection);
    glMatrixMode(static_cast<GLenum>(mode));
}

// The limits on the work of a run, checked before any: the keys' own (the
// dry run of checkKeysUpFront), the pixels of every frame drawn, by a key or
// for --frames, and the frames' mesh drawn that often.
int checkWorkUpFront(const ShotOptions& options, const std::vector<KeyPress>& keys,
                     std::string& error)
{
    KeysWork work{};
    if (const int status = checkKeysUpFront(keys, work, error))
        return status;
    const long long picture = static_cast<long long>(options.width) * options.height;
    // A GIF's frames are drawn twice: for the palette, then to be encoded.
    const long drawn = options.frames * (options.film == FilmFormat::gif ? 2 : 1);
    const long long frames = work.framesDrawn + drawn;
    if (frames > maxTotalPixels / picture) {
        const std::string pixels = ": more than " + std::to_string(maxTotalPixels) + " pixels in all";
        if (work.framesDrawn == 0)
            error = "--frames " + std::to_string(options.frames) + " at --size " + options.sizeText +
                    pixels;
        else
            error = "--keys at --size " + options.sizeText + ": the keys draw up to " +
                    std::to_string(work.framesDrawn) + " frames and --frames adds " +
                    std::to_string(options.frames) + pixels;
        return usageFailure;
    }
    if (drawn * work.finalEntries > maxReplayEntries) {
        error = "--frames " + std::to_string(options.frames) + ": drawing a mesh of " +
                std::to_string(work.finalEntries) + " grid entries that often is more than " +
                std::to_string(maxReplayEntries) + " entries drawn";
        return usageFailure;
    }
    return 0;
}

// PATH with "-0001" before the extension of its file name, or at its end
// when the file name has none. The dot that starts a hidden name begins no
// extension: ".png" and "d/.png" number as ".png-0001", never as a name
// that begins with a dash.
std::string frameName(const std::string& path, long frame)
{
    const std::size_t slash = path.rfind('/');
    const std::size_t nameStart = slash == std::string::npos ? 0 : slash + 1;
    const std::size_t dot = path.rfind('.');
    const bool hasExtension = dot != std::string::npos && dot > nameStart;
    char number[24];
    std::snprintf(number, sizeof number, "-%04ld", frame);
    if (!hasExtension)
        return path + number;
    return path.substr(0, dot) + number + path.substr(dot);
}

// The peel position of each frame, 0 to frames - 1: --peel's, or from
// --peel-from to --peel-to in even steps, or for the standard film from 0 to
// the most (reached halfway) and back, so that the frame after the last
// would be the first again.
double framePeel(const ShotOptions& options, long frame, double most)
{
    if (options.peelFilm)
        return most * (1.0 - std::fabs(1.0 - 2.0 * double(frame) / double(options.frames)));
    if (options.peelGiven)
        return options.peel;
    if (options.frames == 1)
        return options.peelFrom;
    return options.peelFrom + (double(options.peelTo) - options.peelFrom) * double(frame) / double(options.frames - 1);
}

// The frames' peel positions in columns, checked against the scene the keys
// left: every one within the bands, its whole turns reached by u and d from
// the frame before. Returns 0, or usageFailure with the reason in error.
int peelColumnsOfFrames(const ShotOptions& options, std::vector<std::int64_t>& columns, std::string& error)
{
    columns.clear();
    if (!options.peelGiven && !options.peelFromGiven && !options.peelFilm)
        return 0;
    PeelKeysState state = currentPeelKeysState();
    // The standard film stops a turn short of the most: the last turn the
    // bands allow stands almost upright, a cylinder too wide for the picture.
    const std::int64_t mostColumns = mostPeelColumns(sliceCount, state);
    const double most = options.peelFilm ? double(std::max<std::int64_t>(0, mostColumns / sliceCount - 1))
                                         : double(mostColumns) / sliceCount;
    std::vector<KeyPress> plan;
    for (long frame = 0; frame < options.frames; ++frame) {
        const double position = framePeel(options, frame, most);
        std::int64_t at = 0;
        std::string refusal;
        if (!peelColumnsFor(position, sliceCount, state, at, refusal) ||
            !planPeelKeys(state, static_cast<std::int32_t>(at / sliceCount), plan, refusal)) {
            if (options.peelGiven)
                error = "--peel " + numberText(options.peel) + ": " + refusal;
            else if (options.peelFilm)
                error = "--film peel: frame " + std::to_string(frame + 1) + " at " + numberText(float(position)) +
                        ": " + refusal;
            else
                error = "--peel-from " + numberText(options.peelFrom) + " --peel-to " + numberText(options.peelTo) +
                        ": frame " + std::to_string(frame + 1) + " at " + numberText(float(position)) + ": " + refusal;
            return usageFailure;
        }
        columns.push_back(at);
    }
    return 0;
}

// The progress of a film on standard error, one line rewritten in place:
// only on a terminal, and only once the film has taken a second.
struct FilmProgressLine {
    bool terminal = isatty(STDERR_FILENO) == 1;
    std::chrono::steady_clock::time_point start = std::chrono::steady_clock::now();
    long shownPercent = -1;
};

void showFilmProgress(FilmProgressLine& line, long done, long total)
{
    if (!line.terminal)
        return;
    if (line.shownPercent < 0 && std::chrono::steady_clock::now() - line.start < std::chrono::seconds(1))
        return;
    const long percent = done * 100 / total;
    if (percent == line.shownPercent)
        return;
    line.shownPercent = percent;
    std::fprintf(stderr, "\r%s: film %3ld %% (step %ld of %ld)", programName, percent, done, total);
    std::fflush(stderr);
}

void endFilmProgress(const FilmProgressLine& line)
{
    if (line.shownPercent >= 0)
        std::fputc('\n', stderr);
}

// The frames as one film, staged and put in place as a whole: until it is
// complete there is no file of that name, and an earlier one stays as it
// was.
int writeFilmOutput(const ShotOptions& options, const FilmFrames& frames)
{
    const FilmShape shape{options.film, options.width, options.height, int(options.fps), options.frames};
    FilmProgressLine line;
    std::string filmError;
    const auto write = [&](std::FILE* file) {
        return writeFilm(
            shape, frames, [&](long done, long total) { showFilmProgress(line, done, total); }, file, filmError);
    };
    std::string error;
    const bool staged = stageOutput(options.output, write, error);
    endFilmProgress(line);
    if (!staged)
        return fail(runFailure, filmError.empty() ? error : filmError);
    if (!placeOutputs(true, error))
        return fail(runFailure, error);
    return 0;
}

// Everything after the options: the GL context, the viewer's start-up, the
// keys, the frames and the files. Files still pending when this ends are
// removed by the caller, whatever way it ends.
int makeShots(const ShotOptions& options, const std::vector<KeyPress>& keys)
{
    std::string error;
    if (const int status = checkWorkUpFront(options, keys, error))
        return fail(status, error);
    // The driver starts in openOffscreen; with too little room the kernel
    // would end the process there without a word. The first mesh is checked
    // once the driver has started, with the picture's size.
    const MeshRoom room = measureDriverStartRoom(0);
    if (room.left < room.needed)
        return fail(runFailure, "out of memory: " + driverStartRefusal(room));
    OffscreenLimits limits{};
    if (!openOffscreen(limits, error))
        return fail(runFailure, "no offscreen OpenGL: " + error);
    if (options.width > limits.maxWidth || options.height > limits.maxHeight ||
        static_cast<long long>(options.width) * options.height > limits.maxPixels)
        return fail(usageFailure, "--size " + options.sizeText +
                                      " is beyond what the renderer allows (at most " +
                                      std::to_string(limits.maxWidth) + "x" +
                                      std::to_string(limits.maxHeight) + ", " +
                                      std::to_string(limits.maxPixels) + " pixels)");
    if (!resizeOffscreen(options.width, options.height, error))
        return fail(runFailure, "no offscreen surface of " + options.sizeText + ": " + error);

    // The viewer's start-up, in its order, with this picture's size.
    setUpLightingAndProjection(options.width, options.height);
    // The meshes are built before the first frame, which costs more than a
    // later one: the driver's set-up, and the first touch of the picture's
    // colour and depth (8 bytes a pixel), with the frame read back and its
    // PNG (at most 8 more).
    drawingMemory = glDriverFirstDrawing;
    drawingMemory.fixedBytes += 16 * std::int64_t(options.width) * options.height;
    // A film's encoder keeps frames of its own to look ahead: H.264's rose
    // about 46 bytes a pixel over the process at 320 x 400 in
    // bench/filmMemory.cpp, VP9's and the GIF's less.
    if (options.film != FilmFormat::none)
        drawingMemory.fixedBytes += 48 * std::int64_t(options.width) * options.height;
    if (const int status = buildMeshAndReplayKeys(keys, error))
        return fail(status, error);
    std::vector<std::int64_t> peelColumns;
    if (const int status = peelColumnsOfFrames(options, peelColumns, error))
        return fail(status, error);
    if (options.anglesGiven) {
        angleX = options.angleX;
        angleY = options.angleY;
    }
    // Fit is taken of the model as the keys left it: its shape, turns and
    // lift; it holds at every pair of angles, so --angles and the frames of
    // a spin leave it as it is. With the peel moving it is taken of the model
    // peeled furthest, which stands highest on its cone. A model that some
    // angle brings nearer than the near plane cannot be fitted, and no
    // picture claims it is.
    if (!peelColumns.empty() && !movePeelTo(*std::max_element(peelColumns.begin(), peelColumns.end()), nullptr, error))
        return fail(runFailure, error);
    if (options.viewName == "fit") {
        const PictureFit fit = fitPictureView(lift, pictureAspect(options.width, options.height));
        if (!fit.holds)
            return fail(usageFailure,
                        "--view fit: the model reaches " + numberText(float(turningRadius())) +
                            " from the point it turns on, which stands " + numberText(modelDistance) +
                            " from the eye, so turning brings it nearer than the near plane at " +
                            numberText(float(viewNear)) + ": no zoom shows all of it at every angle");
        applyPictureView(fit.view);
    } else if (options.zoomOrShift)
        applyPictureView(options.view);

    // Frame `index` (from 0) drawn and read back. A film's second pass
    // starts again from the first frame's angles; its peel is each frame's
    // own, reached from wherever the last frame left it.
    const float startAngleX = angleX;
    const float startAngleY = angleY;
    const auto drawFrame = [&](long index, std::vector<std::uint8_t>& rgb, std::string& why) {
        if (index == 0) {
            angleX = startAngleX;
            angleY = startAngleY;
        }
        if (!peelColumns.empty() && !movePeelTo(peelColumns[std::size_t(index)], nullptr, why))
            return false;
        if (options.peelFilm) {
            angleX = startAngleX + peelFilmTilt;
            angleY = static_cast<float>(startAngleY + 360.0 * double(index) / double(options.frames));
            displayStill();
        } else if (index == 0 && options.anglesGiven)
            displayStill();
        else
            display();
        return readFrame(options.width, options.height, rgb, why);
    };

    if (options.film != FilmFormat::none)
        return writeFilmOutput(options, drawFrame);

    // Standard output, a device or a FIFO takes every frame in turn, one
    // PNG after another; only files get numbered names.
    const bool numbered = options.frames > 1 && !isStreamOutput(options.output);
    std::vector<std::uint8_t> rgb;
    std::vector<std::uint8_t> png;
    for (long frame = 1; frame <= options.frames; ++frame) {
        if (!drawFrame(frame - 1, rgb, error) || !encodePng(options.width, options.height, rgb, png, error))
            return fail(runFailure, error);
        const std::string path = numbered ? frameName(options.output, frame) : options.output;
        const auto write = [&](std::FILE* file) {
            return std::fwrite(png.data(), 1, png.size(), file) == png.size();
        };
        if (!stageOutput(path, write, error))
            return fail(runFailure, error);
    }
    if (!placeOutputs(true, error))
        return fail(runFailure, error);
    return 0;
}

}  // namespace

int main(int argc, char** argv)
{
    keepFreedHeapMemory();

    ShotOptions options;
    std::string error;
    if (!parseOptions(argc, argv, options, error))
        return fail(usageFailure, error);
    if (answerOpening(options.opening, usageText))
        return 0;
    std::vector<KeyPress> keys;
    if (!readToolKeys(programName, options.keys, keys, error))
        return fail(usageFailure, "--keys: " + error);

    const int status = runOutOfMemoryGuarded([&] { return makeShots(options, keys); });
    discardOutputs();
    closeOffscreen();
    return status;
}

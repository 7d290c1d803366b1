#include "pngFile.h"

#include <png.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <csetjmp>
#include <cstdio>
#include <cstdlib>
#include <cstring>

namespace {

std::string quoted(const std::string& path) { return "'" + path + "'"; }

std::string directoryOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    if (slash == std::string::npos)
        return ".";
    if (slash == 0)
        return "/";
    return path.substr(0, slash);
}

std::string baseNameOf(const std::string& path)
{
    const std::size_t slash = path.rfind('/');
    return slash == std::string::npos ? path : path.substr(slash + 1);
}

// libpng reports an error by calling this and never expects it to return:
// control goes back to the setjmp in encodePng.
void onPngError(png_structp png, png_const_charp message)
{
    auto* reason = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(reason, 256, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// Encodes the picture into an open file. Only plain data lives in this
// function's frame, so the long jump back from an error skips no destructor.
bool encodePng(std::FILE* file, int width, int height, png_bytep* rows, char* reason)
{
    png_structp png = png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, onPngError, onPngWarning);
    if (png == nullptr) {
        std::snprintf(reason, 256, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(png);
    if (info == nullptr) {
        png_destroy_write_struct(&png, nullptr);
        std::snprintf(reason, 256, "libpng could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(png))) {
        png_destroy_write_struct(&png, &info);
        return false;
    }
    png_init_io(png, file);
    // Pictures of a few flat colours: the strongest compression keeps the
    // gallery and the golden pictures small at little cost.
    png_set_compression_level(png, 9);
    png_set_IHDR(png, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height), 8,
                 PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(png, info);
    png_write_image(png, rows);
    png_write_end(png, nullptr);
    png_destroy_write_struct(&png, &info);
    return true;
}

// Files made by mkstemp are readable by their owner only; a picture gets the
// permissions any new file of the user gets.
void giveUsualPermissions(int fd)
{
    const mode_t mask = umask(0);
    umask(mask);
    fchmod(fd, 0666 & ~mask);
}

}  // namespace

bool writePendingPng(const std::string& finalPath, int width, int height,
                     const std::vector<std::uint8_t>& rgb, std::vector<PendingPng>& pending,
                     std::string& error)
{
    std::string name = directoryOf(finalPath) + "/." + baseNameOf(finalPath) + ".XXXXXX";
    std::vector<char> temp(name.begin(), name.end());
    temp.push_back('\0');
    const int fd = mkstemp(temp.data());
    if (fd < 0) {
        error = "cannot write " + quoted(finalPath) + ": " + std::strerror(errno);
        return false;
    }
    const std::string tempPath(temp.data());
    pending.push_back({tempPath, finalPath});
    giveUsualPermissions(fd);

    std::FILE* file = fdopen(fd, "wb");
    if (file == nullptr) {
        error = "cannot write " + quoted(finalPath) + ": " + std::strerror(errno);
        close(fd);
        return false;
    }
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        rows[static_cast<std::size_t>(row)] =
            const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(row) * rowBytes);

    char reason[256] = "";
    const bool encoded = encodePng(file, width, height, rows.data(), reason);
    // A full disk may show only when the buffered rest is flushed on close.
    const bool flushed = std::fflush(file) == 0 && !std::ferror(file);
    const int flushErrno = errno;
    const bool closed = std::fclose(file) == 0;
    if (!encoded) {
        error = "cannot write " + quoted(finalPath) + ": " + reason;
        return false;
    }
    if (!flushed || !closed) {
        error = "cannot write " + quoted(finalPath) + ": " +
                std::strerror(!flushed ? flushErrno : errno);
        return false;
    }
    return true;
}

bool commitPendingPngs(std::vector<PendingPng>& pending, std::string& error)
{
    for (std::size_t i = 0; i < pending.size(); ++i) {
        if (std::rename(pending[i].tempPath.c_str(), pending[i].finalPath.c_str()) != 0) {
            error = "cannot write " + quoted(pending[i].finalPath) + ": " + std::strerror(errno);
            for (std::size_t done = 0; done < i; ++done)
                std::remove(pending[done].finalPath.c_str());
            pending.erase(pending.begin(), pending.begin() + static_cast<std::ptrdiff_t>(i));
            discardPendingPngs(pending);
            return false;
        }
    }
    pending.clear();
    return true;
}

void discardPendingPngs(std::vector<PendingPng>& pending)
{
    for (const PendingPng& file : pending)
        std::remove(file.tempPath.c_str());
    pending.clear();
}

#include "pngFile.h"

#include <png.h>

#include <csetjmp>
#include <cstdio>
#include <new>

namespace {

// libpng reports an error by calling this and never expects it to return:
// control goes back to the setjmp in encodeRows.
void onPngError(png_structp png, png_const_charp message)
{
    auto* reason = static_cast<char*>(png_get_error_ptr(png));
    std::snprintf(reason, 256, "%s", message);
    png_longjmp(png, 1);
}

void onPngWarning(png_structp, png_const_charp) {}

// The encoder's output goes to the end of the vector. No exception may
// cross libpng's C frames: a failure to grow is libpng's own error.
void appendBytes(png_structp png, png_bytep data, png_size_t size)
{
    auto* bytes = static_cast<std::vector<std::uint8_t>*>(png_get_io_ptr(png));
    bool grown = true;
    try {
        bytes->insert(bytes->end(), data, data + size);
    } catch (const std::bad_alloc&) {
        grown = false;
    }
    if (!grown)
        png_error(png, "out of memory");
}

void flushNothing(png_structp) {}

// Only plain data lives in this function's frame, so the long jump back from
// an error skips no destructor.
bool encodeRows(int width, int height, png_bytep* rows, std::vector<std::uint8_t>* png,
                char* reason)
{
    png_structp writer =
        png_create_write_struct(PNG_LIBPNG_VER_STRING, reason, onPngError, onPngWarning);
    if (writer == nullptr) {
        std::snprintf(reason, 256, "libpng could not start");
        return false;
    }
    png_infop info = png_create_info_struct(writer);
    if (info == nullptr) {
        png_destroy_write_struct(&writer, nullptr);
        std::snprintf(reason, 256, "libpng could not start");
        return false;
    }
    if (setjmp(png_jmpbuf(writer))) {
        png_destroy_write_struct(&writer, &info);
        return false;
    }
    png_set_write_fn(writer, png, appendBytes, flushNothing);
    // Pictures of a few flat colours: the strongest compression keeps the
    // gallery and the golden pictures small at little cost.
    png_set_compression_level(writer, 9);
    png_set_IHDR(writer, info, static_cast<png_uint_32>(width), static_cast<png_uint_32>(height),
                 8, PNG_COLOR_TYPE_RGB, PNG_INTERLACE_NONE, PNG_COMPRESSION_TYPE_DEFAULT,
                 PNG_FILTER_TYPE_DEFAULT);
    png_write_info(writer, info);
    png_write_image(writer, rows);
    png_write_end(writer, nullptr);
    png_destroy_write_struct(&writer, &info);
    return true;
}

}  // namespace

bool encodePng(int width, int height, const std::vector<std::uint8_t>& rgb,
               std::vector<std::uint8_t>& png, std::string& error)
{
    std::vector<png_bytep> rows(static_cast<std::size_t>(height));
    const std::size_t rowBytes = static_cast<std::size_t>(width) * 3;
    for (int row = 0; row < height; ++row)
        rows[static_cast<std::size_t>(row)] =
            const_cast<png_bytep>(rgb.data() + static_cast<std::size_t>(row) * rowBytes);

    png.clear();
    char reason[256] = "";
    if (!encodeRows(width, height, rows.data(), &png, reason)) {
        error = std::string("cannot encode the picture: ") + reason;
        return false;
    }
    return true;
}

// PNG files through libpng.
#include "tools/tool.h"

#include <png.h>

#include <cstdio>

// The pixels go to the temporary that openOutputFile names; closeOutputFile is then told whether
// libpng succeeded, and its result is returned.
bool writePngRGB(const std::string& path, const uint8_t* rgb, int width, int height)
{
    OutputFile file;
    std::string reason;
    if (!openOutputFile(path, &file, &reason)) return false;
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    image.width = png_uint_32(width);
    image.height = png_uint_32(height);
    image.format = PNG_FORMAT_RGB;
    const bool written = png_image_write_to_file(&image, file.temporary.c_str(), 0, rgb, width * 3, nullptr) != 0;
    png_image_free(&image);
    return closeOutputFile(&file, written, &reason);
}

bool readPngRGB(const std::string& path, std::vector<uint8_t>* rgb, int* width, int* height)
{
    png_image image{};
    image.version = PNG_IMAGE_VERSION;
    if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
    // Set between begin, which fills in the file's own format, and finish, which converts to the
    // one found here.
    image.format = PNG_FORMAT_RGB;
    // The zeros matter: with no background given, libpng blends transparent pixels onto what the
    // buffer holds, here black.
    rgb->assign(PNG_IMAGE_SIZE(image), 0);
    bool ok = png_image_finish_read(&image, nullptr, rgb->data(), 0, nullptr) != 0;
    *width = int(image.width);
    *height = int(image.height);
    png_image_free(&image);
    return ok;
}

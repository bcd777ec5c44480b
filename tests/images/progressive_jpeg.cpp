// Builds many-scan progressive JPEG files through libjpeg's compressor.
#include "progressive_jpeg.h"

#include <cstdio>
#include <cstdlib>
#include <vector>

#include <jpeglib.h>

std::string progressiveJpegWithScans(int width, int height, int scans)
{
    jpeg_compress_struct info;
    jpeg_error_mgr errors;
    info.err = jpeg_std_error(&errors);
    jpeg_create_compress(&info);
    unsigned char* buffer = nullptr;
    unsigned long size = 0;
    jpeg_mem_dest(&info, &buffer, &size);
    info.image_width = JDIMENSION(width);
    info.image_height = JDIMENSION(height);
    info.input_components = 1;
    info.in_color_space = JCS_GRAYSCALE;
    jpeg_set_defaults(&info);
    jpeg_simple_progression(&info);
    const int ownScans = info.num_scans;
    jpeg_start_compress(&info, TRUE);
    std::vector<unsigned char> row(size_t(width), 128);
    while (info.next_scanline < info.image_height) {
        JSAMPROW rows[1] = {row.data()};
        jpeg_write_scanlines(&info, rows, 1);
    }
    jpeg_finish_compress(&info);
    jpeg_destroy_compress(&info);
    std::string file(reinterpret_cast<char*>(buffer), size);
    std::free(buffer);

    // The last scan runs from its SOS marker to the EOI marker at the end.
    const size_t lastScan = file.rfind("\xFF\xDA");
    const size_t end = file.size() - 2;
    const std::string scan = file.substr(lastScan, end - lastScan);
    std::string repeated;
    for (int i = ownScans; i < scans; ++i) repeated += scan;
    return file.substr(0, end) + repeated + file.substr(end);
}

// Drawings exported as JPEG files: the source rectangle rasterised in bands
// from the top and compressed row by row at the library's default quality,
// with a density of Scaling dots per inch. A library error (a failed write
// among them) ends the export with failure instead of ending the program.
#include <cstdio>

#include <jpeglib.h>

#include <csetjmp>
#include <vector>

#include "core/editwindow.h"
#include "core/sound.h"
#include "filters/jpegfile.h"
#include "output/imageexport.h"
#include "output/postscript.h"

namespace {

struct JpegExport {
    jpeg_compress_struct info;
    jpeg_error_mgr manager;
    jmp_buf jump;
    ExportBands bands;           // here, not on the stack: a library error jumps past
    std::vector<uint8_t> row;
};

[[noreturn]] void JpegExportError(j_common_ptr info) {
    longjmp(reinterpret_cast<JpegExport*>(info->client_data)->jump, 1);
}
void JpegExportMessage(j_common_ptr) {}

void WriteJpegSteps(JpegExport* c, BufferedFile* file, EditingWindow* window, const ExportGeometry& g,
                    uint32_t flags) {
    jpeg_compress_struct* info = &c->info;
    jpeg_create_compress(info);
    info->client_data = c;
    info->image_width = JDIMENSION(g.LastColumn + 1);
    info->image_height = JDIMENSION(g.LastRow + 1);
    info->input_components = 3;
    info->in_color_space = JCS_RGB;
    info->input_gamma = 1.0;
    jpeg_set_defaults(info);
    info->density_unit = 1;
    const double dpi = g.Scaling >= 1 && g.Scaling < 65535 ? g.Scaling : 1;
    info->X_density = info->Y_density = UINT16(dpi);
    SetJpegFileDestination(info, file);
    if (!StartExportBands(c->bands, window, g, flags, 0)) JpegExportError(reinterpret_cast<j_common_ptr>(info));
    jpeg_start_compress(info, TRUE);
    c->row.resize(size_t(g.LastColumn + 1) * 3);
    while (int32_t rows = NextBandFromTop(c->bands)) {
        for (int32_t i = 0; i < rows; i++) {
            const uint32_t* p = BandRowFromTop(c->bands, i);
            for (int32_t x = 0; x <= g.LastColumn; x++) {
                c->row[size_t(3 * x)] = uint8_t(p[x] >> 16);
                c->row[size_t(3 * x + 1)] = uint8_t(p[x] >> 8);
                c->row[size_t(3 * x + 2)] = uint8_t(p[x]);
            }
            JSAMPROW row = c->row.data();
            jpeg_write_scanlines(info, &row, 1);
        }
    }
    jpeg_finish_compress(info);
}

}  // namespace

int ExportDrawingJpeg(EditingWindow* window, BufferedFile* file) {
    if (!window || !window->ActiveDataFile || !file || !file->handle || !file->writing) {
        PlayBeop();
        return kExportFailed;
    }
    ExportGeometry g;
    uint32_t flags;
    if (!FindExportGeometry(window, false, &g, &flags)) return kExportEmptyRegion;
    JpegExport* c = new JpegExport();
    c->info.err = jpeg_std_error(&c->manager);
    c->manager.error_exit = JpegExportError;
    c->manager.output_message = JpegExportMessage;
    c->info.client_data = c;
    volatile bool written = false;
    if (setjmp(c->jump) == 0) {
        WriteJpegSteps(c, file, window, g, flags);
        written = true;
    }
    jpeg_destroy_compress(&c->info);
    delete c;
    return written && !file->failed ? kExportWritten : kExportFailed;
}

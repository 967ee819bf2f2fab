// PNG through Cairo's reader (libpng underneath), JPEG through libjpeg-turbo.
// libjpeg reports a fatal error by calling error_exit, which must not return:
// ours jumps back to the call that started the work. Only plain C data lives
// in those functions' frames, so the jump skips no destructor.
#include "platform/picture_file.h"

#include "platform/cairo_picture.h"

#include <csetjmp>
#include <cstdio>  // before jpeglib.h, which uses FILE
#include <cstdlib>
#include <cstring>

#include <cairo.h>
#include <jpeglib.h>

namespace plat {
namespace {

#if __BYTE_ORDER__ == __ORDER_LITTLE_ENDIAN__
// A word 0xAARRGGBB lies in memory as B, G, R, A.
constexpr J_COLOR_SPACE kWordLayout = JCS_EXT_BGRX;
#else
// In big-endian memory the same word lies as A, R, G, B, so the ignored byte comes first.
constexpr J_COLOR_SPACE kWordLayout = JCS_EXT_XRGB;
#endif

// Reads a big-endian number: bytes 0, 0, 1, 0 give 256. The casts come before the shifts so that a
// high first byte does not land in the sign bit of an int.
uint32_t be32(const unsigned char* p)
{
    return (uint32_t(p[0]) << 24) | (uint32_t(p[1]) << 16) | (uint32_t(p[2]) << 8) | uint32_t(p[3]);
}

// Compares unsigned, so a header value of 2^31 or more is refused as too large instead of turning
// negative.
bool side_ok(uint32_t v) { return v > 0 && v <= uint32_t(kMaxPictureSide); }

// ---- PNG ----

bool is_png(std::string_view b)
{
    // 24 bytes reach to the end of the height: signature 0-7, chunk length 8-11, type 12-15, width
    // 16-19, height 20-23. Callers read the sides at 16 and 20 on the strength of this check.
    return b.size() >= 24 && std::memcmp(b.data(), "\x89PNG\r\n\x1a\n", 8) == 0 &&
           std::memcmp(b.data() + 12, "IHDR", 4) == 0;
}

struct PngReader {
    std::string_view bytes;
    size_t at = 0;
};

cairo_status_t png_read(void* closure, unsigned char* data, unsigned int length)
{
    auto* r = static_cast<PngReader*>(closure);
    // at never passes the end, so the subtraction cannot wrap. A request larger than what is left
    // fails whole and copies nothing.
    if (r->bytes.size() - r->at < length)
        return CAIRO_STATUS_READ_ERROR;
    std::memcpy(data, r->bytes.data() + r->at, length);
    r->at += length;
    return CAIRO_STATUS_SUCCESS;
}

std::optional<Picture> decode_png(std::string_view bytes)
{
    auto p = reinterpret_cast<const unsigned char*>(bytes.data());
    // The sides are checked from the raw header, before Cairo allocates a surface for them.
    if (!side_ok(be32(p + 16)) || !side_ok(be32(p + 20)))
        return std::nullopt;
    PngReader reader{bytes};
    // On failure Cairo returns a surface in an error state, not null, so the status call and the
    // destroy below work either way.
    cairo_surface_t* s = cairo_image_surface_create_from_png_stream(png_read, &reader);
    std::optional<Picture> out;
    if (cairo_surface_status(s) == CAIRO_STATUS_SUCCESS) {
        cairo_surface_flush(s);
        int w = cairo_image_surface_get_width(s), h = cairo_image_surface_get_height(s);
        int stride = cairo_image_surface_get_stride(s);
        cairo_format_t format = cairo_image_surface_get_format(s);
        const unsigned char* data = cairo_image_surface_get_data(s);
        // Cairo picks the format from the file; only its two 32-bit word layouts are taken. RGB24
        // leaves the top byte unused, which the last argument passes on.
        if (data && w > 0 && h > 0 && (format == CAIRO_FORMAT_ARGB32 || format == CAIRO_FORMAT_RGB24))
            out = picture_of_pixels(data, stride, w, h, format == CAIRO_FORMAT_RGB24);
    }
    cairo_surface_destroy(s);
    return out;
}

// ---- JPEG ----

struct JpegError {
    // Has to stay the first member: jpeg_fail gets a pointer to mgr and casts it back to the whole
    // JpegError.
    jpeg_error_mgr mgr;
    std::jmp_buf jump;
};

[[noreturn]] void jpeg_fail(j_common_ptr c) { std::longjmp(reinterpret_cast<JpegError*>(c->err)->jump, 1); }
// Keeps libjpeg's messages off stderr. Warnings, unlike fatal errors, do not stop the work:
// decoding goes on.
void jpeg_quiet(j_common_ptr) {}

bool is_jpeg(std::string_view b) { return b.size() >= 4 && uint8_t(b[0]) == 0xFF && uint8_t(b[1]) == 0xD8; }

// Fills pic; false when the file is refused or damaged.
bool decode_jpeg_into(const unsigned char* data, size_t size, Picture* pic)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.output_message = jpeg_quiet;
    // A plain local changed after setjmp has an indeterminate value once longjmp returns there;
    // volatile keeps the pointer good for free. Before the malloc it is null, which free accepts.
    JSAMPLE* volatile row = nullptr;  // read again after a jump
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        std::free(row);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Both sides are checked here, before the row and the pixels are allocated from them.
    if (jpeg_read_header(&cinfo, TRUE) != JPEG_HEADER_OK || !side_ok(cinfo.image_width) ||
        !side_ok(cinfo.image_height)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    // libjpeg turns YCCK into CMYK but does not turn CMYK into RGB, so both kinds are read as CMYK
    // and converted by hand below. Either output has 4 bytes a pixel, so one row buffer size
    // serves.
    bool cmyk = cinfo.jpeg_color_space == JCS_CMYK || cinfo.jpeg_color_space == JCS_YCCK;
    cinfo.out_color_space = cmyk ? JCS_CMYK : kWordLayout;
    jpeg_start_decompress(&cinfo);
    const int w = int(cinfo.output_width), h = int(cinfo.output_height);
    row = static_cast<JSAMPLE*>(std::malloc(size_t(w) * 4));
    if (!row) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    pic->w = w;
    pic->h = h;
    pic->px.resize(size_t(w) * size_t(h));
    // Adobe writes CMYK inverted, which is what nearly every CMYK JPEG is.
    const bool inverted = cmyk && cinfo.saw_Adobe_marker;
    while (cinfo.output_scanline < cinfo.output_height) {
        // Taken before the read, because jpeg_read_scanlines advances output_scanline.
        size_t y = cinfo.output_scanline;
        JSAMPROW rows[1] = {row};
        jpeg_read_scanlines(&cinfo, rows, 1);
        uint32_t* out = pic->px.data() + y * size_t(w);
        for (int x = 0; x < w; ++x) {
            const JSAMPLE* p = row + size_t(x) * 4;
            if (!cmyk) {
                uint32_t v;
                std::memcpy(&v, p, 4);
                // The fourth byte from libjpeg carries no alpha, so it is forced to opaque.
                out[x] = v | 0xFF000000u;
                continue;
            }
            uint32_t c = p[0], m = p[1], ye = p[2], k = p[3];
            // Brings plain CMYK to the inverted form, where 255 means no ink. From there each
            // colour is scaled by black: inverted 255, 128, 0 with k 128 gives r 128, g 64, b 0.
            // Plain 0, 0, 0, 255 becomes k 0 and so black.
            if (!inverted)
                c = 255 - c, m = 255 - m, ye = 255 - ye, k = 255 - k;
            uint32_t r = c * k / 255, g = m * k / 255, b = ye * k / 255;
            out[x] = 0xFF000000u | (r << 16) | (g << 8) | b;
        }
    }
    jpeg_finish_decompress(&cinfo);
    jpeg_destroy_decompress(&cinfo);
    std::free(row);
    return true;
}

// The sides a JPEG header gives; false when it cannot be read.
bool jpeg_sides(const unsigned char* data, size_t size, uint32_t* w, uint32_t* h)
{
    jpeg_decompress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.output_message = jpeg_quiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_decompress(&cinfo);
        return false;
    }
    jpeg_create_decompress(&cinfo);
    jpeg_mem_src(&cinfo, data, static_cast<unsigned long>(size));
    // Only the header is read; no pixels are decoded. After a jump *w and *h keep the caller's
    // values.
    const bool ok = jpeg_read_header(&cinfo, TRUE) == JPEG_HEADER_OK;
    *w = cinfo.image_width;
    *h = cinfo.image_height;
    jpeg_destroy_decompress(&cinfo);
    return ok;
}

// The JPEG bytes in *out_buf (malloc'd by libjpeg); false on failure.
bool encode_jpeg_into(const uint32_t* pixels, int w, int h, int stride, int quality, unsigned char** out_buf,
                      unsigned long* out_size)
{
    jpeg_compress_struct cinfo;
    JpegError err;
    cinfo.err = jpeg_std_error(&err.mgr);
    err.mgr.error_exit = jpeg_fail;
    err.mgr.output_message = jpeg_quiet;
    if (setjmp(err.jump)) {
        jpeg_destroy_compress(&cinfo);
        return false;
    }
    jpeg_create_compress(&cinfo);
    jpeg_mem_dest(&cinfo, out_buf, out_size);
    cinfo.image_width = JDIMENSION(w);
    cinfo.image_height = JDIMENSION(h);
    cinfo.input_components = 4;
    cinfo.in_color_space = kWordLayout;
    // Needs in_color_space set already, as it picks the file's colour space from it. It also loads
    // default quantization tables, so the quality has to be set after it.
    jpeg_set_defaults(&cinfo);
    jpeg_set_quality(&cinfo, quality, TRUE);
    jpeg_start_compress(&cinfo, TRUE);
    auto base = reinterpret_cast<const unsigned char*>(pixels);
    while (cinfo.next_scanline < cinfo.image_height) {
        // stride counts bytes, hence the byte pointer. The const_cast is there because libjpeg's
        // row type is not const; compression only reads the row.
        JSAMPROW rows[1] = {const_cast<JSAMPLE*>(base + size_t(cinfo.next_scanline) * size_t(stride))};
        jpeg_write_scanlines(&cinfo, rows, 1);
    }
    // Writes out what is still buffered and only then stores the final buffer and size through
    // out_buf and out_size.
    jpeg_finish_compress(&cinfo);
    jpeg_destroy_compress(&cinfo);
    return true;
}

}

std::optional<Picture> decode_picture(std::string_view bytes)
{
    if (bytes.empty() || bytes.size() > kMaxPictureBytes)
        return std::nullopt;
    if (is_png(bytes))
        return decode_png(bytes);
    if (is_jpeg(bytes)) {
        Picture pic;
        // A failed decode may leave pic partly filled; it is dropped and the caller gets nullopt.
        if (decode_jpeg_into(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &pic))
            return pic;
    }
    return std::nullopt;
}

// Tells an oversized picture from other refusals by its header alone. Bytes that are neither PNG
// nor JPEG, or a JPEG header that cannot be read, give false.
bool picture_too_large(std::string_view bytes)
{
    uint32_t w = 0, h = 0;
    if (is_png(bytes)) {
        auto p = reinterpret_cast<const unsigned char*>(bytes.data());
        w = be32(p + 16);
        h = be32(p + 20);
    } else if (!is_jpeg(bytes) ||
               !jpeg_sides(reinterpret_cast<const unsigned char*>(bytes.data()), bytes.size(), &w, &h)) {
        return false;
    }
    return w > uint32_t(kMaxPictureSide) || h > uint32_t(kMaxPictureSide);
}

std::string encode_jpeg(const uint32_t* pixels, int w, int h, int stride, int quality)
{
    // A row needs at least 4 bytes a pixel, so a width of 100 takes a stride of 400 or more;
    // padding beyond that is skipped.
    if (!pixels || w <= 0 || h <= 0 || stride < w * 4)
        return {};
    unsigned char* buf = nullptr;
    unsigned long size = 0;
    // Quality is held to 1-100: 0 becomes 1 and 150 becomes 100.
    bool ok = encode_jpeg_into(pixels, w, h, stride, quality < 1 ? 1 : quality > 100 ? 100 : quality, &buf, &size);
    std::string out;
    if (ok && buf)
        out.assign(reinterpret_cast<const char*>(buf), size);
    std::free(buf);
    return out;
}

}

// Picture files held in memory: PNG read through Cairo (libpng), JPEG read
// and written with libjpeg-turbo. Pictures drawn on printed pages come from
// outside the program (a company's logo, which sync brings from other copies;
// the portal's captcha), so the size of a file and of its picture are checked
// from the file's header before a single pixel is decoded.
#pragma once
#include <cstddef>
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>

#include "platform/canvas.h"

namespace plat {

// Files larger than this are refused unread.
constexpr size_t kMaxPictureBytes = 2 * 1024 * 1024;
// Pictures wider or taller than this are refused before decoding.
constexpr int kMaxPictureSide = 4096;

// The picture of a PNG or JPEG file; nothing when the bytes are neither, are
// damaged, exceed kMaxPictureBytes, or a side is 0 or above kMaxPictureSide.
std::optional<Picture> decode_picture(std::string_view bytes);
// True when the bytes begin as a PNG or JPEG file whose header gives a side
// above kMaxPictureSide: the reason decode_picture refused them.
bool picture_too_large(std::string_view bytes);

// A baseline JPEG file (quality 1 to 100) of w x h pixels given as 32-bit
// words 0x??RRGGBB, rows `stride` bytes apart, top row first; empty when it
// cannot be made (a side of 0, for one).
std::string encode_jpeg(const uint32_t* pixels, int w, int h, int stride, int quality);

}

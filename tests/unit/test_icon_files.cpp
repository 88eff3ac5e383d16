// The icon files in resources/: their directory, their bitmap header and their layout,
// read byte by byte. (The GIF pictures are read by the widget tests, with the image reader
// the windows draw them with.)

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <ostream>
#include <stdexcept>
#include <string>

#include "Bytes.h"

namespace {

using bytes::Bytes;
using bytes::s32At;
using bytes::u16At;
using bytes::u32At;
using bytes::u8At;

Bytes readResource(const std::string& name) {
    const std::string path = std::string(SOLVANE_SOURCE_DIR) + "/resources/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in) throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::size_t rowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// An icon file: a 6-byte directory, one 16-byte entry, then the image: BITMAPINFOHEADER, colour
// table, colour bits and the 1-bit AND mask, both bottom-up.

struct IcoCase {
    const char* file;
    int width, height, bits;
    std::size_t paletteEntries;
    std::size_t fileBytes;
};
void PrintTo(const IcoCase& c, std::ostream* os) { *os << c.file; }

constexpr std::size_t kDirBytes = 6 + 16;
constexpr std::size_t kInfoBytes = 40;

class IcoFile : public ::testing::TestWithParam<IcoCase> {};

TEST_P(IcoFile, DirectoryHoldsOneIconImage) {
    const IcoCase c = GetParam();
    const Bytes b = readResource(c.file);
    EXPECT_EQ(u16At(b, 0), 0u) << "reserved";
    EXPECT_EQ(u16At(b, 2), 1u) << "type 1 is an icon";
    EXPECT_EQ(u16At(b, 4), 1u) << "image count";

    // The entry's width and height are bytes; 0 stands for sizes that do not fit.
    EXPECT_EQ(u8At(b, 6), c.width < 256 ? std::uint32_t(c.width) : 0u);
    EXPECT_EQ(u8At(b, 7), c.height < 256 ? std::uint32_t(c.height) : 0u);
    EXPECT_EQ(u8At(b, 8), 0u) << "colour count is 0 for 256 colours and more";
    EXPECT_EQ(u8At(b, 9), 0u) << "reserved";
    EXPECT_EQ(u16At(b, 10), 1u) << "planes";
    EXPECT_EQ(u16At(b, 12), std::uint32_t(c.bits)) << "bits a pixel";
    EXPECT_EQ(u32At(b, 14), b.size() - kDirBytes) << "bytes in the image";
    EXPECT_EQ(u32At(b, 18), kDirBytes) << "the image follows the directory";
}

TEST_P(IcoFile, BitmapHeaderGivesTheTrueSizeWithTheMaskBelow) {
    const IcoCase c = GetParam();
    const Bytes b = readResource(c.file);
    const std::size_t h = kDirBytes;
    EXPECT_EQ(u32At(b, h), kInfoBytes) << "BITMAPINFOHEADER";
    EXPECT_EQ(s32At(b, h + 4), c.width);
    EXPECT_EQ(s32At(b, h + 8), 2 * c.height) << "colour bits and mask together";
    EXPECT_EQ(u16At(b, h + 12), 1u) << "planes";
    EXPECT_EQ(u16At(b, h + 14), std::uint32_t(c.bits));
    EXPECT_EQ(u32At(b, h + 16), 0u) << "uncompressed";
    const std::size_t xorBytes = rowBytes(c.width, c.bits) * c.height;
    const std::size_t maskBytes = rowBytes(c.width, 1) * c.height;
    const std::uint32_t sizeImage = u32At(b, h + 20);
    EXPECT_TRUE(sizeImage == 0 || sizeImage == xorBytes + maskBytes) << sizeImage;
    const std::uint32_t used = u32At(b, h + 32);
    if (c.paletteEntries == 0) {
        EXPECT_EQ(used, 0u) << "true colour has no colour table";
    } else {
        EXPECT_TRUE(used == 0 || used == c.paletteEntries) << used;
    }
}

TEST_P(IcoFile, FileIsExactlyHeaderPaletteColourBitsAndMask) {
    const IcoCase c = GetParam();
    const Bytes b = readResource(c.file);
    const std::size_t layout = kDirBytes + kInfoBytes + 4 * c.paletteEntries +
                               rowBytes(c.width, c.bits) * c.height +
                               rowBytes(c.width, 1) * c.height;
    EXPECT_EQ(b.size(), layout);
    EXPECT_EQ(b.size(), c.fileBytes);
}

// The mask must mark some pixels transparent and leave others, and a masked pixel's
// colour bits must be black, or it would tint what lies beneath the icon.
TEST_P(IcoFile, MaskCutsOutBlackPixelsOnly) {
    const IcoCase c = GetParam();
    const Bytes b = readResource(c.file);
    const std::size_t palette = kDirBytes + kInfoBytes;
    const std::size_t colours = palette + 4 * c.paletteEntries;
    const std::size_t mask = colours + rowBytes(c.width, c.bits) * c.height;
    ASSERT_LE(mask + rowBytes(c.width, 1) * c.height, b.size());

    int transparent = 0, opaque = 0, tinted = 0;
    for (int row = 0; row < c.height; ++row) {
        for (int x = 0; x < c.width; ++x) {
            const std::size_t m = mask + row * rowBytes(c.width, 1) + x / 8;
            if (!(b[m] & (0x80 >> (x % 8)))) {
                ++opaque;
                continue;
            }
            ++transparent;
            const std::size_t px = colours + row * rowBytes(c.width, c.bits) + x * c.bits / 8;
            std::uint32_t rgb;
            if (c.bits == 8)
                rgb = u32At(b, palette + 4 * b[px]) & 0xFFFFFF;
            else
                rgb = bytes::uintAt(b, px, 3);
            if (rgb != 0)
                ++tinted;
        }
    }
    EXPECT_GT(transparent, 0);
    EXPECT_GT(opaque, c.width * c.height / 4);
    EXPECT_EQ(tinted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Resources, IcoFile,
    ::testing::Values(
        // the TV windows' icon, also the notification-area icon
        IcoCase{"tv.ico", 64, 58, 8, 256, 5262},
        // the large TV window's picture
        IcoCase{"form1.ico", 32, 32, 8, 256, 2238},
        // the start-up window's icon: rows of 591 * 3 bytes padded to 1776, mask rows of 76
        IcoCase{"startup.ico", 591, 341, 24, 0, 631594}),
    [](const ::testing::TestParamInfo<IcoCase>& info) {
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

}  // namespace

// The icons and pictures in resources/: their file formats and sizes, read byte by byte.

#include <gtest/gtest.h>

#include <cstdint>
#include <fstream>
#include <iterator>
#include <optional>
#include <ostream>
#include <stdexcept>
#include <string>
#include <vector>

namespace {

using Bytes = std::vector<std::uint8_t>;

// Binary mode keeps line-end bytes from being translated on Windows, which would shift the
// offsets. A file that cannot be opened throws with its path, so the test does not go on with an
// empty buffer.
Bytes readPicture(const std::string& name)
{
    const std::string path = std::string(SOLVANE_SOURCE_DIR) + "/resources/" + name;
    std::ifstream in(path, std::ios::binary);
    if (!in)
        throw std::runtime_error("cannot open " + path);
    return Bytes(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

// Little-endian reads that refuse to run past the end of the file.
std::uint32_t le(const Bytes& b, std::size_t at, int width)
{
    // Checked before any byte is read, because the indexing below has no check of its own.
    if (at + width > b.size())
        throw std::out_of_range("read past the end at " + std::to_string(at));
    // Starts at the highest byte and shifts the lower ones in: 76 02 gives 0x02 and then 0x0276,
    // which is 630. A width above 4 would push the top bytes out of the result.
    std::uint32_t v = 0;
    for (int i = width - 1; i >= 0; --i)
        v = (v << 8) | b[at + i];
    return v;
}
std::uint32_t u8(const Bytes& b, std::size_t at) { return le(b, at, 1); }
std::uint32_t u16(const Bytes& b, std::size_t at) { return le(b, at, 2); }
std::uint32_t u32(const Bytes& b, std::size_t at) { return le(b, at, 4); }
// Takes the same 32 bits as two's complement, for header fields that are signed: FF FF FF FF is
// -1.
std::int32_t s32(const Bytes& b, std::size_t at) { return static_cast<std::int32_t>(u32(b, at)); }

// Rows are padded to a multiple of 4 bytes. For 591 pixels of 24 bits, 14184 + 31 is 14215, which
// holds 444 whole 32s and gives 1776 bytes. The mask of the same width takes 76.
std::size_t rowBytes(int width, int bits) { return ((width * bits + 31) / 32) * 4; }

// ---------------------------------------------------------------------------------------
// ICO: a 6-byte directory, one 16-byte entry, then the image: BITMAPINFOHEADER, colour
// table, colour bits and the 1-bit AND mask, both bottom-up.

struct IcoCase {
    const char* file;
    int width, height, bits;
    // Zero for 24-bit images, whose pixels hold their colour directly.
    std::size_t paletteEntries;
    std::size_t fileBytes;
};
// GoogleTest finds this by the argument's type and prints the file name where it would otherwise
// dump the struct's bytes.
void PrintTo(const IcoCase& c, std::ostream* os) { *os << c.file; }

// Holds for one entry only, which the image count check confirms. Each further entry would move
// the image by 16 bytes.
constexpr std::size_t kDirBytes = 6 + 16;
constexpr std::size_t kInfoBytes = 40;

class IcoFile : public ::testing::TestWithParam<IcoCase> {};

TEST_P(IcoFile, DirectoryHoldsOneIconImage)
{
    const IcoCase c = GetParam();
    const Bytes b = readPicture(c.file);
    EXPECT_EQ(u16(b, 0), 0u) << "reserved";
    EXPECT_EQ(u16(b, 2), 1u) << "type 1 is an icon";
    EXPECT_EQ(u16(b, 4), 1u) << "image count";

    // The entry's width and height are bytes; 0 stands for sizes that do not fit.
    EXPECT_EQ(u8(b, 6), c.width < 256 ? std::uint32_t(c.width) : 0u);
    EXPECT_EQ(u8(b, 7), c.height < 256 ? std::uint32_t(c.height) : 0u);
    EXPECT_EQ(u8(b, 8), 0u) << "colour count is 0 for 256 colours and more";
    EXPECT_EQ(u8(b, 9), 0u) << "reserved";
    EXPECT_EQ(u16(b, 10), 1u) << "planes";
    EXPECT_EQ(u16(b, 12), std::uint32_t(c.bits)) << "bits a pixel";
    EXPECT_EQ(u32(b, 14), b.size() - kDirBytes) << "bytes in the image";
    EXPECT_EQ(u32(b, 18), kDirBytes) << "the image follows the directory";
}

TEST_P(IcoFile, BitmapHeaderGivesTheTrueSizeWithTheMaskBelow)
{
    const IcoCase c = GetParam();
    const Bytes b = readPicture(c.file);
    const std::size_t h = kDirBytes;
    EXPECT_EQ(u32(b, h), kInfoBytes) << "BITMAPINFOHEADER";
    EXPECT_EQ(s32(b, h + 4), c.width);
    // An icon's header counts the colour rows and the mask rows as one height: 58 becomes 116 for
    // tv.ico.
    EXPECT_EQ(s32(b, h + 8), 2 * c.height) << "colour bits and mask together";
    EXPECT_EQ(u16(b, h + 12), 1u) << "planes";
    EXPECT_EQ(u16(b, h + 14), std::uint32_t(c.bits));
    EXPECT_EQ(u32(b, h + 16), 0u) << "uncompressed";
    const std::size_t xorBytes = rowBytes(c.width, c.bits) * c.height;
    const std::size_t maskBytes = rowBytes(c.width, 1) * c.height;
    const std::uint32_t sizeImage = u32(b, h + 20);
    // The format lets uncompressed images leave the size at 0. Otherwise it must cover both parts,
    // for tv.ico 3712 + 464 = 4176 bytes.
    EXPECT_TRUE(sizeImage == 0 || sizeImage == xorBytes + maskBytes) << sizeImage;
    const std::uint32_t used = u32(b, h + 32);
    if (c.paletteEntries == 0) {
        EXPECT_EQ(used, 0u) << "true colour has no colour table";
    } else {
        // Here 0 means the full table for the bit depth, which is 256 entries at 8 bits.
        EXPECT_TRUE(used == 0 || used == c.paletteEntries) << used;
    }
}

TEST_P(IcoFile, FileIsExactlyHeaderPaletteColourBitsAndMask)
{
    const IcoCase c = GetParam();
    const Bytes b = readPicture(c.file);
    // Worked through for tv.ico: 22 + 40 + 1024 for the table + 64 * 58 for the colours + 8 * 58
    // for the mask = 5262. Equality also rules out stray bytes at the end.
    const std::size_t layout = kDirBytes + kInfoBytes + 4 * c.paletteEntries +
                               rowBytes(c.width, c.bits) * c.height +
                               rowBytes(c.width, 1) * c.height;
    EXPECT_EQ(b.size(), layout);
    EXPECT_EQ(b.size(), c.fileBytes);
}

// The mask must mark some pixels transparent and leave others, and a masked pixel's
// colour bits must be black, or it would tint what lies beneath the icon.
TEST_P(IcoFile, MaskCutsOutBlackPixelsOnly)
{
    const IcoCase c = GetParam();
    const Bytes b = readPicture(c.file);
    const std::size_t palette = kDirBytes + kInfoBytes;
    const std::size_t colours = palette + 4 * c.paletteEntries;
    const std::size_t mask = colours + rowBytes(c.width, c.bits) * c.height;
    // The loops index the buffer directly, so a short file has to stop the test here.
    ASSERT_LE(mask + rowBytes(c.width, 1) * c.height, b.size());

    int transparent = 0, opaque = 0, tinted = 0;
    for (int row = 0; row < c.height; ++row) {
        for (int x = 0; x < c.width; ++x) {
            // The leftmost pixel is the highest bit of its byte. Pixel 10 is in byte 1 of the row
            // under the bit 0x20.
            const std::size_t m = mask + row * rowBytes(c.width, 1) + x / 8;
            if (!(b[m] & (0x80 >> (x % 8)))) {
                ++opaque;
                continue;
            }
            ++transparent;
            // Colour bits and mask are both stored bottom-up, so the same row number means the
            // same line in each and nothing is flipped. Pixel 5 starts at byte 15 with 24 bits and
            // at byte 5 with 8.
            const std::size_t px = colours + row * rowBytes(c.width, c.bits) + x * c.bits / 8;
            std::uint32_t rgb;
            // With 8 bits the byte is an index into 4-byte table entries, and the mask drops their
            // unused fourth byte. The order of the colour bytes does not matter, as the result is
            // only compared with 0.
            if (c.bits == 8)
                rgb = u32(b, palette + 4 * b[px]) & 0xFFFFFF;
            else
                rgb = le(b, px, 3);
            if (rgb != 0)
                ++tinted;
        }
    }
    EXPECT_GT(transparent, 0);
    // More than a quarter must be visible, 928 pixels for tv.ico, so an almost empty mask fails
    // too.
    EXPECT_GT(opaque, c.width * c.height / 4);
    EXPECT_EQ(tinted, 0);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, IcoFile,
    ::testing::Values(
        // the TV windows' icon, also the notification-area icon
        IcoCase{"tv.ico", 64, 58, 8, 256, 5262},
        // the large TV window's picture
        IcoCase{"form1.ico", 32, 32, 8, 256, 2238},
        // the start-up window's icon: rows of 591 * 3 bytes padded to 1776, mask rows of 76
        IcoCase{"startup.ico", 591, 341, 24, 0, 22 + 40 + 1776 * 341 + 76 * 341}),
    [](const ::testing::TestParamInfo<IcoCase>& info) {
        // GoogleTest allows only letters, digits and underscores in these names, so the name is
        // cut at the dot.
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

// ---------------------------------------------------------------------------------------
// GIF89a: the block structure and the frame's pixels, decoded.

struct GifFrame {
    int left = 0, top = 0, width = 0, height = 0;
    bool localTable = false;
    std::optional<int> transparent;   // from the Graphic Control Extension before it
    // Colour table indices, not colours, in the order in which the compressed data gives them.
    std::vector<int> pixels;
};

struct Gif {
    int width = 0, height = 0;
    int globalColours = 0;            // 0: no global colour table
    std::vector<GifFrame> frames;
};

// Joins a chain of blocks, each led by its length, up to a block of length 0. For 02 AA BB 00 it
// returns AA BB and moves the position by 4, just past the terminator, where the caller goes on.
Bytes readSubBlocks(const Bytes& b, std::size_t& at)
{
    Bytes data;
    for (;;) {
        const std::size_t n = u8(b, at++);
        if (n == 0)
            return data;
        if (at + n > b.size())
            throw std::out_of_range("data sub-block runs past the end");
        data.insert(data.end(), b.begin() + at, b.begin() + at + n);
        at += n;
    }
}

// Variable-length LZW as GIF uses it: codes packed from the low bit up, widening when
// the table fills the current width, a clear code resets, an end code stops.
std::vector<int> lzwDecode(const Bytes& data, int minCodeSize)
{
    // With a minimum size of 8, codes 0 to 255 are single pixels, 256 clears and 257 ends. Codes
    // are read 9 bits wide at first.
    const int clear = 1 << minCodeSize, end = clear + 1;
    std::vector<std::vector<int>> table;
    auto reset = [&] {
        // The two extra slots stay empty and stand for the clear and end codes. They make the
        // first string added to the table land on its proper number, 258 in this example.
        table.assign(clear + 2, {});
        for (int i = 0; i < clear; ++i)
            table[i] = {i};
    };
    reset();
    int size = minCodeSize + 1;
    std::size_t bit = 0;
    std::vector<int> out, prev;
    bool ended = false;
    while (!ended) {
        // Data that stops without an end code is an error, which catches images cut short.
        if (bit + size > data.size() * 8)
            throw std::runtime_error("LZW data ends without an end code");
        // The first bit read is the lowest of the code, and codes run across byte borders. Bytes
        // 00 01 at width 9 give 256, with the top bit taken from the second byte. The next code
        // then starts at bit 9.
        int code = 0;
        for (int i = 0; i < size; ++i, ++bit)
            code |= ((data[bit / 8] >> (bit % 8)) & 1) << i;
        if (code == clear) {
            reset();
            size = minCodeSize + 1;
            // Without a previous string the next code adds no table entry, as the format requires
            // after a clear.
            prev.clear();
            continue;
        }
        if (code == end) {
            ended = true;
            continue;
        }
        std::vector<int> entry;
        if (code < int(table.size())) {
            entry = table[code];
        } else if (code == int(table.size()) && !prev.empty()) {
            // The code names the entry that this very step will add, so it must be the previous
            // string plus its own first pixel. After {7}, code 258 gives {7, 7}, and the step
            // below stores the same string as entry 258.
            entry = prev;
            entry.push_back(prev.front());
        } else {
            throw std::runtime_error("LZW code " + std::to_string(code) + " not in the table");
        }
        // Codes have at most 12 bits, so the table stops at 4096 entries and stays as it is until
        // a clear code.
        if (!prev.empty() && table.size() < 4096) {
            std::vector<int> added = prev;
            added.push_back(entry.front());
            table.push_back(added);
        }
        out.insert(out.end(), entry.begin(), entry.end());
        prev = entry;
        // Tested after the entry is added. Once 512 entries exist the next code is read with 10
        // bits; widening one code too early or too late would garble all that follows until a
        // clear.
        if (int(table.size()) == (1 << size) && size < 12)
            ++size;
    }
    return out;
}

// Walks the blocks in file order with one position that each branch moves past what it has read.
// Without a trailer the next read runs off the end and throws, so the loop cannot go on forever.
Gif parseGif(const Bytes& b)
{
    // The length check comes first, because it makes the signature and the 13 bytes of header and
    // screen descriptor readable.
    if (b.size() < 13 || std::string(b.begin(), b.begin() + 6) != "GIF89a")
        throw std::runtime_error("not a GIF89a file");
    Gif g;
    g.width = u16(b, 6);
    g.height = u16(b, 8);
    const std::uint32_t packed = u8(b, 10);
    std::size_t at = 13;
    if (packed & 0x80) {
        // The low three bits give the size as a power of two: 7 means 2 << 7 = 256 colours, which
        // take 768 bytes. The colours themselves are skipped.
        g.globalColours = 2 << (packed & 7);
        at += 3 * g.globalColours;
    }
    std::optional<int> transparent;
    for (;;) {
        const std::uint32_t block = u8(b, at++);
        if (block == 0x3B)
            return g;
        if (block == 0x21) {
            const std::uint32_t label = u8(b, at++);
            // Read for every label, so extensions that are not used here are stepped over
            // correctly.
            const Bytes body = readSubBlocks(b, at);
            if (label == 0xF9) {
                if (body.size() != 4)
                    throw std::runtime_error("graphic control extension of the wrong size");
                transparent.reset();
                // Bit 0 tells whether the index in the last byte counts. When it is off the index
                // is ignored, even if it is not 0.
                if (body[0] & 1)
                    transparent = body[3];
            }
        } else if (block == 0x2C) {
            GifFrame f;
            f.left = u16(b, at);
            f.top = u16(b, at + 2);
            f.width = u16(b, at + 4);
            f.height = u16(b, at + 6);
            const std::uint32_t flags = u8(b, at + 8);
            at += 9;
            f.localTable = flags & 0x80;
            if (f.localTable)
                at += 3 * (2 << (flags & 7));
            // Comes directly before the pixel data and must be taken first, since both reads move
            // the same position.
            const int minCodeSize = u8(b, at++);
            f.pixels = lzwDecode(readSubBlocks(b, at), minCodeSize);
            f.transparent = transparent;
            // The extension applies to the next frame only, so its index must not carry over to a
            // later one.
            transparent.reset();
            g.frames.push_back(std::move(f));
        } else {
            throw std::runtime_error("unknown GIF block " + std::to_string(block));
        }
    }
}

struct GifCase {
    const char* file;
    int width, height;
    int globalColours;                // 0: any
};
void PrintTo(const GifCase& c, std::ostream* os) { *os << c.file; }

class GifFile : public ::testing::TestWithParam<GifCase> {};

TEST_P(GifFile, OneFullFrameAtTheScreenSize)
{
    const GifCase c = GetParam();
    const Gif g = parseGif(readPicture(c.file));
    EXPECT_EQ(g.width, c.width);
    EXPECT_EQ(g.height, c.height);
    if (c.globalColours) {
        EXPECT_EQ(g.globalColours, c.globalColours);
    }
    ASSERT_EQ(g.frames.size(), 1u);
    const GifFrame& f = g.frames.front();
    EXPECT_EQ(f.left, 0);
    EXPECT_EQ(f.top, 0);
    EXPECT_EQ(f.width, c.width);
    EXPECT_EQ(f.height, c.height);
    // The decoder does not know the frame's size, so this check shows that the data fills it
    // exactly: 126 * 77 = 9702 pixels for image1.gif.
    EXPECT_EQ(f.pixels.size(), std::size_t(c.width) * c.height);
    const int colours = g.globalColours;
    ASSERT_GT(colours, 0) << "no local tables here, so the global one is needed";
    EXPECT_FALSE(f.localTable);
    // An index beyond the table would have no colour. The assertion stops at the first one instead
    // of reporting thousands.
    for (int p : f.pixels)
        ASSERT_LT(p, colours);
}

INSTANTIATE_TEST_SUITE_P(
    Pictures, GifFile,
    ::testing::Values(
        // the small TV window's picture
        GifCase{"form2.gif", 100, 91, 0},
        // the start-up window's logo, Image1
        GifCase{"image1.gif", 126, 77, 256}),
    [](const ::testing::TestParamInfo<GifCase>& info) {
        std::string n = info.param.file;
        return n.substr(0, n.find('.'));
    });

// Image1 is drawn with colour 255 transparent, so that the frame and the ends of the
// labels beneath it show through its empty areas.
TEST(Image1Picture, MarksIndex255TransparentAndUsesIt)
{
    const Gif g = parseGif(readPicture("image1.gif"));
    ASSERT_EQ(g.frames.size(), 1u);
    const GifFrame& f = g.frames.front();
    // The value is read through the optional below, so a missing one must end the test.
    ASSERT_TRUE(f.transparent.has_value()) << "no transparency flag before the frame";
    EXPECT_EQ(*f.transparent, 255);
    std::size_t clear = 0;
    for (int p : f.pixels)
        clear += p == 255;
    EXPECT_GT(clear, 0u) << "the transparent colour is never used";
    EXPECT_LT(clear, f.pixels.size()) << "nothing but transparent pixels";
}

// The reader above must itself reject broken data, or the frame checks prove nothing.
TEST(GifReader, RejectsTruncatedAndForeignData)
{
    Bytes b = readPicture("image1.gif");
    // The cut takes the end of the file's data with it, so a bounds check or the missing end code
    // has to stop the reader.
    Bytes truncated(b.begin(), b.end() - 40);
    EXPECT_ANY_THROW(parseGif(truncated));
    Bytes old = b;
    // Offset 4 is the 9 of the signature. The rest stays intact, so only the signature check can
    // refuse it.
    old[4] = '7';                                   // "GIF87a"
    EXPECT_ANY_THROW(parseGif(old));
    EXPECT_ANY_THROW(lzwDecode(Bytes{0xFF, 0xFF, 0xFF}, 8));   // code 511 before any entry
}

}  // namespace

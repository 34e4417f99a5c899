// The committed pictures against their manifest: every listed file present at its
// exact pixel size and split into whole frames, and no picture left unlisted.
#include <gtest/gtest.h>

#include <cstdint>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <set>
#include <sstream>
#include <string>

namespace
{
// The folder comes from a compile-time definition.
const std::filesystem::path artwork = ZV_ARTWORK_DIR;

// Reads width and height from the first 24 bytes: an 8-byte signature, then the IHDR chunk with
// its type at offset 12. It returns false on a short file or a wrong signature or type.
bool pngSize(const std::filesystem::path& file, uint32_t& width, uint32_t& height)
{
    std::ifstream in(file, std::ios::binary);
    unsigned char header[24] = {};
    if (!in.read(reinterpret_cast<char*>(header), sizeof header))
        return false;
    const unsigned char signature[8] = { 0x89, 'P', 'N', 'G', '\r', '\n', 0x1A, '\n' };
    if (std::memcmp(header, signature, 8) != 0 || std::memcmp(header + 12, "IHDR", 4) != 0)
        return false;
    // The width is big-endian, so bytes 00 00 01 40 give 320.
    width = (uint32_t) header[16] << 24 | (uint32_t) header[17] << 16 | (uint32_t) header[18] << 8 | header[19];
    height = (uint32_t) header[20] << 24 | (uint32_t) header[21] << 16 | (uint32_t) header[22] << 8 | header[23];
    return true;
}
} // namespace

TEST(ArtworkFiles, EveryListedPictureHasItsSizeAndWholeFramesAndNoneIsUnlisted)
{
    std::ifstream manifest(artwork / "manifest.txt");
    ASSERT_TRUE(manifest) << "no manifest in " << artwork;
    std::set<std::string> listed;
    std::string line;
    while (std::getline(manifest, line))
    {
        // Blank lines and lines starting with # are skipped.
        if (line.empty() || line[0] == '#')
            continue;
        std::istringstream fields(line);
        std::string name, orientation;
        uint32_t width = 0, height = 0, frames = 0;
        // A line needs all five fields: name, width, height, frame count and orientation.
        ASSERT_TRUE(fields >> name >> width >> height >> frames >> orientation) << line;
        listed.insert(name);

        uint32_t w = 0, h = 0;
        ASSERT_TRUE(pngSize(artwork / name, w, h)) << name << " is missing or not a PNG";
        EXPECT_EQ(w, width) << name;
        EXPECT_EQ(h, height) << name;
        ASSERT_GE(frames, 1u) << name;
        // Vertical strips must split the height into whole frames, horizontal ones the width; any
        // other orientation must be a single frame.
        if (orientation == "vertical")
            EXPECT_EQ(height % frames, 0u) << name << ": frames must split the height evenly";
        else if (orientation == "horizontal")
            EXPECT_EQ(width % frames, 0u) << name;
        else
            EXPECT_EQ(frames, 1u) << name;
    }
    EXPECT_GE(listed.size(), 40u);

    // Only the folder's top level is scanned; each .png found there must appear among the names in
    // the manifest.
    for (const auto& entry : std::filesystem::directory_iterator(artwork))
        if (entry.path().extension() == ".png")
            EXPECT_EQ(listed.count(entry.path().filename().string()), 1u) << entry.path().filename() << " is not listed";
}

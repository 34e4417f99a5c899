// The editor's embedded pictures: listed in the artwork manifest, embedded, and
// decoded at their listed sizes with whole frames.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorImages.h"

#include <cmath>
#include <vector>

namespace
{
/** "background.png" -> "background_png", the embedded resource's name. */
juce::String resourceName(const juce::String& fileName) { return fileName.replaceCharacter('.', '_'); }
}

// Each manifest line holds space-separated fields: file name, width, height and frame count. Lines
// starting with '#' or with fewer than four fields are skipped.
TEST(EditorImages, EveryPictureTheEditorUsesIsInTheArtworkManifestWithTheSameSizeAndFrames)
{
    const juce::File manifest(ZV_ARTWORK_MANIFEST);
    ASSERT_TRUE(manifest.existsAsFile()) << manifest.getFullPathName();
    juce::StringArray lines;
    manifest.readLines(lines);

    for (int i = 0; i < numEditorImages; ++i)
    {
        const auto& info = editorImages[i];
        SCOPED_TRACE(info.name);
        bool found = false;
        // Every matching line is compared, so a second entry with other numbers also fails.
        for (const auto& line : lines)
        {
            juce::StringArray fields;
            fields.addTokens(line, " ", "");
            if (line.startsWith("#") || fields.size() < 4 || resourceName(fields[0]) != info.name)
                continue;
            found = true;
            EXPECT_EQ(fields[1].getIntValue(), info.width);
            EXPECT_EQ(fields[2].getIntValue(), info.height);
            EXPECT_EQ(fields[3].getIntValue(), info.frames);
        }
        EXPECT_TRUE(found);
    }
}

TEST(EditorImages, EveryPictureDecodesAtItsListedSize)
{
    for (int i = 0; i < numEditorImages; ++i)
    {
        const auto& info = editorImages[i];
        SCOPED_TRACE(info.name);
        const auto image = loadEditorImage(info.name);
        ASSERT_TRUE(image.isValid());
        EXPECT_EQ(image.getWidth(), info.width);
        EXPECT_EQ(image.getHeight(), info.height);
        // Frames are stacked vertically, so the height must be a whole multiple of the frame
        // count; for example, 3 frames of 86 px give 258.
        EXPECT_EQ(image.getHeight() % info.frames, 0);
    }
}

TEST(EditorImages, TheSameNameSharesOneDecodedPicture)
{
    const auto a = loadEditorImage("ph_knob_png");
    const auto b = loadEditorImage("ph_knob_png");
    // Equal pixel-data pointers show that the second load reuses the first decode.
    EXPECT_EQ(a.getPixelData(), b.getPixelData());
}

namespace
{
// Weighted sum of 0..1 channels with the Rec. 709 coefficients, giving 0..1.
float luminance(juce::Colour c) { return 0.2126f * c.getFloatRed() + 0.7152f * c.getFloatGreen() + 0.0722f * c.getFloatBlue(); }

struct Rgb
{
    float red = 0, green = 0, blue = 0;
};

/** Mean red, green and blue (0..255) over an area of a picture. */
Rgb meanColour(const juce::Image& image, juce::Rectangle<int> area)
{
    Rgb sum;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
        {
            const auto c = image.getPixelAt(x, y);
            sum.red += (float) c.getRed();
            sum.green += (float) c.getGreen();
            sum.blue += (float) c.getBlue();
        }
    // The pixel count of the area, by which each channel sum is divided.
    const auto n = (float) (area.getWidth() * area.getHeight());
    return { sum.red / n, sum.green / n, sum.blue / n };
}

float meanLuminance(const juce::Image& image, juce::Rectangle<int> area)
{
    float sum = 0;
    for (int y = area.getY(); y < area.getBottom(); ++y)
        for (int x = area.getX(); x < area.getRight(); ++x)
            sum += luminance(image.getPixelAt(x, y));
    // Mean luminance over the area, in 0..1.
    return sum / (float) (area.getWidth() * area.getHeight());
}
} // namespace

TEST(EditorImages, TheTwoWalnutCheeksBesideTheKeyboardAreTheSameBrownWood)
{
    const auto background = loadEditorImage("background_png");
    // Inside the boards, clear of their lit and shaded edges: x 0..76 and 1266..1339.
    for (int y : { 20, 200, 400, 600 })
    {
        SCOPED_TRACE(y);
        // The left sample covers x 8..67 and the right x 1274..1331, both inside the boards clear
        // of their edges.
        const auto left = meanColour(background, { 8, y, 60, 60 });
        const auto right = meanColour(background, { 1274, y, 58, 60 });
        // Each channel of the left board must lie within 10% of the right board's.
        EXPECT_NEAR(left.red, right.red, 0.1f * right.red);
        EXPECT_NEAR(left.green, right.green, 0.1f * right.green);
        EXPECT_NEAR(left.blue, right.blue, 0.1f * right.blue);
        for (const Rgb& wood : { left, right })
        {
            // Red above 60 and at least 35 more red than blue.
            EXPECT_GT(wood.red, 60.0f) << "too dark for walnut";
            EXPECT_GT(wood.red - wood.blue, 35.0f) << "not brown";
        }
    }
}

TEST(EditorImages, TheGraphicEqDisplayIsANeutralGridWithNoCurve)
{
    const auto background = loadEditorImage("background_png");
    // The display window of the equaliser pedal is (128, 744, 192, 46); inside its rim:
    const juce::Rectangle<int> inner(132, 748, 184, 38);
    int grey = 0, total = 0;
    // One buffer is refilled for each column, and columnProfile returns a copy of it each time.
    std::vector<float> profile((size_t) inner.getHeight());
    auto columnProfile = [&](int x) {
        for (int y = 0; y < inner.getHeight(); ++y)
            profile[(size_t) y] = luminance(background.getPixelAt(x, inner.getY() + y));
        return profile;
    };
    // The column at x 134 is taken as an empty column to compare against.
    const auto reference = columnProfile(inner.getX() + 2);
    int columnsUnlikeTheReference = 0;
    for (int x = inner.getX(); x < inner.getRight(); ++x)
    {
        const auto column = columnProfile(x);
        float difference = 0;
        for (size_t y = 0; y < column.size(); ++y)
            difference = juce::jmax(difference, std::abs(column[y] - reference[y]));
        // Only the band columns of the grid may differ from the empty column, and
        // they differ everywhere alike: no curve crosses the window.
        columnsUnlikeTheReference += difference > 0.04f ? 1 : 0;
        // A pixel counts as grey when its largest and smallest channels differ by at most 12.
        for (int y = inner.getY(); y < inner.getBottom(); ++y)
        {
            const auto c = background.getPixelAt(x, y);
            const int spread = juce::jmax(c.getRed(), c.getGreen(), c.getBlue()) - juce::jmin(c.getRed(), c.getGreen(), c.getBlue());
            grey += spread <= 12 ? 1 : 0;
            ++total;
        }
    }
    EXPECT_EQ(grey, total) << "a coloured trace in the display";
    // At most 12 columns may differ from the reference by more than 0.04.
    EXPECT_LE(columnsUnlikeTheReference, 12) << "something other than grid lines in the display";

    // A flat 0 dB line across the middle, brighter than the other level lines.
    float brightestRow = 0;
    // The strict comparison keeps the first row of equal brightness.
    int brightestY = -1;
    for (int y = 0; y < inner.getHeight(); ++y)
        if (reference[(size_t) y] > brightestRow)
        {
            brightestRow = reference[(size_t) y];
            brightestY = inner.getY() + y;
        }
    // 767 is about the middle of rows 748..785.
    EXPECT_NEAR(brightestY, 767, 2);
}

TEST(EditorImages, ALatchedSwitchCapIsBrighterThanAReleasedOne)
{
    // Frames of the 3-frame switches (86 px each): 0 off (raised), 1 held, 2 on (latched).
    for (const char* name : { "push_brass_png", "push_16_png", "push_8_png", "push_mod_png" })
    {
        SCOPED_TRACE(name);
        const auto strip = loadEditorImage(name);
        // At x 12..39 and y 50..69 in frame 0, the rectangle lies inside the cap. Moving it down
        // 86 px per frame keeps it inside each later frame.
        const juce::Rectangle<int> capFace(12, 50, 28, 20); // inside the cap in every frame
        const float off = meanLuminance(strip, capFace);
        const float held = meanLuminance(strip, capFace.translated(0, 86));
        const float on = meanLuminance(strip, capFace.translated(0, 2 * 86));
        // The latched frame must be over 1.5 times as bright as the raised one, and brighter than
        // the held one.
        EXPECT_GT(on, off * 1.5f) << "off must not be the bright cap";
        EXPECT_GT(on, held);
    }
}

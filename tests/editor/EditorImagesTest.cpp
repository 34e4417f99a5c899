// The editor's embedded pictures: listed in the artwork manifest, embedded, and
// decoded at their listed sizes with whole frames.
#include <gtest/gtest.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include "EditorImages.h"

namespace
{
/** "background.png" -> "background_png", the embedded resource's name. */
juce::String resourceName(const juce::String& fileName) { return fileName.replaceCharacter('.', '_'); }
}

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
        EXPECT_EQ(image.getHeight() % info.frames, 0);
    }
}

TEST(EditorImages, TheSameNameSharesOneDecodedPicture)
{
    const auto a = loadEditorImage("ph_knob_png");
    const auto b = loadEditorImage("ph_knob_png");
    EXPECT_EQ(a.getPixelData(), b.getPixelData());
}

// zv_artwork: draws every picture of the ZorvanVeltrane editor.
//
// Regenerate the committed pictures from the repository root:
//   cmake --build build --target zv_artwork && build/tools/artwork/zv_artwork_artefacts/Release/zv_artwork resources/artwork
//
// Usage:
//   zv_artwork <output folder> [--preview <folder>]   draw all pictures and manifest.txt
//   zv_artwork --check <folder>                        compare the PNGs there with the list
//   zv_artwork --zoom <in.png> x y w h factor <out.png>  enlarge a detail, for reviewing
//
// The output is deterministic: no clocks, no global random numbers, one thread,
// so a regeneration changes no bytes unless the drawing code changed. Text uses
// JUCE's default sans-serif face (DejaVu Sans on Debian); another font set
// changes the pictures slightly but not their sizes.

#include <juce_graphics/juce_graphics.h>

#include "Pictures.h"

namespace
{
    bool isOpaque (const juce::Image& image)
    {
        const juce::Image::BitmapData data (image, juce::Image::BitmapData::readOnly);
        for (int y = 0; y < data.height; ++y)
            for (int x = 0; x < data.width; ++x)
                if (data.getPixelColour (x, y).getAlpha() != 0xff)
                    return false;
        return true;
    }

    /** Writes image as PNG; opaque pictures are stored without an alpha channel. */
    bool writePng (const juce::Image& picture, const juce::File& file)
    {
        const auto image = picture.hasAlphaChannel() && isOpaque (picture)
                               ? picture.convertedToFormat (juce::Image::RGB) : picture;
        file.deleteFile();
        juce::FileOutputStream out (file);
        if (! out.openedOk())
            return false;
        juce::PNGImageFormat png;
        return png.writeImageToStream (image, out);
    }

    juce::String manifestLine (const art::Picture& p)
    {
        return p.fileName + " " + juce::String (p.width) + " " + juce::String (p.height) + " "
             + juce::String (p.frames) + " " + p.orientation();
    }

    int generate (const juce::File& folder, const juce::File& previewFolder)
    {
        if (! folder.createDirectory())
        {
            std::cerr << "cannot create " << folder.getFullPathName() << "\n";
            return 1;
        }

        art::PictureSet drawn;
        juce::StringArray manifest;  // "filename width height frames orientation", frames stacked vertically
        int failures = 0;

        for (auto& p : art::allPictures())
        {
            const auto image = p.draw (drawn);
            if (image.getWidth() != p.width || image.getHeight() != p.height)
            {
                std::cerr << p.fileName << ": drawn " << image.getWidth() << " x " << image.getHeight()
                          << ", expected " << p.width << " x " << p.height << "\n";
                ++failures;
            }
            if (! writePng (image, folder.getChildFile (p.fileName)))
            {
                std::cerr << "cannot write " << p.fileName << "\n";
                ++failures;
            }
            drawn[p.fileName] = image;
            manifest.add (manifestLine (p));
            std::cout << manifestLine (p) << "\n";
        }

        const auto manifestFile = folder.getChildFile ("manifest.txt");
        manifestFile.deleteFile();
        if (! manifestFile.replaceWithText (manifest.joinIntoString ("\n") + "\n", false, false, "\n"))
            ++failures;

        if (previewFolder != juce::File())
        {
            previewFolder.createDirectory();
            const juce::Array<int> chord { 60, 64, 67, 70 };
            writePng (art::frontPanelComposite (drawn, chord), previewFolder.getChildFile ("preview_panel.png"));
            writePng (art::windowComposite (drawn, false, chord), previewFolder.getChildFile ("preview_main.png"));
            writePng (art::windowComposite (drawn, true, chord), previewFolder.getChildFile ("preview_effects.png"));
        }
        return failures == 0 ? 0 : 1;
    }

    /** Checks every listed picture in folder (present, decodable, exact size, height a
        whole number of frames) and that manifest.txt there lists exactly these pictures. */
    int check (const juce::File& folder)
    {
        int failures = 0;

        juce::StringArray expected, found;
        for (auto& p : art::allPictures())
            expected.add (manifestLine (p));
        found.addLines (folder.getChildFile ("manifest.txt").loadFileAsString());
        found.removeEmptyStrings();
        for (int i = found.size(); --i >= 0;)
            if (found[i].startsWith ("#"))
                found.remove (i);
        if (found != expected)
        {
            std::cerr << "manifest.txt does not match the list of pictures\n";
            ++failures;
        }

        for (auto& p : art::allPictures())
        {
            if (p.height % p.frames != 0)
            {
                std::cerr << p.fileName << ": " << p.height << " rows do not split into " << p.frames << " frames\n";
                ++failures;
            }

            const auto file = folder.getChildFile (p.fileName);
            const auto image = juce::ImageFileFormat::loadFrom (file);
            if (! image.isValid())
            {
                std::cerr << p.fileName << ": missing or unreadable\n";
                ++failures;
                continue;
            }
            if (image.getWidth() != p.width || image.getHeight() != p.height)
            {
                std::cerr << p.fileName << ": " << image.getWidth() << " x " << image.getHeight() << ", expected "
                          << p.width << " x " << p.height << "\n";
                ++failures;
            }
        }
        std::cout << (failures == 0 ? "all pictures match\n" : "pictures differ from the list\n");
        return failures == 0 ? 0 : 1;
    }
}

int main (int argc, char* argv[])
{
    juce::ScopedJuceInitialiser_GUI juce;  // fonts and image codecs need JUCE's singletons

    juce::StringArray args;
    for (int i = 1; i < argc; ++i)
        args.add (argv[i]);

    const auto cwd = juce::File::getCurrentWorkingDirectory();
    if (args.size() == 8 && args[0] == "--zoom")
    {
        const auto source = juce::ImageFileFormat::loadFrom (cwd.getChildFile (args[1]));
        const juce::Rectangle<int> area (args[2].getIntValue(), args[3].getIntValue(), args[4].getIntValue(),
                                         args[5].getIntValue());
        const auto factor = juce::jmax (1, args[6].getIntValue());
        juce::Image zoomed (juce::Image::ARGB, area.getWidth() * factor, area.getHeight() * factor, true);
        juce::Graphics g (zoomed);
        g.setImageResamplingQuality (juce::Graphics::lowResamplingQuality);
        g.drawImage (source.getClippedImage (area), zoomed.getBounds().toFloat());
        return writePng (zoomed, cwd.getChildFile (args[7])) ? 0 : 1;
    }
    if (args.size() == 2 && args[0] == "--check")
        return check (cwd.getChildFile (args[1]));

    if (args.size() == 1 || (args.size() == 3 && args[1] == "--preview"))
        return generate (cwd.getChildFile (args[0]), args.size() == 3 ? cwd.getChildFile (args[2]) : juce::File());

    std::cerr << "usage: zv_artwork <output folder> [--preview <folder>]\n"
                 "       zv_artwork --check <folder>\n";
    return 2;
}

// Runs under Wine: each check prints one line, the exit code counts failures.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_core/juce_core.h>
#include <juce_graphics/juce_graphics.h>

#include <iostream>

namespace
{
// Counts failed checks across the whole run; main reads it at the end to choose the summary line
// and the exit code.
int failures = 0;

void check (bool ok, const juce::String& what)
{
    std::cout << (ok ? "ok   " : "FAIL ") << what << std::endl;
    if (! ok)
        ++failures;
}

// A gradient so that lossy JPEG still decodes to something close.
juce::Image makeTestImage()
{
    // At 32 by 16, x * 8 and y * 16 keep every channel inside a byte: the last column gives red 31
    // * 8 = 248 and the last row green 15 * 16 = 240, while blue stays at 128 and alpha is opaque.
    juce::Image image (juce::Image::ARGB, 32, 16, true);
    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
            image.setPixelAt (x, y, juce::Colour ((juce::uint8) (x * 8), (juce::uint8) (y * 16), 128, (juce::uint8) 255));
    return image;
}

// Encodes the image to memory, decodes it again and passes when the size matches and red and green
// each differ by at most tolerance at every pixel; blue is constant in the test image. Any encode
// or decode failure returns false.
bool roundTrips (juce::ImageFileFormat& format, const juce::Image& image, int tolerance)
{
    juce::MemoryOutputStream out;
    if (! format.writeImageToStream (image, out))
        return false;

    // The input stream reads out's buffer without copying it, so out must stay alive until
    // decoding is done.
    juce::MemoryInputStream in (out.getData(), out.getDataSize(), false);
    auto decoded = format.decodeImage (in);
    if (! decoded.isValid() || decoded.getWidth() != image.getWidth() || decoded.getHeight() != image.getHeight())
        return false;

    for (int y = 0; y < image.getHeight(); ++y)
        for (int x = 0; x < image.getWidth(); ++x)
        {
            auto a = image.getPixelAt (x, y), b = decoded.getPixelAt (x, y);
            if (std::abs (a.getRed() - b.getRed()) > tolerance || std::abs (a.getGreen() - b.getGreen()) > tolerance)
                return false;
        }
    return true;
}
} // namespace

int main()
{
    juce::ScopedJuceInitialiser_GUI juceRunning;

    // zlib through JUCE's GZIP streams.
    {
        juce::String text;
        for (int i = 0; i < 200; ++i)
            text << "ZorvanVeltrane " << i << "\n";

        juce::MemoryOutputStream packed;
        {
            juce::GZIPCompressorOutputStream gzip (packed);
            gzip.writeString (text);
        }
        juce::MemoryInputStream packedIn (packed.getData(), packed.getDataSize(), false);
        juce::GZIPDecompressorInputStream unpacked (packedIn);
        // Besides recovering the exact text, the 200 repetitive lines must come out smaller once
        // packed, which shows that compression took place.
        check (unpacked.readString() == text && packed.getDataSize() < (size_t) text.length(), "zlib round trip");
    }

    auto image = makeTestImage();
    juce::PNGImageFormat png;
    check (roundTrips (png, image, 0), "PNG round trip (libpng)");
    juce::JPEGImageFormat jpeg;
    jpeg.setQuality (1.0f);
    check (roundTrips (jpeg, image, 24), "JPEG round trip (libjpeg)");

    // The user's application-data folder, where the plug-in keeps its files.
    auto appData = juce::File::getSpecialLocation (juce::File::userApplicationDataDirectory);
    std::cout << "     appdata: " << appData.getFullPathName() << std::endl;
    auto folder = appData.getChildFile ("Zorvan").getChildFile ("ZorvanVeltraneSmoke");
    check (folder.createDirectory().wasOk(), "create a folder under %APPDATA%");
    auto xmlFile = folder.getChildFile ("Settings.xml");
    juce::XmlElement xml ("SETTINGS");
    xml.setAttribute ("value", 42);
    // The file is parsed twice: first to check that parsing succeeds, then to read the attribute,
    // so a parse failure stops the chain before the dereference.
    check (xml.writeTo (xmlFile) && juce::parseXML (xmlFile) != nullptr
               && juce::parseXML (xmlFile)->getIntAttribute ("value") == 42,
           "write and read back XML there");
    // Removes the test folder whether or not the checks passed.
    folder.deleteRecursively();

    // Threads and locks: the posix threading model at work.
    {
        std::mutex lock;
        int counter = 0;
        std::vector<std::thread> threads;
        // Four threads each add 10000 under the mutex; any lost update would leave the total below
        // 40000.
        for (int t = 0; t < 4; ++t)
            threads.emplace_back ([&] { for (int i = 0; i < 10000; ++i) { std::lock_guard<std::mutex> g (lock); ++counter; } });
        for (auto& t : threads)
            t.join();
        check (counter == 40000, "std::thread and std::mutex");
    }

    // JUCE's VST3 hosting compiled for Windows.
    {
        juce::AudioPluginFormatManager formats;
        formats.addDefaultFormats();
        juce::StringArray names;
        for (auto* f : formats.getFormats())
            names.add (f->getName());
        std::cout << "     plug-in formats: " << names.joinIntoString (", ") << std::endl;
        // Passes only when the formats registered by addDefaultFormats include one named VST3.
        check (names.contains ("VST3"), "VST3 hosting available");
    }

    std::cout << (failures == 0 ? "smoke: all passed" : "smoke: FAILED") << std::endl;
    return failures == 0 ? 0 : 1;
}

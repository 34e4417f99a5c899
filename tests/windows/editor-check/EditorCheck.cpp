// zv_editorcheck <plugin> [milliseconds] [snapshot.png]
//
// Loads the plug-in through JUCE's hosting, opens its editor in a desktop
// window, keeps the message loop running for a while (1500 ms) so timers,
// painting and the editor's own start-up all happen, renders a few blocks
// meanwhile, optionally saves the window's pixels as PNG and reports the share
// that is not black (an editor drawn with OpenGL reads back black this way),
// then closes the window and the plug-in. Prints "key value" lines; the exit code
// is non-zero if the editor could not be opened.

#include <juce_audio_processors/juce_audio_processors.h>
#include <juce_gui_basics/juce_gui_basics.h>

#include <windows.h>

#include <iostream>

namespace
{
int fail (const juce::String& message)
{
    std::cerr << "zv_editorcheck: " << message << std::endl;
    return 1;
}

// The host's window: the editor is its content and sets its size.
class HostWindow final : public juce::DocumentWindow
{
public:
    explicit HostWindow (juce::AudioProcessorEditor& editor)
        : juce::DocumentWindow ("ZorvanVeltrane", juce::Colours::black, juce::DocumentWindow::closeButton)
    {
        setUsingNativeTitleBar (true);
        setContentNonOwned (&editor, true);
        setTopLeftPosition (40, 40);
        setVisible (true);
    }

    void closeButtonPressed() override {}
};

// Copies a window's pixels, as the user would see them (the plug-in paints
// into its own child window, which JUCE's snapshot of the host component
// would not include).
// Returns the share of pixels that are not black (0..1), or -1 on failure.
float saveScreenOf (juce::Component& window, const juce::File& file)
{
    auto* peer = window.getPeer();
    if (peer == nullptr)
        return -1.0f;

    RECT r {};
    GetWindowRect ((HWND) peer->getNativeHandle(), &r);
    OffsetRect (&r, -r.left, -r.top);
    const int w = r.right - r.left, h = r.bottom - r.top;
    if (w <= 0 || h <= 0)
        return -1.0f;

    // The window's own DC: Wine keeps each window's pixels itself, while a
    // copy from the screen DC reads back black on a virtual display.
    HWND hwnd = (HWND) peer->getNativeHandle();
    HDC screen = GetWindowDC (hwnd);
    HDC memory = CreateCompatibleDC (screen);
    BITMAPINFO info {};
    info.bmiHeader.biSize = sizeof (info.bmiHeader);
    info.bmiHeader.biWidth = w;
    info.bmiHeader.biHeight = -h; // top-down rows
    info.bmiHeader.biPlanes = 1;
    info.bmiHeader.biBitCount = 32;
    info.bmiHeader.biCompression = BI_RGB;
    void* bits = nullptr;
    HBITMAP bitmap = CreateDIBSection (screen, &info, DIB_RGB_COLORS, &bits, nullptr, 0);
    auto old = SelectObject (memory, bitmap);
    BitBlt (memory, 0, 0, w, h, screen, 0, 0, SRCCOPY);

    // The window's DC leaves out its child windows, where the plug-in's editor
    // lives: copy each visible one on top, parents before their children.
    struct Target { HDC dc; RECT frame; };
    Target target { memory, {} };
    GetWindowRect (hwnd, &target.frame);
    EnumChildWindows (hwnd, [] (HWND child, LPARAM param) -> BOOL
    {
        auto& t = *reinterpret_cast<Target*> (param);
        if (! IsWindowVisible (child))
            return TRUE;
        RECT c {};
        GetWindowRect (child, &c);
        HDC dc = GetDC (child);
        BitBlt (t.dc, c.left - t.frame.left, c.top - t.frame.top, c.right - c.left, c.bottom - c.top, dc, 0, 0, SRCCOPY);
        ReleaseDC (child, dc);
        return TRUE;
    }, reinterpret_cast<LPARAM> (&target));
    GdiFlush();

    juce::Image image (juce::Image::RGB, w, h, false);
    int lit = 0;
    {
        juce::Image::BitmapData pixels (image, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < h; ++y)
            for (int x = 0; x < w; ++x)
            {
                auto bgrx = static_cast<const juce::uint8*> (bits) + (y * w + x) * 4;
                pixels.setPixelColour (x, y, juce::Colour (bgrx[2], bgrx[1], bgrx[0]));
                if (bgrx[0] > 8 || bgrx[1] > 8 || bgrx[2] > 8)
                    ++lit;
            }
    }

    SelectObject (memory, old);
    DeleteObject (bitmap);
    DeleteDC (memory);
    ReleaseDC (hwnd, screen);

    file.deleteFile();
    juce::FileOutputStream out (file);
    if (! (out.openedOk() && juce::PNGImageFormat().writeImageToStream (image, out)))
        return -1.0f;
    return (float) lit / (float) (w * h);
}
} // namespace

int main (int argc, char** argv)
{
    juce::ScopedJuceInitialiser_GUI juceRunning;
    if (argc < 2)
        return fail ("usage: zv_editorcheck <plugin> [milliseconds]");

    const juce::String path = juce::String::fromUTF8 (argv[1]);
    const int milliseconds = argc > 2 ? juce::String (argv[2]).getIntValue() : 1500;
    const juce::String snapshot = argc > 3 ? juce::String::fromUTF8 (argv[3]) : juce::String();

    juce::AudioPluginFormatManager formats;
    formats.addDefaultFormats();

    juce::OwnedArray<juce::PluginDescription> found;
    for (auto* format : formats.getFormats())
        if (format->fileMightContainThisPluginType (path))
            format->findAllTypesForFile (found, path);
    if (found.isEmpty())
        return fail ("no plug-in found in " + path);

    juce::String error;
    auto plugin = formats.createPluginInstance (*found[0], 44100.0, 512, error);
    if (plugin == nullptr)
        return fail (error);

    plugin->setPlayConfigDetails (0, 2, 44100.0, 512);
    plugin->prepareToPlay (44100.0, 512);
    std::cout << "has-editor " << (plugin->hasEditor() ? 1 : 0) << std::endl;

    std::unique_ptr<juce::AudioProcessorEditor> editor (plugin->createEditorIfNeeded());
    if (editor == nullptr)
        return fail ("the plug-in made no editor");

    int shown = 0;
    {
        HostWindow window (*editor);

        // Audio keeps running while the editor is up, as in a host.
        juce::AudioBuffer<float> audio (juce::jmax (2, plugin->getTotalNumOutputChannels()), 512);
        for (int elapsed = 0; elapsed < milliseconds; elapsed += 50)
        {
            juce::MessageManager::getInstance()->runDispatchLoopUntil (50);
            audio.clear();
            juce::MidiBuffer midi;
            plugin->processBlock (audio, midi);
        }

        shown = window.isShowing() && editor->isShowing() ? 1 : 0;
        std::cout << "editor-size " << editor->getWidth() << "x" << editor->getHeight() << std::endl;
        std::cout << "showing " << shown << std::endl;
        if (snapshot.isNotEmpty())
            std::cout << "snapshot-lit " << juce::String (saveScreenOf (window, juce::File (snapshot)), 3) << std::endl;
        window.clearContentComponent();
    }

    editor.reset();
    juce::MessageManager::getInstance()->runDispatchLoopUntil (100);
    plugin->releaseResources();
    plugin.reset();
    std::cout << "closed 1" << std::endl;
    return shown == 1 ? 0 : 1;
}

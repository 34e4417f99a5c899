/*
 * Defines the catalogue of generated pictures and builds composite views from pictures already
 * drawn. makeList gives each Picture a size, a frame count and a draw function. Each draw function
 * receives the PictureSet of pictures drawn so far, so a picture that reads another one (the cable
 * strip, the about screen) is listed after it. frontPanelComposite places the background, the
 * keyboard and each panel control, cut to the frame its preview value picks, on one panel image.
 * windowComposite crops that panel for the main or effects page and lays the top bar over it.
 */
#include "Pictures.h"

#include "ControlArt.h"
#include "Drawing.h"
#include "KeyArt.h"
#include "Layout.h"
#include "PanelArt.h"

namespace art
{

using juce::Graphics;
using juce::Image;

namespace
{
    // Wraps a draw function that needs no other picture into the Picture form by ignoring the
    // PictureSet; the frame count is fixed at 1.
    Picture single (const char* name, int w, int h, std::function<Image()> draw)
    {
        return { name, w, h, 1, [draw] (const PictureSet&) { return draw(); } };
    }

    // Works like single but takes a frame count; the height given is the whole strip's, e.g. 4559
    // over 97 frames gives 47-pixel frames.
    Picture strip (const char* name, int w, int h, int frames, std::function<Image()> draw)
    {
        return { name, w, h, frames, [draw] (const PictureSet&) { return draw(); } };
    }

    // Order matters: a draw function that is given the PictureSet looks up its inputs with at(),
    // which throws std::out_of_range for a name not yet drawn, so mask_cables must follow
    // background and about must stay last.
    std::vector<Picture> makeList()
    {
        std::vector<Picture> list;

        list.push_back (single ("background.png", 1340, 1013, [] { return panelBackground(); }));
        // Drawn from the finished background, so this entry has to stay after background.png.
        list.push_back ({ "mask_cables.png", 1340, 15, 1, [] (const PictureSet& drawn)
                          { return cablesStrip (drawn.at ("background.png")); } });
        list.push_back (single ("mask_preset.png", 1340, 118, [] { return topBarBackground(); }));

        // Two frames for each top-bar button; windowComposite shows frame 0, except main_fx, which
        // shows frame 1 on the effects page.
        list.push_back (strip ("main_fx.png", 348, 84, 2, [] { return pageSwitch(); }));
        list.push_back (strip ("write.png", 67, 84, 2, [] { return topBarButton (67, "WRITE"); }));
        list.push_back (strip ("file.png", 60, 84, 2, [] { return topBarButton (60, "FILE"); }));
        list.push_back (strip ("prev.png", 32, 84, 2, [] { return topBarArrow (false); }));
        list.push_back (strip ("next.png", 32, 84, 2, [] { return topBarArrow (true); }));
        list.push_back (strip ("edit.png", 85, 84, 2, [] { return topBarButton (85, "EDIT"); }));
        list.push_back (strip ("settings.png", 157, 84, 2, [] { return topBarButton (157, "SETTINGS"); }));
        list.push_back (strip ("help.png", 87, 84, 2, [] { return topBarButton (87, "HELP"); }));

        list.push_back (single ("fader.png", 37, 38, [] { return faderHandle(); }));
        list.push_back (single ("eq_fader.png", 44, 36, [] { return eqFaderHandle(); }));

        // Three frames for each push button; frontPanelComposite shows the last one when the
        // preview value is above zero.
        list.push_back (strip ("push_brass.png", 52, 258, 3, [] { return pushButton (palette::brass, "BRASS", true, false); }));
        list.push_back (strip ("push_16.png", 52, 258, 3, [] { return pushButton (palette::strings, "16'", true, false); }));
        list.push_back (strip ("push_8.png", 52, 258, 3, [] { return pushButton (palette::strings, "8'", true, false); }));
        list.push_back (strip ("push_mod.png", 52, 258, 3, [] { return pushButton (palette::modulation, "PITCH", false, true); }));
        list.push_back (strip ("transpose.png", 42, 54, 2, [] { return transposeSwitch(); }));
        list.push_back (single ("mod_light.png", 52, 45, [] { return modulationLight(); }));

        // Copied into the LED lambdas by [=], because those lambdas live on in the list after this
        // function returns.
        const juce::Colour ledRed (0xffff3322);
        list.push_back (strip ("eq_push.png", 44, 88, 2, [] { return footswitch(); }));
        list.push_back (strip ("eq_led.png", 25, 88, 2, [=] { return ledLamp (25, 44, ledRed); }));
        list.push_back (strip ("ph_push.png", 44, 88, 2, [] { return footswitch(); }));
        list.push_back (strip ("ph_switch.png", 47, 116, 2, [] { return leverSwitch(); }));
        list.push_back (strip ("ph_led.png", 44, 88, 2, [=] { return ledLamp (44, 44, ledRed); }));
        // Knob strips hold 97 square frames: 4559 / 97 = 47, 5529 / 97 = 57 and 5335 / 97 = 55,
        // each matching the strip's width.
        list.push_back (strip ("ph_knob.png", 47, 4559, 97, [] { return knobStrip (47, juce::Colour (0xffc9cbcf)); }));
        list.push_back (strip ("ch_push.png", 44, 88, 2, [] { return footswitch(); }));
        list.push_back (strip ("ch_led.png", 44, 58, 2, [=] { return ledLamp (44, 29, ledRed); }));
        list.push_back (strip ("ch_knob.png", 57, 5529, 97, [] { return knobStrip (57, juce::Colour (0xffd2d6da)); }));
        list.push_back (strip ("dl_push.png", 44, 88, 2, [] { return footswitch(); }));
        list.push_back (strip ("dl_led.png", 44, 88, 2, [=] { return ledLamp (44, 44, ledRed); }));
        list.push_back (strip ("dl_knob.png", 55, 5335, 97, [] { return knobStrip (55, juce::Colour (0xffe2d8bd)); }));

        const std::pair<const char*, int> whites[] { { "C", 0 }, { "D", 2 }, { "E", 4 }, { "F", 5 },
                                                     { "G", 7 }, { "A", 9 }, { "B", 11 } };
        for (auto [name, pitchClass] : whites)
        {
            // Copied into a plain variable because a lambda cannot capture a structured binding
            // before C++20.
            const auto pc = pitchClass;
            // The pointer from toRawUTF8 on the temporary String stays valid until the end of this
            // statement, and by then the Picture's fileName String has copied it.
            list.push_back (strip ((juce::String ("key_") + name + ".png").toRawUTF8(), 41, 508, 2,
                                   [pc] { return whiteKey (pc, false); }));
        }
        // The keyboard's top C has its own picture, drawn with whiteKey's second argument set to
        // true.
        list.push_back (strip ("key_C_last.png", 41, 508, 2, [] { return whiteKey (0, true); }));
        // All five black keys share one drawing under different file names.
        for (auto name : { "Cs", "Ds", "Fs", "Gs", "As" })
            list.push_back (strip ((juce::String ("key_") + name + ".png").toRawUTF8(), 27, 314, 2,
                                   [] { return blackKey(); }));

        // Built from the main-page window with notes 60, 64 and 67 held, so it needs every other
        // picture and must remain last.
        list.push_back ({ "about.png", 1340, 700, 1, [] (const PictureSet& drawn)
                          { return aboutScreen (windowComposite (drawn, false, { 60, 64, 67 })); } });
        return list;
    }

    /** Frame k of a vertical filmstrip. */
    Image frameOf (const Image& film, int frames, int k)
    {
        // Integer division gives the frame height, e.g. 4559 / 97 = 47, so frame 96 starts at y
        // 4512.
        const auto h = film.getHeight() / frames;
        return film.getClippedImage ({ 0, k * h, film.getWidth(), h });
    }

    void drawKeyboard (Graphics& g, const PictureSet& pictures, const juce::Array<int>& held)
    {
        // Notes 48 to 96 make 49 keys: four octaves of seven white and five black keys plus the
        // top C, giving 29 white keys and 20 black keys.
        constexpr int lowest = 48, highest = 96;
        const auto bounds = keyboardBounds;
        g.setColour (juce::Colours::black);
        g.fillRect (bounds);

        const char* whiteNames[12] { "C", "", "D", "", "E", "F", "", "G", "", "A", "", "B" };
        const char* blackNames[12] { "", "Cs", "", "Ds", "", "", "Fs", "", "Gs", "", "As", "" };
        int whiteIndex = 0;
        // White keys are drawn first, left to right, so the black keys from the second pass
        // overlap them.
        for (int note = lowest; note <= highest; ++note)
        {
            const auto pc = note % 12;
            if (blackKeyLeft (pc) >= 0)
                continue;
            const auto name = note == highest ? juce::String ("key_C_last.png")
                                              : juce::String ("key_") + whiteNames[pc] + ".png";
            const auto& picture = pictures.at (name);
            const bool down = held.contains (note);
            // Each white key picture holds the released half in rows 0 to 253 and the pressed half
            // from row 255, 253 rows tall; the chosen half is stretched into one key slot.
            const auto part = picture.getClippedImage (down ? juce::Rectangle<int> (0, 255, 41, 253)
                                                            : juce::Rectangle<int> (0, 0, 41, 254));
            g.drawImage (part, juce::Rectangle<int> (bounds.getX() + whiteIndex * whiteKeyWidth, bounds.getY(),
                                                     whiteKeyWidth, bounds.getHeight()).toFloat());
            ++whiteIndex;
        }
        for (int note = lowest; note <= highest; ++note)
        {
            const auto pc = note % 12;
            if (blackKeyLeft (pc) < 0)
                continue;
            const auto& picture = pictures.at (juce::String ("key_") + blackNames[pc] + ".png");
            const bool down = held.contains (note);
            // Black key halves: rows 0 to 156 are released and rows 158 onward are pressed; each
            // is drawn at its own size.
            const auto part = picture.getClippedImage (down ? juce::Rectangle<int> (0, 158, 27, 156)
                                                            : juce::Rectangle<int> (0, 0, 27, 157));
            // Each octave spans 287 pixels, e.g. note 61 (pitch class 1) lies in octave (61 - 48)
            // / 12 = 1, so x = 287 + blackKeyLeft (1).
            const auto x = 287 * ((note - lowest) / 12) + blackKeyLeft (pc);
            g.drawImageAt (part, bounds.getX() + x, bounds.getY());
        }
    }
}

const std::vector<Picture>& allPictures()
{
    // Built on the first call and kept for the rest of the run, so the returned reference stays
    // valid.
    static const auto list = makeList();
    return list;
}

Image frontPanelComposite (const PictureSet& pictures, const juce::Array<int>& heldNotes)
{
    Image panel (Image::ARGB, panelWidth, panelHeight, true);
    Graphics g (panel);
    g.drawImageAt (pictures.at ("background.png"), 0, 0);

    // If no control's picture name starts with eq_, the keyboard is never drawn.
    bool keyboardDrawn = false;
    for (auto& c : panelControls)
    {
        // The keyboard comes between the modulation light and the effects controls.
        if (! keyboardDrawn && juce::String (c.picture).startsWith ("eq_"))
        {
            drawKeyboard (g, pictures, heldNotes);
            keyboardDrawn = true;
        }

        const auto& picture = pictures.at (c.picture);
        switch (c.kind)
        {
            case ControlKind::fader:
            case ControlKind::eqFader:
            {
                // A value of 1 puts the handle at the top of its travel and 0 at the bottom; with
                // c.h 200 and a 38-pixel handle, travel is 162 and 0.25 gives y = (int) (162 -
                // 40.5) = 121.
                const auto travel = c.h - picture.getHeight();
                const auto y = (int) (travel - travel * (double) c.previewValue);
                g.drawImageAt (picture, c.x, c.y + y);
                break;
            }
            case ControlKind::knob:
                // Maps 0..1 onto frames 0..96 by truncation, e.g. 0.5 gives frame 48.
                g.drawImageAt (frameOf (picture, 97, (int) (c.previewValue * 96.0)), c.x, c.y);
                break;
            case ControlKind::pushButton:
            case ControlKind::toggle:
                g.drawImageAt (frameOf (picture, c.frames, c.previewValue > 0 ? c.frames - 1 : 0), c.x, c.y);
                break;
            case ControlKind::footswitch:
                // Footswitches always show their first frame, whatever their preview value.
                g.drawImageAt (frameOf (picture, c.frames, 0), c.x, c.y);
                break;
            case ControlKind::lamp:
                // Lamps with more than one frame use the truncated preview value as the frame
                // index, so 1 shows frame 1.
                g.drawImageAt (frameOf (picture, c.frames, c.frames > 1 ? (int) c.previewValue : 0), c.x, c.y);
                break;
        }
    }
    return panel;
}

Image windowComposite (const PictureSet& pictures, bool effectsPage, const juce::Array<int>& heldNotes)
{
    Image window (Image::ARGB, 1340, 700, true);
    Graphics g (window);
    // Any area the shifted panel leaves uncovered stays black.
    g.fillAll (juce::Colours::black);
    // On the effects page the panel moves up by effectsPageOffset, bringing its lower part into
    // the 700-pixel window.
    g.drawImageAt (frontPanelComposite (pictures, heldNotes), 0, effectsPage ? -effectsPageOffset : 0);
    if (! effectsPage)
        g.drawImageAt (pictures.at ("mask_cables.png"), 0, 685);

    // Drawn after the panel, so it covers the panel's top 118 rows.
    g.drawImageAt (pictures.at ("mask_preset.png"), 0, 0);
    const auto button = [&] (const char* name, int x, int frame)
    {
        // Each top-bar button is a two-frame strip placed 12 pixels down.
        g.drawImageAt (frameOf (pictures.at (name), 2, frame), x, 12);
    };
    button ("main_fx.png", 62, effectsPage ? 1 : 0);
    button ("write.png", 434, 0);
    button ("file.png", 501, 0);
    button ("prev.png", 842, 0);
    button ("next.png", 874, 0);
    button ("edit.png", 937, 0);
    button ("settings.png", 1024, 0);
    button ("help.png", 1183, 0);

    // The program name as the editor's label shows it.
    g.setColour (palette::lcdText);
    g.setFont (juce::Font (juce::Font::getDefaultSansSerifFontName(), 14.0f, juce::Font::bold));
    // The text is clipped to the rectangle after reduced (5, 1), which is 570, 19, 255 x 28.
    g.drawText ("Veltrane Piano", juce::Rectangle<int> (565, 18, 265, 30).reduced (5, 1),
                juce::Justification::centredLeft, true);
    return window;
}

} // namespace art

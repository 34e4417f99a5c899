/*
 * Renders the keyboard's key filmstrips. Each image holds two frames stacked vertically: released
 * on top, pressed below. blackKeyLeft places the five black keys of an octave. From those
 * positions, blackCover works out which strip of each white key the black keys overlap, and
 * paintWhite uses it to cast their shadows. whiteKey and blackKey paint the released frame at the
 * top, then move the origin and clip down for the pressed one. paintWhite and paintBlack always
 * draw from their own origin at (0, 0).
 */
#include "KeyArt.h"

#include "Drawing.h"

namespace art
{

using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Image;
using juce::Rectangle;

// Left edge of each black key in octave coordinates, where white key n starts at n *
// whiteKeyWidth. White pitch classes give -1.
int blackKeyLeft (int pitchClass) noexcept
{
    switch (pitchClass)
    {
        case 1:  return 23;
        case 3:  return 75;
        case 6:  return 146;
        case 8:  return 192;
        case 10: return 238;
        default: return -1;
    }
}

namespace
{
    int whiteIndex (int pitchClass) noexcept
    {
        // Position of a white key within the octave, from 0 to 6. Black pitch classes fall through
        // to 0, the same as C.
        switch (pitchClass)
        {
            case 0: return 0;   case 2: return 1;  case 4: return 2;  case 5: return 3;
            case 7: return 4;   case 9: return 5;  case 11: return 6;
            default: return 0;
        }
    }

    /** The part of the white key (in its own x) that the black keys beside it cover:
        [0, leftCover) and [rightCover, 41). */
    void blackCover (int pitchClass, int& leftCover, int& rightCover)
    {
        const auto keyLeft = whiteIndex (pitchClass) * whiteKeyWidth;
        leftCover = 0;
        rightCover = whiteKeyWidth;
        // A black key that straddles this key's left edge sets leftCover to the part inside the
        // key. One that starts inside the key sets rightCover. For C, keyLeft is 0 and C♯ starts
        // at 23, so rightCover becomes 23 if the key is wider than that, while leftCover stays 0.
        for (auto black : { 1, 3, 6, 8, 10 })
        {
            const auto left = blackKeyLeft (black), right = left + blackKeyWidth;
            if (left < keyLeft && right > keyLeft)
                leftCover = right - keyLeft;
            if (left > keyLeft && left < keyLeft + whiteKeyWidth)
                rightCover = left - keyLeft;
        }
    }

    const Colour ivoryTop    { 0xffe6ddc8 };
    const Colour ivoryFront  { 0xfff6f0e2 };

    void paintWhite (Graphics& g, int height, bool pressed, int leftCover, int rightCover)
    {
        const auto w = (float) whiteKeyWidth, h = (float) height;
        const auto shade = pressed ? 0.07f : 0.0f;

        // Key top: a touch darker towards the back, where the panel shades it.
        juce::ColourGradient top (ivoryTop.darker (shade), 0.0f, 0.0f, ivoryFront.darker (shade), 0.0f, h, false);
        g.setGradientFill (top);
        g.fillRect (Rectangle<float> (0.0f, 0.0f, w, h));

        // Faint grain of the key surface.
        for (int y = 0; y < height; y += 3)
        {
            // The x and seed are fixed, so the stripe pattern depends only on the row, and every
            // key has the same faint lines every third row.
            const auto n = hashNoise (7, y, 41u);
            g.setColour (Colours::black.withAlpha (0.012f + 0.02f * n));
            g.fillRect (1.0f, (float) y, w - 2.0f, 1.0f);
        }

        // Front face of the key: released keys show a lip, pressed keys hardly any.
        const auto lip = pressed ? 5.0f : 11.0f;
        const Rectangle<float> front (0.0f, h - lip, w, lip);
        g.setGradientFill (juce::ColourGradient (Colour (0xffd2c8b0).darker (shade), 0.0f, front.getY(),
                                                 Colour (0xffa99f88).darker (shade), 0.0f, front.getBottom(), false));
        g.fillRect (front);
        g.setColour (Colours::white.withAlpha (0.85f));
        g.fillRect (Rectangle<float> (1.0f, front.getY() - 1.0f, w - 2.0f, 1.0f));
        g.setColour (Colours::black.withAlpha (0.25f));
        g.fillRect (Rectangle<float> (0.0f, h - 1.0f, w, 1.0f));

        // Shadow of the panel edge over the back of the keys; deeper when the key is down.
        const auto backShadow = pressed ? 26.0f : 16.0f;
        g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (pressed ? 0.55f : 0.42f), 0.0f, 0.0f,
                                                 Colours::black.withAlpha (0.0f), 0.0f, backShadow, false));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, w, backShadow));

        // Shadows of the black keys beside: cast to the right and towards the player.
        const auto blackEnd = (float) blackKeyLength;
        const auto deep = pressed ? 0.42f : 0.3f;
        // The black key to the left casts two soft shadows: a 6-pixel strip to the right of its
        // edge, down to just past its end, and a 6-pixel strip below its end.
        if (leftCover > 0)
        {
            const auto x = (float) leftCover;
            g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (deep), x, 0.0f,
                                                     Colours::black.withAlpha (0.0f), x + 6.0f, 0.0f, false));
            g.fillRect (Rectangle<float> (x, 0.0f, 6.0f, blackEnd + 3.0f));
            g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (deep), 0.0f, blackEnd,
                                                     Colours::black.withAlpha (0.0f), 0.0f, blackEnd + 6.0f, false));
            g.fillRect (Rectangle<float> (0.0f, blackEnd, x + 3.0f, 6.0f));
        }
        // The black key to the right casts only the strip below its end. It starts 2 pixels in
        // from that key's edge, because the light comes from the left.
        if (rightCover < whiteKeyWidth)
        {
            const auto x = (float) rightCover;
            g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (deep), 0.0f, blackEnd,
                                                     Colours::black.withAlpha (0.0f), 0.0f, blackEnd + 6.0f, false));
            g.fillRect (Rectangle<float> (x + 2.0f, blackEnd, w - x - 2.0f, 6.0f));
        }

        // Gaps between the keys: light on the left edge, a dark line on the right.
        g.setColour (Colours::white.withAlpha (pressed ? 0.35f : 0.6f));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, 1.0f, h - 1.0f));
        g.setColour (Colours::black.withAlpha (0.16f));
        g.fillRect (Rectangle<float> (w - 2.0f, 0.0f, 1.0f, h));
        g.setColour (Colour (0xff221e1a));
        g.fillRect (Rectangle<float> (w - 1.0f, 0.0f, 1.0f, h));
    }

    void paintBlack (Graphics& g, int height, bool pressed)
    {
        const auto w = (float) blackKeyWidth, h = (float) height;
        const Rectangle<float> key (0.0f, 0.0f, w, h);

        g.setColour (Colour (0xff050505));
        g.fillRoundedRectangle (key, 2.0f);

        // Body between the side bevels; the left bevel faces the light.
        const auto bodyColour = Colour (pressed ? 0xff101012 : 0xff18181b);
        // The body is drawn after the side bevels and overlaps the last half pixel of the left
        // one.
        const Rectangle<float> body (3.0f, 0.0f, w - 6.0f, h - 3.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff3e3e44), 1.0f, 0.0f, Colour (0xff202024), 3.0f, 0.0f, false));
        g.fillRect (Rectangle<float> (1.0f, 0.0f, 2.5f, h - 3.0f));
        g.setColour (Colour (0xff070708));
        g.fillRect (Rectangle<float> (w - 3.5f, 0.0f, 2.5f, h - 3.0f));
        g.setGradientFill (juce::ColourGradient (bodyColour.darker (0.4f), 0.0f, 0.0f, bodyColour, 0.0f, h * 0.5f, false));
        g.fillRect (body);

        // A soft reflection along the top surface.
        {
            juce::Image sheen (Image::ARGB, 10, height, true);
            Graphics sg (sheen);
            sg.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (pressed ? 0.05f : 0.11f), 2.0f, 0.0f,
                                                      Colours::white.withAlpha (0.0f), 9.0f, 0.0f, false));
            sg.fillAll();
            // Fade the reflection out towards both ends of the key.
            juce::ColourGradient ends (Colours::transparentBlack, 0.0f, 10.0f, Colours::transparentBlack, 0.0f,
                                       h - 20.0f, false);
            ends.addColour (0.3, Colours::black);
            ends.addColour (0.8, Colours::black);
            juce::Image mask (Image::ARGB, 10, height, true);
            Graphics mg (mask);
            mg.setGradientFill (ends);
            mg.fillAll();
            {
                juce::Image::BitmapData s (sheen, juce::Image::BitmapData::readWrite);
                const juce::Image::BitmapData m (mask, juce::Image::BitmapData::readOnly);
                // Multiplies the sheen's alpha by the mask's alpha, pixel by pixel. This
                // BitmapData scope has to close before the sheen is drawn, so the changes are
                // written back into the image.
                for (int y = 0; y < height; ++y)
                    for (int x = 0; x < 10; ++x)
                    {
                        const auto c = s.getPixelColour (x, y);
                        s.setPixelColour (x, y, c.withAlpha (c.getFloatAlpha() * m.getPixelColour (x, y).getFloatAlpha()));
                    }
            }
            g.drawImageAt (sheen, 4, 0);
        }

        // Front slope towards the player, lit from above; shorter when the key is down.
        const auto slope = pressed ? 9.0f : 17.0f;
        const Rectangle<float> front (2.0f, h - slope - 2.0f, w - 4.0f, slope);
        g.setGradientFill (juce::ColourGradient (Colour (pressed ? 0xff2a2a2e : 0xff3b3b41), 0.0f, front.getY(),
                                                 Colour (0xff141416), 0.0f, front.getBottom(), false));
        g.fillRoundedRectangle (front, 1.5f);
        g.setColour (Colours::white.withAlpha (pressed ? 0.12f : 0.22f));
        g.fillRect (Rectangle<float> (3.0f, front.getY(), w - 6.0f, 1.0f));

        // Shade of the panel edge at the back.
        g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.6f), 0.0f, 0.0f,
                                                 Colours::black.withAlpha (0.0f), 0.0f, pressed ? 22.0f : 14.0f, false));
        g.fillRect (Rectangle<float> (0.0f, 0.0f, w, pressed ? 22.0f : 14.0f));
    }
}

// Two frames of 254 rows each. The released key fills rows 0 to 253. The pressed key starts at row
// 255 and is one row shorter, so row 254 stays transparent.
Image whiteKey (int pitchClass, bool lastKey)
{
    Image image (Image::ARGB, whiteKeyWidth, 508, true);
    Graphics g (image);

    int leftCover = 0, rightCover = whiteKeyWidth;
    // For the last key, leftCover is 0 and rightCover is the full width, so no black-key shadows
    // are drawn.
    if (! lastKey)
        blackCover (pitchClass, leftCover, rightCover);

    paintWhite (g, 254, false, leftCover, rightCover);
    {
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, 255);
        // The clip keeps the pressed frame's drawing inside its own rows.
        g.reduceClipRegion (0, 0, whiteKeyWidth, 253);
        paintWhite (g, 253, true, leftCover, rightCover);
    }
    return image;
}

Image blackKey()
{
    // Two frames of 157 rows each. The released key is clipped to rows 0 to 156. The pressed key
    // starts at row 158 and is 156 rows long, so row 157 stays transparent.
    Image image (Image::ARGB, blackKeyWidth, 314, true);
    Graphics g (image);
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (0, 0, blackKeyWidth, 157);
        paintBlack (g, 157, false);
    }
    {
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, 158);
        g.reduceClipRegion (0, 0, blackKeyWidth, 156);
        paintBlack (g, 156, true);
    }
    return image;
}

} // namespace art

/*
 * Paints control artwork as filmstrip images. Each function that returns an Image passes a
 * per-frame painter to filmstrip, which stacks the frames vertically in one transparent ARGB
 * image. Each painter reads the frame index as a state: raised, held or latched for pushButton,
 * off or on, up or down, or left or right for the two-frame parts, and a rotation step for
 * knobStrip. The painters share drawing helpers declared outside this file and the private
 * jewelLamp. All shapes use fixed pixel coordinates inside a frame, so changing a frame size means
 * moving its shapes with it.
 */
#include "ControlArt.h"

#include "Drawing.h"
#include "Layout.h"

namespace art
{

using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Image;
using juce::Path;
using juce::Rectangle;

namespace
{
    /** Runs paintFrame (g, frameIndex) once per frame of a vertical filmstrip,
        with the origin moved to the frame and the clip limited to it. */
    template <typename PaintFrame>
    Image filmstrip (int width, int frameHeight, int frames, PaintFrame&& paintFrame)
    {
        // The strip starts cleared to transparent, so anything a painter leaves unpainted stays
        // see-through; frame k starts at row k * frameHeight, e.g. frame 2 of an 86-pixel strip at
        // row 172.
        Image strip (Image::ARGB, width, frameHeight * frames, true);
        Graphics g (strip);
        for (int k = 0; k < frames; ++k)
        {
            // Leaving the scope restores the saved state. setOrigin is relative and the clip only
            // shrinks, so without this the second frame would be offset twice and clipped to
            // nothing.
            Graphics::ScopedSaveState state (g);
            g.setOrigin (0, k * frameHeight);
            g.reduceClipRegion (0, 0, width, frameHeight);
            // The painter works in frame-local coordinates, so every shape below uses the same
            // numbers in every frame.
            paintFrame (g, k);
        }
        return strip;
    }

    /** Rectangular jewel lens in a black bezel with a chrome rim. */
    void jewelLamp (Graphics& g, Rectangle<float> bezel, Colour colour, bool lit)
    {
        Path outer;
        outer.addRoundedRectangle (bezel, 4.0f);
        dropShadow (g, outer, 0.6f, 3, { 1, 2 });
        g.setGradientFill (juce::ColourGradient (Colour (0xffe6e6e6), bezel.getX(), bezel.getY(),
                                                 Colour (0xff505050), bezel.getRight(), bezel.getBottom(), false));
        g.fillPath (outer);
        const auto seat = bezel.reduced (1.6f);
        g.setColour (Colour (0xff0a0a0b));
        g.fillRoundedRectangle (seat, 3.0f);

        // The seat sits 1.6 inside the rim and the lens 2.2 inside that; with pushLampBezel the
        // lens starts at (12.8, 9.8) and is 26.4 by 23.4.
        const auto lens = seat.reduced (2.2f);
        if (lit)
        {
            // Radial gradient: the pale centre sits 2 pixels above the lens centre and darkens
            // towards the lens's top-left corner, which sets the radius; the brighter stop at 0.55
            // keeps the middle band saturated.
            juce::ColourGradient body (colour.interpolatedWith (Colours::white, 0.7f), lens.getCentreX(),
                                       lens.getCentreY() - 2.0f, colour.darker (0.2f), lens.getX(),
                                       lens.getY(), true);
            body.addColour (0.55, colour.brighter (0.3f));
            g.setGradientFill (body);
            g.fillRoundedRectangle (lens, 2.5f);
            // Light leaking onto the bezel seat.
            g.setColour (colour.withAlpha (0.35f));
            g.drawRoundedRectangle (lens.expanded (1.0f), 3.0f, 1.4f);
        }
        else
        {
            // Unlit, the same colour is desaturated and darkened heavily, so a switched-off lamp
            // still shows its hue.
            const auto dark = colour.withMultipliedSaturation (0.8f).darker (2.4f);
            g.setGradientFill (juce::ColourGradient (dark.brighter (0.5f), lens.getX(), lens.getY(),
                                                     dark.darker (0.5f), lens.getRight(), lens.getBottom(), false));
            g.fillRoundedRectangle (lens, 2.5f);
        }
        // Facets of the jewel: fine vertical ribs.
        g.setColour (Colours::white.withAlpha (lit ? 0.18f : 0.07f));
        // Ribs start 3 in from the left edge and repeat every 3 pixels, stopping before the last
        // pixel; for the 26.4-wide lens that is 8 lines.
        for (auto x = lens.getX() + 3.0f; x < lens.getRight() - 1.0f; x += 3.0f)
            g.drawLine (x, lens.getY() + 1.0f, x, lens.getBottom() - 1.0f, 0.6f);
        // Gloss of the glass, upper left.
        const auto gloss = lens.withHeight (lens.getHeight() * 0.42f).reduced (2.0f, 1.0f);
        // The gloss covers the top 42 percent of the lens, inset 2 at the sides and 1 at top and
        // bottom, and fades from white to clear downwards.
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (lit ? 0.55f : 0.3f), gloss.getX(), gloss.getY(),
                                                 Colours::white.withAlpha (0.0f), gloss.getX(), gloss.getBottom(), false));
        g.fillRoundedRectangle (gloss, 2.0f);
    }

    // Shared by pushButton and modulationLight, so both lamps sit at the same place in their
    // frames.
    const Rectangle<float> pushLampBezel { 9.0f, 6.0f, 34.0f, 31.0f };
}

float knobRadius (int size) noexcept
{
    // knobStrip draws the knurled skirt at this radius, e.g. 35.5 for a 100-pixel knob.
    return (float) size * 0.355f;
}

//==============================================================================
Image faderHandle()
{
    return filmstrip (37, 38, 1, [] (Graphics& g, int)
    {
        // The cap spans rows 4 to 34 of the 38-pixel frame, so its middle, 19, falls inside the
        // index line drawn at rows 18 to 20.
        const Rectangle<float> cap (4.5f, 4.0f, 28.0f, 30.0f);
        Path body;
        body.addRoundedRectangle (cap, 3.5f);
        dropShadow (g, body, 0.75f, 4, { 2, 3 });

        g.setGradientFill (juce::ColourGradient (Colour (0xff3c3c40), 0.0f, cap.getY(),
                                                 Colour (0xff0d0d0f), 0.0f, cap.getBottom(), false));
        g.fillPath (body);

        // The grip: the upper face slopes towards the player and catches the light,
        // the lower face slopes away and stays dark.
        const auto upper = cap.withHeight (12.0f).reduced (1.5f, 1.0f);
        // The upper face spans rows 5 to 15 and the lower face rows 23.5 to 32.5, leaving the
        // body's dark gradient around the index line between them.
        g.setGradientFill (juce::ColourGradient (Colour (0xff6d6d73), upper.getX(), upper.getY(),
                                                 Colour (0xff2a2a2e), upper.getX(), upper.getBottom(), false));
        g.fillRoundedRectangle (upper, 2.5f);
        const auto lower = Rectangle<float> (cap.getX() + 1.5f, 23.5f, cap.getWidth() - 3.0f, 9.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff1b1b1e), 0.0f, lower.getY(),
                                                 Colour (0xff303034), 0.0f, lower.getBottom(), false));
        g.fillRoundedRectangle (lower, 2.0f);

        // Index line across the middle of the handle, where the value is read.
        g.setColour (Colour (0xfff3efe4));
        g.fillRect (Rectangle<float> (cap.getX() + 2.0f, 18.0f, cap.getWidth() - 4.0f, 2.0f));
        g.setColour (Colours::black.withAlpha (0.5f));
        // A thin dark strip right under the index line serves as its cast shadow.
        g.fillRect (Rectangle<float> (cap.getX() + 2.0f, 20.0f, cap.getWidth() - 4.0f, 0.8f));

        bevel (g, cap, 3.5f, 0.28f, 0.6f);
    });
}

Image eqFaderHandle()
{
    return filmstrip (44, 36, 1, [] (Graphics& g, int)
    {
        // The cap is 18 wide, between x 13 and 31, and centred on 22 in the 44-pixel frame; its
        // index line at rows 17 to 19 sits around the cap's middle row, 18.
        const Rectangle<float> cap (13.0f, 4.0f, 18.0f, 28.0f);
        Path body;
        body.addRoundedRectangle (cap, 2.5f);
        dropShadow (g, body, 0.7f, 3, { 2, 2 });
        g.setGradientFill (juce::ColourGradient (Colour (0xff45454a), 0.0f, cap.getY(),
                                                 Colour (0xff101012), 0.0f, cap.getBottom(), false));
        g.fillPath (body);
        const auto upper = cap.withHeight (11.0f).reduced (1.2f, 1.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xff77777d), upper.getX(), upper.getY(),
                                                 Colour (0xff2c2c30), upper.getX(), upper.getBottom(), false));
        g.fillRoundedRectangle (upper, 2.0f);
        g.setColour (Colour (0xfff3efe4));
        g.fillRect (Rectangle<float> (cap.getX() + 1.5f, 17.0f, cap.getWidth() - 3.0f, 2.0f));
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillRect (Rectangle<float> (cap.getX() + 1.5f, 19.0f, cap.getWidth() - 3.0f, 0.8f));
        bevel (g, cap, 2.5f, 0.3f, 0.6f);
    });
}

//==============================================================================
Image pushButton (Colour accent, const juce::String& capText, bool lampLitWhenOn, bool pilotDot)
{
    return filmstrip (52, 86, 3, [&] (Graphics& g, int frame)
    {
        // Frame 0 is the raised cap, frame 1 is held down and frame 2 is latched on.
        const bool pressed = frame == 1, on = frame == 2;

        // The lamp lights only in the latched frame and only when lampLitWhenOn is set.
        jewelLamp (g, pushLampBezel, accent, on && lampLitWhenOn);

        // The well the cap moves in.
        const Rectangle<float> well (5.0f, 44.0f, 42.0f, 40.0f);
        // The cap moves within this well, which spans rows 44 to 84.
        Path wellPath;
        wellPath.addRoundedRectangle (well, 3.5f);
        dropShadow (g, wellPath, 0.35f, 2, { 0, 1 });
        g.setColour (Colour (0xff070708));
        g.fillPath (wellPath);
        inset (g, well, 3.5f, 0.0f, 0.16f);

        // Raised, held down, or latched part of the way down.
        const float travel = pressed ? 3.5f : (on ? 2.0f : 0.0f);
        const Rectangle<float> cap (8.0f, 45.5f + travel, 36.0f, 33.0f);
        Path capPath;
        capPath.addRoundedRectangle (cap, 3.0f);
        // A held cap gets a short, tight shadow and a raised one a longer shadow; the vertical
        // offset is 1 when held, 2 when latched and 3 when raised.
        dropShadow (g, capPath, 0.85f, pressed ? 1 : 3, { 0, pressed ? 1 : (on ? 2 : 3) });

        // An unlatched cap is dim; a latched one is lit from behind, so the
        // switch reads at a glance: bright and down is on, dark and raised is off.
        const auto face = on ? accent.brighter (0.25f) : accent.darker (pressed ? 0.6f : 0.9f);
        juce::ColourGradient fill (face.brighter (0.35f), 0.0f, cap.getY(), face.darker (0.35f), 0.0f,
                                   cap.getBottom(), false);
        fill.addColour (0.2, face.brighter (0.12f));
        g.setGradientFill (fill);
        g.fillPath (capPath);

        // The front lip of the cap, below the printed face.
        const auto lip = cap.withTop (cap.getBottom() - 6.0f);
        g.setColour (Colours::black.withAlpha (0.22f));
        g.fillRoundedRectangle (lip, 2.5f);
        bevel (g, Rectangle<float> (8.0f, 45.5f + travel, 36.0f, 33.0f), 3.0f, 0.45f, 0.35f);

        // The print area shifts by travel, so the label sinks with the cap.
        drawPrint (g, capText, Rectangle<float> (8.0f, 48.0f + travel, 36.0f, 20.0f),
                   Colour (0xff1a1510).withAlpha (0.88f), sansFont (10.5f, true, 0.86f));

        // The pilot dot also shifts with the cap, near its lower right, and lights only in the
        // latched frame.
        if (pilotDot)
            drawLamp (g, { 38.0f, 73.5f + travel }, 2.4f, Colour (0xffffd24a), on, 5.0f);
    });
}

Image modulationLight()
{
    // A single, always-lit frame of the same jewel lamp as pushButton, in the modulation colour.
    return filmstrip (52, 45, 1, [] (Graphics& g, int)
    {
        jewelLamp (g, pushLampBezel, palette::modulation, true);
    });
}

//==============================================================================
Image transposeSwitch()
{
    return filmstrip (42, 27, 2, [] (Graphics& g, int frame)
    {
        const Rectangle<float> plate (2.0f, 4.0f, 38.0f, 19.0f);
        Path platePath;
        platePath.addRoundedRectangle (plate, 4.0f);
        dropShadow (g, platePath, 0.5f, 2, { 1, 1 });
        g.setGradientFill (juce::ColourGradient (Colour (0xffd8d8d8), plate.getX(), plate.getY(),
                                                 Colour (0xff6a6a6a), plate.getRight(), plate.getBottom(), false));
        g.fillPath (platePath);
        // The slot spans x 5 to 37; the 14-wide block is centred at 12.5 (5.5 to 19.5) in frame 0
        // and at 29.5 (22.5 to 36.5) in frame 1, so both positions stay inside it.
        const auto slot = plate.reduced (3.0f, 5.5f);
        g.setColour (Colour (0xff060606));
        g.fillRoundedRectangle (slot, 2.0f);
        inset (g, slot, 2.0f, 0.0f, 0.35f);

        // The sliding block: left = one octave down, right = normal.
        const auto block = Rectangle<float> (14.0f, 13.0f)
                               .withCentre ({ frame == 0 ? 12.5f : 29.5f, plate.getCentreY() });
        Path blockPath;
        blockPath.addRoundedRectangle (block, 2.0f);
        dropShadow (g, blockPath, 0.8f, 2, { 1, 2 });
        g.setGradientFill (juce::ColourGradient (Colour (0xff505055), 0.0f, block.getY(),
                                                 Colour (0xff141416), 0.0f, block.getBottom(), false));
        g.fillPath (blockPath);
        g.setColour (Colours::white.withAlpha (0.2f));
        // Grip lines are drawn every 2.5 pixels across the block, stopping 2 short of its right
        // edge.
        for (float x = block.getX() + 3.5f; x < block.getRight() - 2.0f; x += 2.5f)
            g.drawLine (x, block.getY() + 2.5f, x, block.getBottom() - 2.5f, 0.7f);
        bevel (g, block, 2.0f, 0.35f, 0.5f);
    });
}

//==============================================================================
Image footswitch()
{
    return filmstrip (44, 44, 2, [] (Graphics& g, int frame)
    {
        const bool pressed = frame == 1;
        const juce::Point<float> c (22.0f, 21.5f);

        // Hex nut that holds the switch in the enclosure.
        Path nut;
        for (int i = 0; i < 6; ++i)
        {
            // Vertices start at 30 degrees and step by 60, which puts corners straight above and
            // below the centre and flat sides to the left and right; at radius 17 around (22,
            // 21.5) the nut spans rows 4.5 to 38.5 of the 44-pixel frame.
            const auto a = juce::MathConstants<float>::pi / 6.0f + (float) i * juce::MathConstants<float>::pi / 3.0f;
            const juce::Point<float> p (c.x + std::cos (a) * 17.0f, c.y + std::sin (a) * 17.0f);
            if (i == 0) nut.startNewSubPath (p); else nut.lineTo (p);
        }
        nut.closeSubPath();
        dropShadow (g, nut, 0.65f, 3, { 2, 2 });
        g.setGradientFill (juce::ColourGradient (Colour (0xffeeeeee), c.x - 15.0f, c.y - 15.0f,
                                                 Colour (0xff4e4e4e), c.x + 15.0f, c.y + 15.0f, false));
        g.fillPath (nut);
        g.setColour (Colours::black.withAlpha (0.35f));
        g.strokePath (nut, juce::PathStrokeType (0.8f));
        // Washer ring.
        g.setGradientFill (juce::ColourGradient (Colour (0xff5a5a5a), c.x - 12.0f, c.y - 12.0f,
                                                 Colour (0xffdddddd), c.x + 12.0f, c.y + 12.0f, false));
        g.fillEllipse (Rectangle<float> (25.0f, 25.0f).withCentre (c));

        // The plunger cap: a chrome dome that sinks when stepped on.
        const auto r = pressed ? 9.0f : 10.0f;
        // When pressed, the dome shrinks by a pixel in radius and sits 0.8 lower, with a tighter
        // shadow and darker shading.
        const auto cap = Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c.translated (0.0f, pressed ? 0.8f : 0.0f));
        Path capPath;
        capPath.addEllipse (cap);
        dropShadow (g, capPath, 0.75f, pressed ? 1 : 3, { 1, pressed ? 1 : 2 });
        juce::ColourGradient dome (Colour (pressed ? 0xffd0d0d0 : 0xffffffff), cap.getX() + r * 0.6f,
                                   cap.getY() + r * 0.5f, Colour (pressed ? 0xff404040 : 0xff5a5a5a),
                                   cap.getRight(), cap.getBottom(), true);
        dome.addColour (0.55, Colour (pressed ? 0xff8a8a8a : 0xffb8b8b8));
        g.setGradientFill (dome);
        g.fillPath (capPath);
        g.setColour (Colours::black.withAlpha (0.4f));
        g.drawEllipse (cap, 0.8f);
    });
}

Image ledLamp (int width, int frameHeight, Colour colour)
{
    return filmstrip (width, frameHeight, 2, [&] (Graphics& g, int frame)
    {
        const juce::Point<float> c ((float) width * 0.5f, (float) frameHeight * 0.5f);
        // Sizes follow the smaller side of the frame: for a 20 by 20 frame, room is 10, the
        // bezel's outer radius is min(8.5, 7) = 7 and its inner radius 4.6, the lamp radius is 4.4
        // and the last argument is 9.5; from 23 pixels upwards, the outer radius stays at 8.5.
        const auto room = (float) juce::jmin (width, frameHeight) * 0.5f;
        const auto outer = juce::jmin (8.5f, room - 3.0f);
        drawBezel (g, c, outer - 2.4f, outer);
        // Frame 0 is the lamp off, frame 1 the lamp on.
        drawLamp (g, c, outer - 2.6f, colour, frame == 1, room - 0.5f);
    });
}

Image leverSwitch()
{
    return filmstrip (47, 58, 2, [] (Graphics& g, int frame)
    {
        const juce::Point<float> c (23.5f, 29.0f);
        // Frame 1 shows the lever up, frame 0 shows it down.
        const bool up = frame == 1;

        // Knurled bushing nut.
        const auto nutR = 9.5f;
        Path nut;
        nut.addEllipse (Rectangle<float> (nutR * 2.0f, nutR * 2.0f).withCentre (c));
        dropShadow (g, nut, 0.6f, 3, { 1, 2 });
        g.setGradientFill (juce::ColourGradient (Colour (0xfff0f0f0), c.x - nutR, c.y - nutR,
                                                 Colour (0xff505050), c.x + nutR, c.y + nutR, false));
        g.fillPath (nut);
        g.setColour (Colours::black.withAlpha (0.25f));
        // Knurling: 24 short radial ticks, each running from 2 pixels inside the nut's rim out to
        // its edge.
        for (int i = 0; i < 24; ++i)
        {
            const auto a = (float) i * juce::MathConstants<float>::twoPi / 24.0f;
            g.drawLine (c.x + std::cos (a) * (nutR - 2.0f), c.y + std::sin (a) * (nutR - 2.0f),
                        c.x + std::cos (a) * nutR, c.y + std::sin (a) * nutR, 0.7f);
        }
        g.setColour (Colour (0xff1a1a1a));
        g.fillEllipse (Rectangle<float> (8.0f, 8.0f).withCentre (c));

        // The bat lever, seen from above: it leans towards the selected side.
        const auto dir = up ? -1.0f : 1.0f;
        // The tip lies 21 pixels from the centre, at row 8 when up or row 50 when down; with its
        // 4-pixel ball, the lever stays inside rows 4 to 54 of the 58-pixel frame.
        const auto tip = c.translated (0.0f, dir * 21.0f);
        Path lever;
        lever.startNewSubPath (c.x - 3.2f, c.y);
        lever.lineTo (tip.x - 2.0f, tip.y);
        lever.lineTo (tip.x + 2.0f, tip.y);
        lever.lineTo (c.x + 3.2f, c.y);
        lever.closeSubPath();
        lever.addEllipse (Rectangle<float> (8.0f, 8.0f).withCentre (tip));
        dropShadow (g, lever, 0.65f, 3, { 3, 4 });
        // The gradient runs only horizontally, so the same left-to-right chrome shading applies in
        // both lever positions.
        g.setGradientFill (juce::ColourGradient (Colour (0xffffffff), c.x - 4.0f, 0.0f,
                                                 Colour (0xff6a6a6a), c.x + 4.0f, 0.0f, false));
        g.fillPath (lever);
        g.setColour (Colours::black.withAlpha (0.35f));
        g.strokePath (lever, juce::PathStrokeType (0.6f));
        g.setColour (Colours::white.withAlpha (0.8f));
        g.fillEllipse (Rectangle<float> (2.6f, 2.2f).withCentre (tip.translated (-1.3f, -1.3f)));
    });
}

//==============================================================================
Image knobStrip (int size, Colour capTint)
{
    // 97 frames split the sweep into 96 equal steps: frame 0 sits at knobStartAngle, frame 96 at
    // knobEndAngle and frame 48 exactly halfway.
    constexpr int frames = 97;
    return filmstrip (size, size, frames, [&] (Graphics& g, int frame)
    {
        const auto s = (float) size;
        const juce::Point<float> c (s * 0.5f, s * 0.5f);
        const auto r = knobRadius (size);
        const auto angle = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) frame / (float) (frames - 1);
        // Angles are measured clockwise from straight up: angle 0 points to the top of the frame,
        // and a quarter turn points to the right side.
        const auto polar = [&] (float a, float d) { return c.translated (std::sin (a) * d, -std::cos (a) * d); };

        Path skirt;
        skirt.addEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c));
        dropShadow (g, skirt, 0.8f, 4, { 2, 3 });

        juce::ColourGradient body (Colour (0xff3a3a3e), c.x - r * 0.6f, c.y - r * 0.6f,
                                   Colour (0xff070708), c.x + r * 0.7f, c.y + r * 0.8f, false);
        g.setGradientFill (body);
        g.fillPath (skirt);

        // Knurled edge: the ridges turn with the knob, the light stays put.
        constexpr int ridges = 30;
        for (int i = 0; i < ridges; ++i)
        {
            const auto a = angle + (float) i * juce::MathConstants<float>::twoPi / (float) ridges;
            // facing is 1 for a ridge pointing to the upper left, at -pi/4, and negative on the
            // far side, where the 0.05 floor applies; brightness therefore ranges from 0.05 to
            // 0.27 and stays with the light while the ridges rotate with angle.
            const auto facing = std::cos (a - (-juce::MathConstants<float>::pi * 0.25f));
            g.setColour (Colours::white.withAlpha (0.05f + 0.22f * juce::jmax (0.0f, facing)));
            const auto p1 = polar (a, r - 3.2f), p2 = polar (a, r - 0.6f);
            g.drawLine (p1.x, p1.y, p2.x, p2.y, 1.0f);
        }
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawEllipse (Rectangle<float> (r * 2.0f, r * 2.0f).withCentre (c), 0.8f);

        // Aluminium top with spun rings; the rings are round, so they do not turn visibly.
        const auto capR = r * 0.64f;
        // The top's radius is 64 percent of the skirt's, leaving the band of ridges, drawn from r
        // - 3.2 to r - 0.6, visible outside it.
        const auto capRect = Rectangle<float> (capR * 2.0f, capR * 2.0f).withCentre (c);
        g.setColour (Colours::black.withAlpha (0.5f));
        g.fillEllipse (capRect.expanded (1.0f).translated (0.4f, 0.6f));
        juce::ColourGradient top (capTint.brighter (0.5f), capRect.getX(), capRect.getY(),
                                  capTint.darker (0.9f), capRect.getRight(), capRect.getBottom(), false);
        top.addColour (0.45, capTint);
        g.setGradientFill (top);
        g.fillEllipse (capRect);
        // Rings every 1.5 pixels out to the top's edge alternate by ring number: d = 1.5 is ring 1
        // and black, d = 3 is ring 2 and white.
        for (float d = 1.5f; d < capR; d += 1.5f)
        {
            g.setColour ((((int) (d / 1.5f)) % 2 == 0 ? Colours::white : Colours::black).withAlpha (0.06f));
            g.drawEllipse (Rectangle<float> (d * 2.0f, d * 2.0f).withCentre (c), 0.7f);
        }
        // Highlight of the spun top, upper left.
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.5f), c.x - capR * 0.5f, c.y - capR * 0.6f,
                                                 Colours::white.withAlpha (0.0f), c.x, c.y, true));
        g.fillEllipse (capRect);

        // Pointer: a white line on the skirt, continued as a groove in the top.
        const auto a1 = polar (angle, capR + 0.8f), a2 = polar (angle, r - 1.2f);
        // The pointer runs from just outside the top to 1.2 inside the skirt's edge; it is drawn
        // first as an offset dark shadow, then in off-white over it.
        g.setColour (Colours::black.withAlpha (0.45f));
        g.drawLine (a1.x + 0.5f, a1.y + 0.7f, a2.x + 0.5f, a2.y + 0.7f, 2.6f);
        g.setColour (Colour (0xfff6f2e6));
        g.drawLine (a1.x, a1.y, a2.x, a2.y, 2.2f);
        // The groove continues the pointer across the top, from a quarter of the way out; the thin
        // light line offset down-right is its lit edge.
        const auto b1 = polar (angle, capR * 0.25f), b2 = polar (angle, capR - 1.0f);
        g.setColour (Colour (0xff2b2b2b));
        g.drawLine (b1.x, b1.y, b2.x, b2.y, 1.5f);
        g.setColour (Colours::white.withAlpha (0.45f));
        g.drawLine (b1.x + 0.6f, b1.y + 0.6f, b2.x + 0.6f, b2.y + 0.6f, 0.6f);
    });
}

} // namespace art

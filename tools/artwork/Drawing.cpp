/*
 * Implements the shared drawing helpers: print and engraved text, seeded hash and value noise, the
 * grain, brushed-metal and walnut textures built on that noise, and small hardware parts. Every
 * texture starts from hashNoise. gridNoise blends the hashes of four lattice corners, and grain,
 * brushedMetal and walnut fill a private ARGB image pixel by pixel and then draw it at the area's
 * corner, so the current clip limits them. The screw, bezel and cable draw their drop shadow
 * before their body, so the body covers it. No function keeps state between calls.
 */
#include "Drawing.h"

namespace art
{

using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Path;
using juce::Point;
using juce::Rectangle;

// The bold or plain style is passed as a style flag. A horizontal scale below 1 condenses the
// glyphs without changing their height.
juce::Font sansFont (float height, bool bold, float horizontalScale)
{
    juce::Font font (juce::Font::getDefaultSansSerifFontName(), height,
                     bold ? juce::Font::bold : juce::Font::plain);
    font.setHorizontalScale (horizontalScale);
    return font;
}

void drawPrint (Graphics& g, const juce::String& text, Rectangle<float> area, Colour ink,
                const juce::Font& font, juce::Justification justification)
{
    g.setFont (font);
    // Light ink gets a stronger dark drop (0.35 alpha) than dark ink (0.12), because a dark drop
    // barely shows under dark ink.
    g.setColour (Colours::black.withAlpha (ink.getPerceivedBrightness() > 0.5f ? 0.35f : 0.12f));
    // The drop is drawn first, moved down and to the right, away from the top-left light. The ink
    // drawn next covers all of it except that offset edge.
    g.drawText (text, area.translated (0.6f, 0.8f), justification, false);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}

void drawEngraved (Graphics& g, const juce::String& text, Rectangle<float> area, Colour ink,
                   Colour edge, const juce::Font& font, juce::Justification justification)
{
    g.setFont (font);
    g.setColour (edge);
    // The edge is drawn first, offset down and to the right. The ink then covers it, so only a
    // thin rim of the edge colour shows on those sides.
    g.drawText (text, area.translated (0.7f, 0.9f), justification, false);
    g.setColour (ink);
    g.drawText (text, area, justification, false);
}

//==============================================================================
float hashNoise (int x, int y, juce::uint32 seed) noexcept
{
    // The coordinates are cast to unsigned, so negative x or y wrap instead of overflowing. The
    // seed takes part in the mix, so each seed gives its own independent pattern.
    auto h = (juce::uint32) x * 0x8da6b343u ^ (juce::uint32) y * 0xd8163841u ^ seed * 0xcb1ab31fu;
    h ^= h >> 13;
    h *= 0x5bd1e995u;
    h ^= h >> 15;
    // Only the low 24 bits are kept and divided by their maximum, so the result lies in 0..1 with
    // both ends included.
    return (float) (h & 0xffffffu) / (float) 0xffffffu;
}

// Smoothstep: 0 maps to 0, 0.5 to 0.5 and 1 to 1, and the slope is zero at both ends. This keeps
// creases from showing along the lattice lines.
static float smooth (float t) noexcept { return t * t * (3.0f - 2.0f * t); }

static float gridNoise (float gx, float gy, juce::uint32 seed) noexcept
{
    // floor rather than truncation, so negative coordinates still pick the cell to their left. For
    // example, -0.5 gives cell -1.
    const auto x0 = (int) std::floor (gx), y0 = (int) std::floor (gy);
    const auto fx = smooth (gx - (float) x0), fy = smooth (gy - (float) y0);
    const auto a = hashNoise (x0, y0, seed),     b = hashNoise (x0 + 1, y0, seed);
    const auto c = hashNoise (x0, y0 + 1, seed), d = hashNoise (x0 + 1, y0 + 1, seed);
    // Bilinear blend of the four corner hashes with smoothed weights. For gx = 2.25, x0 = 2 and fx
    // = smooth(0.25) = 0.156, so the top row gives a + (b - a) * 0.156. The result never leaves
    // the range of the four corners.
    return juce::jmap (fy, juce::jmap (fx, a, b), juce::jmap (fx, c, d));
}

float valueNoise (float x, float y, float scale, juce::uint32 seed) noexcept
{
    // One lattice cell spans `scale` pixels. With scale 40, the value changes from one random
    // level to the next over 40 pixels.
    return gridNoise (x / scale, y / scale, seed);
}

//==============================================================================
void grain (Graphics& g, Rectangle<int> area, float amount, juce::uint32 seed)
{
    if (area.isEmpty())
        return;

    // Cleared to transparent, then every pixel is written.
    juce::Image overlay (juce::Image::ARGB, area.getWidth(), area.getHeight(), true);
    {
        juce::Image::BitmapData data (overlay, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // The hash is keyed to absolute coordinates, so neighbouring areas with the same
                // seed join without a seam. n runs from -1 to 1.
                const auto n = hashNoise (x + area.getX(), y + area.getY(), seed) * 2.0f - 1.0f;
                const auto alpha = std::abs (n) * amount;
                // Positive noise lightens with white and negative noise darkens with black, each
                // at |n| * amount alpha. With amount 0.1, n = -0.4 gives black at 0.04.
                data.setPixelColour (x, y, (n > 0 ? Colours::white : Colours::black).withAlpha (alpha));
            }
    }
    // drawImageAt uses the opacity of the current colour, which is left as the caller set it.
    g.drawImageAt (overlay, area.getX(), area.getY());
}

void brushedMetal (Graphics& g, Rectangle<int> area, Colour base, float streakAmount,
                   juce::uint32 seed, bool horizontal)
{
    if (area.isEmpty())
        return;

    // Not cleared, because the loop writes every pixel with an opaque colour.
    juce::Image metal (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData data (metal, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Along the brushing the streaks vary slowly, across it every pixel differs.
                const auto along  = (float) (horizontal ? x : y);
                const auto across = horizontal ? y : x;
                // The weights 0.6, 0.25 and 0.15 add up to 1, so streak stays in 0..1. `across` is
                // a whole number, so gridNoise never blends between rows. The coordinates are
                // local to the area, so the same size and seed give the same streaks wherever the
                // area is.
                const auto streak = gridNoise (along / 90.0f, (float) across, seed) * 0.6f
                                  + gridNoise (along / 17.0f, (float) across, seed + 7) * 0.25f
                                  + hashNoise (x, y, seed + 13) * 0.15f;
                // delta lies within plus or minus streakAmount. With streak 0.75 and amount 0.1,
                // delta is 0.05, which gives base.brighter(0.08).
                const auto delta = (streak - 0.5f) * 2.0f * streakAmount;
                data.setPixelColour (x, y, delta > 0 ? base.brighter (delta * 1.6f)
                                                     : base.darker (-delta * 1.6f));
            }
    }
    g.drawImageAt (metal, area.getX(), area.getY());
}

void walnut (Graphics& g, Rectangle<int> area, juce::uint32 seed, bool verticalGrain)
{
    if (area.isEmpty())
        return;

    juce::Image wood (juce::Image::ARGB, area.getWidth(), area.getHeight(), false);
    {
        juce::Image::BitmapData data (wood, juce::Image::BitmapData::writeOnly);
        for (int y = 0; y < area.getHeight(); ++y)
            for (int x = 0; x < area.getWidth(); ++x)
            {
                // Absolute coordinates, so two walnut areas with the same seed continue each
                // other's grain.
                const auto ax = (float) (area.getX() + x), ay = (float) (area.getY() + y);
                // u runs across the grain, v along it.
                const auto u = verticalGrain ? ax : ay;
                const auto v = verticalGrain ? ay : ax;
                // Two noise layers, stretched along the grain, bend the rings by up to about 21
                // pixels.
                const auto warp = gridNoise (u / 40.0f, v / 260.0f, seed) * 18.0f
                                + gridNoise (u / 9.0f, v / 90.0f, seed + 3) * 3.0f;
                // Before warping, the sine repeats about every 11.4 pixels across the grain (2π /
                // 0.55).
                const auto ring = 0.5f + 0.5f * std::sin ((u + warp) * 0.55f);
                const auto figure = gridNoise (u / 3.0f, v / 40.0f, seed + 5);
                // The pore hash takes whole pixels across the grain and steps every 3 pixels along
                // it, so pores come out as short dashes along the grain.
                const auto pores = hashNoise ((int) u, (int) (v / 3.0f), seed + 9);
                // Cubing the ring keeps t high only near the sine's peaks, so the dark rings stay
                // narrow against wider light wood. A larger t moves the colour towards walnutDark.
                auto t = 0.55f * std::pow (ring, 3.0f) + 0.3f * figure + 0.15f * pores;
                // The weights add up to 1, and the clamp still guards the top end.
                t = juce::jlimit (0.0f, 1.0f, t);
                data.setPixelColour (x, y, palette::walnutLight.interpolatedWith (palette::walnutDark, t));
            }
    }
    // An image is drawn with the opacity of the current colour: whatever
    // translucent colour the caller used last would let the board show through.
    Graphics::ScopedSaveState state (g);
    // The saved state restores the caller's opacity when the function returns.
    g.setOpacity (1.0f);
    g.drawImageAt (wood, area.getX(), area.getY());
}

//==============================================================================
void dropShadow (Graphics& g, const Path& shape, float alpha, int radius, Point<int> offset)
{
    // Only the shadow is painted, not the path itself, so callers fill the shape afterwards on top
    // of it.
    juce::DropShadow (Colours::black.withAlpha (alpha), radius, offset).drawForPath (g, shape);
}

void bevel (Graphics& g, Rectangle<float> r, float corner, float lightAlpha, float darkAlpha,
            float thickness)
{
    // The strokes are centred half a thickness inside r, so the line stays within the rectangle.
    const auto t = thickness * 0.5f;
    Path top, bottom;
    // Light edge: left and top; dark edge: right and bottom.
    top.startNewSubPath (r.getX() + t, r.getBottom() - corner);
    top.lineTo (r.getX() + t, r.getY() + corner);
    // A quadratic curve rounds the top-left corner; a corner of 0 gives a square one.
    top.quadraticTo (r.getX() + t, r.getY() + t, r.getX() + corner, r.getY() + t);
    top.lineTo (r.getRight() - corner, r.getY() + t);
    bottom.startNewSubPath (r.getRight() - t, r.getY() + corner);
    bottom.lineTo (r.getRight() - t, r.getBottom() - corner);
    bottom.quadraticTo (r.getRight() - t, r.getBottom() - t, r.getRight() - corner, r.getBottom() - t);
    bottom.lineTo (r.getX() + corner, r.getBottom() - t);
    // Each half stops `corner` short of the top-right and bottom-left corners, which is where
    // light and dark meet.
    g.setColour (Colours::white.withAlpha (lightAlpha));
    g.strokePath (top, juce::PathStrokeType (thickness));
    g.setColour (Colours::black.withAlpha (darkAlpha));
    g.strokePath (bottom, juce::PathStrokeType (thickness));
}

void inset (Graphics& g, Rectangle<float> r, float corner, float darkAlpha, float lightAlpha,
            float thickness)
{
    const auto t = thickness * 0.5f;
    Path top, bottom;
    top.startNewSubPath (r.getX() + t, r.getBottom() - corner);
    top.lineTo (r.getX() + t, r.getY() + corner);
    top.quadraticTo (r.getX() + t, r.getY() + t, r.getX() + corner, r.getY() + t);
    top.lineTo (r.getRight() - corner, r.getY() + t);
    bottom.startNewSubPath (r.getRight() - t, r.getY() + corner);
    bottom.lineTo (r.getRight() - t, r.getBottom() - corner);
    bottom.quadraticTo (r.getRight() - t, r.getBottom() - t, r.getRight() - corner, r.getBottom() - t);
    bottom.lineTo (r.getX() + corner, r.getBottom() - t);
    // The same two paths as bevel, with the colours swapped, so the part reads as pressed in.
    g.setColour (Colours::black.withAlpha (darkAlpha));
    g.strokePath (top, juce::PathStrokeType (thickness));
    g.setColour (Colours::white.withAlpha (lightAlpha));
    g.strokePath (bottom, juce::PathStrokeType (thickness));
}

void drawScrew (Graphics& g, Point<float> centre, float radius, float angle)
{
    const auto r = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    Path head;
    head.addEllipse (r);
    // The shadow is drawn first, offset down and to the right, so the head covers its inner part.
    dropShadow (g, head, 0.55f, 2, { 1, 1 });
    g.setGradientFill (juce::ColourGradient (Colour (0xffe8e8e8), r.getX(), r.getY(),
                                             Colour (0xff6c6c6c), r.getRight(), r.getBottom(), false));
    g.fillPath (head);
    g.setColour (Colours::black.withAlpha (0.45f));
    g.drawEllipse (r, 0.6f);

    const auto slot = [&] (float a)
    {
        // Each slot reaches 0.72 of the radius from the centre, so it stays inside the head. With
        // radius 5, a slot runs 3.6 pixels each way and is 1.6 pixels wide.
        const auto dx = std::cos (a) * radius * 0.72f, dy = std::sin (a) * radius * 0.72f;
        g.setColour (Colour (0xff2a2a2a));
        g.drawLine (centre.x - dx, centre.y - dy, centre.x + dx, centre.y + dy, radius * 0.32f);
        g.setColour (Colours::white.withAlpha (0.35f));
        // A thin light line along the lower right of the slot: the slot's far wall catching the
        // top-left light.
        g.drawLine (centre.x - dx + 0.5f, centre.y - dy + 0.7f, centre.x + dx + 0.5f, centre.y + dy + 0.7f, 0.5f);
    };
    slot (angle);
    // A second slot at a right angle makes the cross.
    slot (angle + juce::MathConstants<float>::halfPi);
}

void drawBezel (Graphics& g, Point<float> centre, float innerRadius, float outerRadius)
{
    const auto outer = Rectangle<float> (outerRadius * 2.0f, outerRadius * 2.0f).withCentre (centre);
    const auto inner = Rectangle<float> (innerRadius * 2.0f, innerRadius * 2.0f).withCentre (centre);
    Path ring;
    ring.addEllipse (outer);
    // The shadow goes under the whole outer disc, before the ring is filled.
    dropShadow (g, ring, 0.6f, 3, { 1, 2 });
    g.setGradientFill (juce::ColourGradient (Colour (0xfff4f4f4), outer.getX(), outer.getY(),
                                             Colour (0xff555555), outer.getRight(), outer.getBottom(), false));
    g.fillEllipse (outer);
    // The chamfer towards the lamp is lit on the opposite side.
    g.setGradientFill (juce::ColourGradient (Colour (0xff474747), inner.getX(), inner.getY(),
                                             Colour (0xffd0d0d0), inner.getRight(), inner.getBottom(), false));
    // The reversed gradient is drawn 1.2 pixels larger than the hole, and the black fill that
    // follows covers its middle. That leaves a 1.2-pixel chamfer ring, so the black fill must come
    // last.
    g.fillEllipse (inner.expanded (1.2f));
    g.setColour (Colours::black);
    g.fillEllipse (inner);
}

void drawLamp (Graphics& g, Point<float> centre, float radius, Colour colour, bool lit, float glowRadius)
{
    const auto dome = Rectangle<float> (radius * 2.0f, radius * 2.0f).withCentre (centre);
    if (lit)
    {
        // The glow is drawn only when it reaches past the dome. It is a radial gradient: 0.55
        // alpha at the centre, 0.22 at 45% of glowRadius, and clear at the rim.
        if (glowRadius > radius)
        {
            juce::ColourGradient glow (colour.withAlpha (0.55f), centre.x, centre.y,
                                       colour.withAlpha (0.0f), centre.x + glowRadius, centre.y, true);
            glow.addColour (0.45, colour.withAlpha (0.22f));
            g.setGradientFill (glow);
            g.fillEllipse (Rectangle<float> (glowRadius * 2.0f, glowRadius * 2.0f).withCentre (centre));
        }
        // A radial body, nearly white at a point up and to the left of the centre and darker at
        // the edge, so the dome looks lit from inside.
        juce::ColourGradient body (colour.interpolatedWith (Colours::white, 0.75f), centre.x - radius * 0.2f,
                                   centre.y - radius * 0.2f, colour.darker (0.25f), centre.x + radius, centre.y, true);
        body.addColour (0.5, colour.brighter (0.35f));
        g.setGradientFill (body);
        g.fillEllipse (dome);
    }
    else
    {
        // Unlit, the dome is a desaturated, much darker version of the colour, shaded from top
        // left to bottom right.
        const auto dark = colour.withMultipliedSaturation (0.75f).darker (2.2f);
        juce::ColourGradient body (dark.brighter (0.6f), centre.x - radius * 0.3f, centre.y - radius * 0.3f,
                                   dark.darker (0.6f), centre.x + radius, centre.y + radius, true);
        g.setGradientFill (body);
        g.fillEllipse (dome);
    }
    // Specular highlight of the glass, top left.
    const auto spot = Rectangle<float> (radius * 0.8f, radius * 0.55f)
                          .withCentre (centre.translated (-radius * 0.35f, -radius * 0.45f));
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (lit ? 0.7f : 0.45f), spot.getCentreX(),
                                             spot.getY(), Colours::white.withAlpha (0.0f), spot.getCentreX(),
                                             spot.getBottom(), false));
    g.fillEllipse (spot);
}

void drawJackPlug (Graphics& g, Point<float> tip, float angle)
{
    Graphics::ScopedSaveState state (g);
    // The plug is first rotated about its local origin and then moved to the tip. The saved state
    // removes the transform when the function returns.
    g.addTransform (juce::AffineTransform::rotation (angle).translated (tip));

    // Local frame: the plug points back along -x to the socket at the origin,
    // the cable leaves along +x.
    Path sleeve, body;
    sleeve.addRoundedRectangle (0.0f, -4.0f, 11.0f, 8.0f, 1.0f);
    // The body starts at x 10, one pixel inside the 11-pixel sleeve, so no gap shows between the
    // two.
    body.startNewSubPath (10.0f, -5.5f);
    body.lineTo (26.0f, -4.5f);
    body.lineTo (34.0f, -3.2f);
    body.lineTo (34.0f, 3.2f);
    body.lineTo (26.0f, 4.5f);
    body.lineTo (10.0f, 5.5f);
    body.closeSubPath();

    g.setGradientFill (juce::ColourGradient (Colour (0xffeeeeee), 0.0f, -4.0f, Colour (0xff5d5d5d), 0.0f, 4.0f, false));
    g.fillPath (sleeve);
    g.setGradientFill (juce::ColourGradient (Colour (0xff3a3a3a), 0.0f, -5.5f, Colour (0xff0c0c0c), 0.0f, 5.5f, false));
    g.fillPath (body);
    g.setColour (Colours::white.withAlpha (0.18f));
    // Ridges at x 14, 17, 20 and 23: four light lines across the grip.
    for (float x = 14.0f; x < 25.0f; x += 3.0f)
        g.drawLine (x, -4.8f, x, 4.8f, 0.8f);
}

void drawCable (Graphics& g, const Path& route, float thickness)
{
    {
        Path shadow (route);
        // The shadow is the outline of the stroke, moved 3 right and 4 down and blurred with no
        // further offset. It is drawn before the cable, so the cable covers the overlap.
        shadow.applyTransform (juce::AffineTransform::translation (3.0f, 4.0f));
        Path stroked;
        juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded)
            .createStrokedPath (stroked, shadow);
        dropShadow (g, stroked, 0.55f, 5, {});
    }
    g.setColour (Colour (0xff111112));
    g.strokePath (route, juce::PathStrokeType (thickness, juce::PathStrokeType::curved, juce::PathStrokeType::rounded));
    Path sheen (route);
    // The sheen is a thinner stroke moved up and to the left. With thickness 10, it is 2.2 wide
    // and shifted by (-1.8, -2.2).
    sheen.applyTransform (juce::AffineTransform::translation (-thickness * 0.18f, -thickness * 0.22f));
    g.setColour (Colour (0xff8a8a90).withAlpha (0.35f));
    g.strokePath (sheen, juce::PathStrokeType (thickness * 0.22f, juce::PathStrokeType::curved,
                                               juce::PathStrokeType::rounded));
}

} // namespace art

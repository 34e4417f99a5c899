// Shared drawing helpers of the artwork generator: palette, fonts, surface
// textures, shadows and small hardware parts (screws, lamps, jacks).
//
// Everything here is deterministic: textures come from a seeded hash, never
// from a clock or the global random generator, so the same build writes the
// same bytes on every run. The light always falls from the top left.
#pragma once

#include <juce_graphics/juce_graphics.h>

namespace art
{

//==============================================================================
/** The instrument's colours. One accent per section of the panel. */
namespace palette
{
    const juce::Colour brass      { 0xffe39b2d };  // amber
    const juce::Colour strings    { 0xffc9424a };  // crimson
    const juce::Colour modulation { 0xff3fa7c9 };  // cyan blue
    const juce::Colour master     { 0xffd6d3cc };  // warm white
    const juce::Colour effects    { 0xff9c7bd0 };  // violet

    const juce::Colour panel      { 0xff1e1f22 };  // black anodised face
    const juce::Colour print      { 0xffe9e4d8 };  // silk-screen white on the panel
    const juce::Colour printDim   { 0xffa9a49a };
    const juce::Colour walnutLight{ 0xff7a4a2a };
    const juce::Colour walnutDark { 0xff3e2212 };
    const juce::Colour lcdText    { 0xffabab2a };  // the program-name label's colour

    const juce::Colour eqPedal      { 0xffc3c6ca };
    const juce::Colour phaserPedal  { 0xff6a4a94 };
    const juce::Colour chorusPedal  { 0xff7db6da };
    const juce::Colour delayPedal   { 0xff2f6e52 };
}

//==============================================================================
/** Text from a UTF-8 literal (the sources are UTF-8; plain char* would be read as Latin-1). */
inline juce::String utf8 (const char* text) { return juce::String (juce::CharPointer_UTF8 (text)); }

/** JUCE's default sans-serif face (DejaVu Sans on Debian), optionally condensed. */
juce::Font sansFont (float height, bool bold = true, float horizontalScale = 1.0f);

/** Text as silk-screen print: a faint dark drop under the ink keeps it legible. */
void drawPrint (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                juce::Colour ink, const juce::Font& font,
                juce::Justification justification = juce::Justification::centred);

/** Text cut into a surface: dark ink with a light edge below right. */
void drawEngraved (juce::Graphics& g, const juce::String& text, juce::Rectangle<float> area,
                   juce::Colour ink, juce::Colour edge, const juce::Font& font,
                   juce::Justification justification = juce::Justification::centred);

//==============================================================================
/** Hash of integer coordinates and a seed into 0..1 (the base of every texture). */
float hashNoise (int x, int y, juce::uint32 seed) noexcept;

/** Smooth value noise, about one feature per `scale` pixels, 0..1. */
float valueNoise (float x, float y, float scale, juce::uint32 seed) noexcept;

/** Fine monochrome grain over area, within the current clip: light and dark specks
    of up to `amount` alpha. */
void grain (juce::Graphics& g, juce::Rectangle<int> area, float amount, juce::uint32 seed);

/** Brushed metal filling area (within the current clip): base colour with streaks
    along x (horizontal) or y. */
void brushedMetal (juce::Graphics& g, juce::Rectangle<int> area, juce::Colour base,
                   float streakAmount, juce::uint32 seed, bool horizontal = true);

/** Walnut filling area (within the current clip), the grain along y (verticalGrain) or x. */
void walnut (juce::Graphics& g, juce::Rectangle<int> area, juce::uint32 seed, bool verticalGrain);

//==============================================================================
/** Soft shadow of a path, offset away from the light. */
void dropShadow (juce::Graphics& g, const juce::Path& shape, float alpha, int radius,
                 juce::Point<int> offset);

/** A raised edge: light on the top/left, dark on the bottom/right. */
void bevel (juce::Graphics& g, juce::Rectangle<float> r, float corner, float lightAlpha,
            float darkAlpha, float thickness = 1.0f);

/** A recess: dark on the top/left, light on the bottom/right. */
void inset (juce::Graphics& g, juce::Rectangle<float> r, float corner, float darkAlpha,
            float lightAlpha, float thickness = 1.0f);

/** Cross-head screw seen from above, slot turned by angle (radians). */
void drawScrew (juce::Graphics& g, juce::Point<float> centre, float radius, float angle);

/** A pilot lamp or LED: a dome of `colour`, dark or lit, with a glow when lit. */
void drawLamp (juce::Graphics& g, juce::Point<float> centre, float radius, juce::Colour colour,
               bool lit, float glowRadius);

/** Chrome bezel ring around a lamp. */
void drawBezel (juce::Graphics& g, juce::Point<float> centre, float innerRadius, float outerRadius);

/** A quarter-inch jack plug with its cable leaving in direction `angle` (radians, 0 = right). */
void drawJackPlug (juce::Graphics& g, juce::Point<float> tip, float angle);

/** A patch cable along a path: black rubber with a soft sheen. */
void drawCable (juce::Graphics& g, const juce::Path& route, float thickness);

} // namespace art

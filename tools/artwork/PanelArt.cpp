/*
 * Paints the fixed artwork of the front panel: the full 1340 x 1013 background (floor and
 * pedalboard, four effect pedals with their print, panel face, aluminium lip, keybed, front rail,
 * wooden cheeks, panel print and patch cables), a 15-row strip cut from that background, the top
 * bar background, the two-frame top bar buttons, arrows and page switch, and the about screen.
 * Positions of fader scales, knob scales and labels come from panelControls in Layout.h through
 * findControl, so they line up with the control pictures placed there later. In panelBackground
 * the painting order matters: later layers cover earlier ones, so cheeks overlap the panel and
 * cables lie over everything. Multi-frame pictures stack 42-row frames vertically, each painted
 * with a shifted origin and its own clip. Every texture call gets a fixed seed.
 */
#include "PanelArt.h"

#include "ControlArt.h"
#include "Drawing.h"
#include "Layout.h"

namespace art
{

using juce::Colour;
namespace Colours = juce::Colours;
using juce::Graphics;
using juce::Image;
using juce::Justification;
using juce::Path;
using juce::Point;
using juce::Rectangle;

namespace
{
    // The cheeks fill x 0..76 and 1266..1339; the face, lip, keybed and rail span the 1189 px
    // between them, the same width as keyboardBounds (77 + 1189 = 1266).
    constexpr int panelLeft = 77, panelRight = 1266;   // between the wooden cheeks
    // Horizontal bands of the panel: face rows 0..417, lip 418..430 (13 rows), keybed 431..684
    // (254 rows, matching keyboardBounds' y and height), front rail 685..699, floor from 700 down.
    constexpr int lipTop = 418, keybedTop = 431, railTop = 685, floorTop = 700;

    // Reads a control's rectangle from the layout table so printed labels follow the control if
    // Layout.h moves it; an unknown id trips findControl's assertion and yields the first table
    // entry's rectangle.
    Rectangle<float> controlBounds (const char* id)
    {
        const auto& c = findControl (id);
        return Rectangle<int> (c.x, c.y, c.w, c.h).toFloat();
    }

    //==========================================================================
    struct Pedal
    {
        // body is the enclosure's rectangle in panel space; finish tints the enclosure gradient,
        // ink colours all of the pedal's printing and scales, and seed varies the grain, dents and
        // screw values from pedal to pedal.
        Rectangle<float> body;
        Colour finish, ink;
        juce::uint32 seed;
    };

    // Each rectangle encloses that pedal's controls from the layout; for example the EQ pedal
    // spans x 96..352, holding the band faders from x 114 up to LEVEL ending at 336 and the
    // footswitch at 293..337.
    const Pedal eqPedal     { { 96.0f, 706.0f, 256.0f, 270.0f },  palette::eqPedal,     Colour (0xff1b1b1d), 11u };
    const Pedal phaserPedal { { 410.0f, 704.0f, 152.0f, 272.0f }, palette::phaserPedal, Colour (0xfff1e9d2), 12u };
    const Pedal chorusPedal { { 628.0f, 706.0f, 238.0f, 270.0f }, palette::chorusPedal, Colour (0xff14233a), 13u };
    const Pedal delayPedal  { { 978.0f, 704.0f, 284.0f, 272.0f }, palette::delayPedal,  Colour (0xfff1e9d2), 14u };

    //==========================================================================
    void paintCheek (Graphics& g, Rectangle<int> area, bool left)
    {
        // Only the two bottom corners are rounded (the four flags go top-left, top-right,
        // bottom-left, bottom-right), and the shape starts 10 px above the area so its top edge
        // lies outside the picture.
        Path cheek;
        cheek.addRoundedRectangle ((float) area.getX(), (float) area.getY() - 10.0f, (float) area.getWidth(),
                                   (float) area.getHeight() + 10.0f, 9.0f, 9.0f, false, false, true, true);
        {
            // The clip keeps the wood and the sheen inside the rounded corners; the saved state
            // restores the full clip before the edge shading below.
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (cheek);
            // The two cheeks get different seeds so their wood patterns differ.
            walnut (g, area, left ? 101u : 102u, true);
            // Oil finish: a broad sheen, brighter towards the light.
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.10f), (float) area.getX(), 0.0f,
                                                     Colours::black.withAlpha (0.25f), (float) area.getRight(),
                                                     (float) area.getBottom(), false));
            g.fillRect (area);
        }
        // Rounded edges of the board: the edge facing the light is lit.
        const auto r = area.toFloat();
        // A 5 px highlight on the left edge fades to nothing; the left cheek's highlight is weaker
        // (0.22 against 0.3) and its 6 px right-edge shadow stronger (0.55 against 0.45).
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (left ? 0.22f : 0.3f), r.getX(), 0.0f,
                                                 Colours::white.withAlpha (0.0f), r.getX() + 5.0f, 0.0f, false));
        g.fillRect (r.withWidth (5.0f));
        g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.0f), r.getRight() - 6.0f, 0.0f,
                                                 Colours::black.withAlpha (left ? 0.55f : 0.45f), r.getRight(), 0.0f, false));
        g.fillRect (r.withLeft (r.getRight() - 6.0f));
        g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.0f), 0.0f, r.getBottom() - 8.0f,
                                                 Colours::black.withAlpha (0.5f), 0.0f, r.getBottom(), false));
        // The bottom darkening fills the cheek path itself rather than a rectangle, so the rounded
        // bottom corners stay transparent outside the shape.
        g.fillPath (cheek, juce::AffineTransform());
    }

    void paintPanelFace (Graphics& g)
    {
        // The base gradient runs from y 120 to lipTop, so every row above 120 gets the start
        // colour unchanged.
        const Rectangle<int> face (panelLeft, 0, panelRight - panelLeft, lipTop);
        g.setGradientFill (juce::ColourGradient (Colour (0xff2a2b2f), 0.0f, 120.0f, Colour (0xff17181b), 0.0f,
                                                 (float) lipTop, false));
        g.fillRect (face);
        // The final argument makes this gradient radial: a faint glow centred at the panel's left
        // edge, fading out towards (700, 420).
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.05f), (float) panelLeft, 120.0f,
                                                 Colours::white.withAlpha (0.0f), 700.0f, 420.0f, true));
        g.fillRect (face);
        grain (g, face, 0.05f, 201u);

        // A fine engraved rule under the rail, framing the controls.
        g.setColour (Colours::black.withAlpha (0.55f));
        // A dark row at 158 over a light row at 159, both inset 6 px from the cheeks, reads as a
        // groove cut into the face.
        g.fillRect (panelLeft + 6, 158, panelRight - panelLeft - 12, 1);
        g.setColour (Colours::white.withAlpha (0.08f));
        g.fillRect (panelLeft + 6, 159, panelRight - panelLeft - 12, 1);
    }

    void paintLipAndKeybed (Graphics& g)
    {
        // Aluminium edge of the panel over the keys, then the felt the keys rest against.
        const Rectangle<int> lip (panelLeft, lipTop, panelRight - panelLeft, keybedTop - lipTop);
        // The lip is the 13 rows between lipTop and keybedTop; the vertical gradient over it turns
        // the brushed metal into a rounded edge lit from above.
        brushedMetal (g, lip, Colour (0xffa9abaf), 0.07f, 301u);
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.35f), 0.0f, (float) lipTop,
                                                 Colours::black.withAlpha (0.35f), 0.0f, (float) keybedTop, false));
        g.fillRect (lip);
        g.setColour (Colours::white.withAlpha (0.7f));
        g.fillRect (panelLeft, lipTop, panelRight - panelLeft, 1);
        // This 3-row band is rows 428..430, directly above the first keybed row, so it sits right
        // behind the tops of the keys.
        g.setColour (Colour (0xff5a1420));
        g.fillRect (panelLeft, keybedTop - 3, panelRight - panelLeft, 3);

        // Keybed: black felt (the keys cover it).
        const Rectangle<int> bed (panelLeft, keybedTop, panelRight - panelLeft, railTop - keybedTop);
        // The key pictures cover the keybed at run time; the dark fill is what shows in the gaps
        // between keys.
        g.setColour (Colour (0xff0b0b0c));
        g.fillRect (bed);
        grain (g, bed, 0.04f, 302u);
    }

    void paintFrontRail (Graphics& g)
    {
        // The rail covers the 15 rows 685..699; its top two rows get a bright line and then a
        // fainter one.
        const Rectangle<int> rail (panelLeft, railTop, panelRight - panelLeft, floorTop - railTop);
        g.setGradientFill (juce::ColourGradient (Colour (0xff2c2d31), 0.0f, (float) railTop, Colour (0xff0e0e10), 0.0f,
                                                 (float) floorTop, false));
        g.fillRect (rail);
        g.setColour (Colour (0xffc8c9cc));
        g.fillRect (panelLeft, railTop, panelRight - panelLeft, 1);
        g.setColour (Colours::white.withAlpha (0.25f));
        g.fillRect (panelLeft, railTop + 1, panelRight - panelLeft, 1);
        grain (g, rail, 0.04f, 303u);
    }

    //==========================================================================
    void paintNamePlate (Graphics& g)
    {
        // The plate uses namePlateBounds from the layout, so the painted plate and the clickable
        // area stay the same rectangle.
        const auto plate = namePlateBounds.toFloat();
        Path platePath;
        platePath.addRoundedRectangle (plate, 3.0f);
        // The shadow goes down first so the plate painted afterwards covers its inner part.
        dropShadow (g, platePath, 0.7f, 4, { 2, 3 });
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (platePath);
            // Metal and gradient are clipped to the rounded plate; the bevel and screws are drawn
            // after the state is restored.
            brushedMetal (g, namePlateBounds, Colour (0xffc9cbcf), 0.08f, 401u);
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.3f), plate.getX(), plate.getY(),
                                                     Colours::black.withAlpha (0.2f), plate.getX(), plate.getBottom(), false));
            g.fillPath (platePath);
        }
        bevel (g, plate, 3.0f, 0.7f, 0.45f);
        drawScrew (g, { plate.getX() + 7.0f, plate.getCentreY() }, 3.0f, 0.4f);
        drawScrew (g, { plate.getRight() - 7.0f, plate.getCentreY() }, 3.0f, 1.1f);

        // The maker's mark: a red square with a Z, then the name in black enamel.
        const Rectangle<float> mark (plate.getX() + 16.0f, plate.getY() + 3.5f, 15.0f, 15.0f);
        g.setColour (Colour (0xffb3262e));
        g.fillRoundedRectangle (mark, 2.0f);
        inset (g, mark, 2.0f, 0.35f, 0.4f);
        drawPrint (g, "Z", mark.translated (0.0f, 0.5f), Colour (0xfff4efe2), sansFont (12.5f, true));

        const auto ink = Colour (0xff141416);
        const auto edge = Colours::white.withAlpha (0.55f);
        // Everything on the plate is placed by fixed offsets from the plate's left edge: mark at
        // 16, first word at 35, separator rule at 88, main name at 95 and the two small lines at
        // 238, inside the plate's 324 px width.
        drawEngraved (g, "Zorvan", { plate.getX() + 35.0f, plate.getY(), 56.0f, plate.getHeight() }, ink, edge,
                      sansFont (12.0f, true, 0.95f), Justification::centredLeft);
        g.setColour (ink.withAlpha (0.5f));
        g.fillRect (Rectangle<float> (plate.getX() + 88.0f, plate.getY() + 5.0f, 1.0f, plate.getHeight() - 10.0f));
        auto nameFont = sansFont (15.5f, true, 1.0f);
        nameFont.setExtraKerningFactor (0.02f);
        drawEngraved (g, "ZorvanVeltrane", { plate.getX() + 95.0f, plate.getY() - 0.5f, 140.0f, plate.getHeight() },
                      ink, edge, nameFont, Justification::centredLeft);
        // The small face with wide tracking fits two lines of 8.5 rows each, at y + 3 and y + 11,
        // into the plate's height.
        auto small = sansFont (7.2f, true, 0.95f);
        small.setExtraKerningFactor (0.08f);
        drawEngraved (g, "STRING & BRASS", { plate.getX() + 238.0f, plate.getY() + 3.0f, 76.0f, 8.5f }, ink, edge, small,
                      Justification::centredLeft);
        drawEngraved (g, "ENSEMBLE", { plate.getX() + 238.0f, plate.getY() + 11.0f, 76.0f, 8.5f }, ink, edge, small,
                      Justification::centredLeft);
    }

    // Every heading bar sits at y 201 and is 15 rows tall; the same x spans are reused for the
    // colour stripes at the bottom of the panel, so a heading and its stripe cover the same width.
    void paintSectionHeading (Graphics& g, float x1, float x2, const juce::String& text, Colour accent)
    {
        const Rectangle<float> bar (x1, 201.0f, x2 - x1, 15.0f);
        Path barPath;
        barPath.addRoundedRectangle (bar, 2.0f);
        dropShadow (g, barPath, 0.5f, 2, { 1, 1 });
        g.setGradientFill (juce::ColourGradient (accent.brighter (0.15f), 0.0f, bar.getY(), accent.darker (0.15f), 0.0f,
                                                 bar.getBottom(), false));
        g.fillPath (barPath);
        g.setColour (Colours::white.withAlpha (0.25f));
        // The 1-row highlight is shortened by 2 px at each end so it stays inside the bar's
        // rounded corners.
        g.fillRect (bar.withHeight (1.0f).reduced (2.0f, 0.0f));
        auto font = sansFont (10.5f, true);
        font.setExtraKerningFactor (0.25f);
        g.setFont (font);
        g.setColour (Colour (0xff16161a));
        g.drawText (text, bar.translated (0.0f, 0.5f), Justification::centred, false);
    }

    // The scale marks where the handle's centre sits: for a fader at y 232, height 104, topCentre
    // is 232 + 19 = 251 and travel 104 - 38 = 66, so 10 lies at row 251, 5 at 284 and 0 at 317.
    void paintFaderSlot (Graphics& g, const PanelControl& c)
    {
        const auto cx = (float) c.x + (float) c.w * 0.5f;
        const auto topCentre = (float) c.y + (float) faderHandleHeight * 0.5f;
        const auto travel = (float) (c.h - faderHandleHeight);

        // Scale: 0 at the bottom of the travel, 10 at the top; numbers on the left.
        const auto font = sansFont (7.5f, true, 0.9f);
        for (int i = 0; i <= 10; ++i)
        {
            // Using 1 - i/10 puts 0 at the bottom of the travel and 10 at the top.
            const auto y = topCentre + travel * (1.0f - (float) i / 10.0f);
            // Major ticks at 0, 5 and 10 are 7 px long starting 22 px left of centre, minor ones 4
            // px starting 19 px left; both end 15 px left of the slot's centre line.
            const bool major = i % 5 == 0;
            g.setColour (palette::printDim.withAlpha (major ? 0.95f : 0.7f));
            g.fillRect (Rectangle<float> (cx - (major ? 22.0f : 19.0f), y - 0.5f, major ? 7.0f : 4.0f, 1.0f));
            // Numbers are right-aligned in a 14 px box ending 24 px left of centre, clear of the
            // ticks.
            if (major)
                drawPrint (g, juce::String (i), { cx - 38.0f, y - 5.0f, 14.0f, 10.0f }, palette::printDim, font,
                           Justification::centredRight);
        }

        // The slot the handle runs in.
        const Rectangle<float> slot (cx - 2.5f, topCentre - 8.0f, 5.0f, travel + 16.0f);
        g.setColour (Colour (0xff030303));
        g.fillRoundedRectangle (slot, 2.5f);
        inset (g, slot, 2.5f, 0.0f, 0.18f);

        // All fader labels share row 340, just below the faders' bottom edge at 336.
        drawPrint (g, c.label, { cx - 26.0f, 340.0f, 52.0f, 11.0f }, palette::print, sansFont (9.5f, true, 0.9f));
    }

    // Draws a thin line at y with 4 px end ticks pointing up, broken in the middle by a gap of the
    // text's width plus 10 px in which the text is printed; y defaults to the row used by the
    // panel's group labels.
    void paintGroupBracket (Graphics& g, float x1, float x2, const juce::String& text, Colour accent,
                            float y = 362.0f)
    {
        const auto font = sansFont (8.5f, true, 0.95f);
        const auto textWidth = (float) font.getStringWidth (text) + 10.0f;
        const auto mid = (x1 + x2) * 0.5f;
        g.setColour (accent.withAlpha (0.85f));
        g.fillRect (Rectangle<float> (x1, y - 4.0f, 1.0f, 4.0f));
        g.fillRect (Rectangle<float> (x2 - 1.0f, y - 4.0f, 1.0f, 4.0f));
        // The two line pieces run from x1 to the gap and from the gap to x2, so the gap is centred
        // on the midpoint of x1 and x2.
        g.fillRect (Rectangle<float> (x1, y, mid - textWidth * 0.5f - x1, 1.0f));
        g.fillRect (Rectangle<float> (mid + textWidth * 0.5f, y, x2 - mid - textWidth * 0.5f, 1.0f));
        drawPrint (g, text, { mid - textWidth * 0.5f, y - 5.0f, textWidth, 11.0f }, accent.brighter (0.2f), font);
    }

    void paintPanelPrint (Graphics& g)
    {
        // The plate is painted first; the rest of the print goes around it.
        paintNamePlate (g);

        auto tagFont = sansFont (9.5f, true);
        tagFont.setExtraKerningFactor (0.22f);
        // Right-aligned, so the tagline ends at x 1260, just inside the right cheek.
        drawPrint (g, "POLYPHONIC ENSEMBLE KEYBOARD", { 820.0f, 176.0f, 440.0f, 16.0f }, palette::printDim,
                   tagFont, Justification::centredRight);

        // Each heading spans its section's controls; BRASS's 82..390, for instance, covers the
        // filter faders from x 87 through the brass on/off button ending at 340 and the brass
        // volume fader ending at 385.
        paintSectionHeading (g, 82.0f, 390.0f, "BRASS", palette::brass);
        paintSectionHeading (g, 446.0f, 894.0f, "STRINGS", palette::strings);
        paintSectionHeading (g, 949.0f, 1162.0f, "MODULATION", palette::modulation);
        paintSectionHeading (g, 1200.0f, 1262.0f, "MASTER", palette::master);

        // Only plain faders get a slot and scale here; the EQ faders get theirs on the EQ pedal.
        for (auto& c : panelControls)
            if (c.kind == ControlKind::fader)
                paintFaderSlot (g, c);

        // Labels of the push buttons and the octave switch.
        const auto labelFont = sansFont (9.5f, true, 0.9f);
        const auto smallFont = sansFont (7.5f, true, 0.9f);
        // These labels are positioned from the controls' rectangles, so they follow the layout;
        // the DOWN and UP marks below use fixed coordinates.
        const auto brass = controlBounds ("brs_tog");
        drawPrint (g, "ON / OFF", { brass.getX() - 4.0f, 340.0f, brass.getWidth() + 8.0f, 11.0f }, palette::print, labelFont);
        const auto octave = controlBounds ("com_trs");
        drawPrint (g, "OCTAVE", { octave.getCentreX() - 30.0f, 340.0f, 60.0f, 11.0f }, palette::print, labelFont);
        // The octave switch spans x 649..691, so DOWN fills 618..648 on its left and UP 692..722
        // on its right.
        drawPrint (g, "DOWN", { 618.0f, 317.0f, 30.0f, 10.0f }, palette::printDim, smallFont);
        drawPrint (g, "UP", { 692.0f, 317.0f, 30.0f, 10.0f }, palette::printDim, smallFont);
        const auto dest = controlBounds ("mod_dst");
        drawPrint (g, "DEST.", { dest.getX() - 6.0f, 340.0f, dest.getWidth() + 12.0f, 11.0f }, palette::print, labelFont);
        // The two small lines at rows 312 and 323 sit between the button's bottom at 309 and the
        // label at 340.
        drawPrint (g, "OFF: FILTER", { dest.getX() - 8.0f, 312.0f, dest.getWidth() + 16.0f, 10.0f }, palette::printDim, smallFont);
        drawPrint (g, "ON: PITCH", { dest.getX() - 8.0f, 323.0f, dest.getWidth() + 16.0f, 10.0f }, palette::printDim, smallFont);

        // Brackets group the faders under each heading at the default row 362.
        paintGroupBracket (g, 84.0f, 283.0f, "FILTER", palette::brass);
        paintGroupBracket (g, 449.0f, 595.0f, "EQUALIZER", palette::strings);
        paintGroupBracket (g, 618.0f, 722.0f, "REGISTER", palette::strings);
        paintGroupBracket (g, 744.0f, 839.0f, "LENGTH", palette::strings);
        paintGroupBracket (g, 952.0f, 1099.0f, "LFO", palette::modulation);

        // Colour stripes along the bottom of the panel, one per section.
        const auto stripe = [&] (float x1, float x2, Colour c)
        {
            g.setColour (c.withAlpha (0.9f));
            g.fillRect (Rectangle<float> (x1, 394.0f, x2 - x1, 3.0f));
            g.setColour (c.darker (0.6f).withAlpha (0.9f));
            g.fillRect (Rectangle<float> (x1, 398.0f, x2 - x1, 1.0f));
        };
        // Same spans as the section headings above.
        stripe (82.0f, 390.0f, palette::brass);
        stripe (446.0f, 894.0f, palette::strings);
        stripe (949.0f, 1162.0f, palette::modulation);
        stripe (1200.0f, 1262.0f, palette::master);
    }

    //==========================================================================
    void paintFloor (Graphics& g)
    {
        // The floor is everything from row 700 down, 313 rows, filled across the full width,
        // including under the cheeks.
        const Rectangle<int> floor (0, floorTop, panelWidth, panelHeight - floorTop);
        g.setColour (Colour (0xff0d0d0f));
        g.fillRect (floor);
        grain (g, floor, 0.05f, 501u);

        // The pedalboard: a carpeted plank between two aluminium rails.
        const Rectangle<float> board (70.0f, 708.0f, 1200.0f, 290.0f);
        Path boardPath;
        boardPath.addRoundedRectangle (board, 6.0f);
        dropShadow (g, boardPath, 0.8f, 10, { 3, 6 });
        {
            Graphics::ScopedSaveState state (g);
            // The board's fill, grain and gradient are clipped to its rounded outline; the rails
            // and screws after the block are not clipped.
            g.reduceClipRegion (boardPath);
            g.setColour (Colour (0xff1c1c20));
            g.fillPath (boardPath);
            grain (g, board.toNearestInt(), 0.12f, 502u);
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.04f), board.getX(), board.getY(),
                                                     Colours::black.withAlpha (0.25f), board.getRight(), board.getBottom(), false));
            g.fillPath (boardPath);
        }
        // Rails sit at the board's top (row 708) and bottom (row 990), 8 rows each, 1 px inside
        // the board's sides; their seeds derive from y, here 1211 and 1493, so the two rails'
        // brushing differs.
        for (auto y : { board.getY(), board.getBottom() - 8.0f })
        {
            const Rectangle<int> rail (71, (int) y, 1198, 8);
            brushedMetal (g, rail, Colour (0xff8e9094), 0.06f, 503u + (juce::uint32) y);
            g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.35f), 0.0f, y,
                                                     Colours::black.withAlpha (0.4f), 0.0f, y + 8.0f, false));
            g.fillRect (rail);
            // Screws every 150 px from x 90 give 8 per rail (90 to 1140); the last argument scales
            // with x so neighbouring screws differ.
            for (float x = 90.0f; x < 1260.0f; x += 150.0f)
                drawScrew (g, { x, y + 4.0f }, 2.2f, x * 0.01f);
        }
        // The effects' colour: a pinstripe along the board with its name in the middle.
        auto boardFont = sansFont (8.5f, true);
        boardFont.setExtraKerningFactor (0.4f);
        // The gap for the name is the text width plus 24 px, centred 150 px right of the board's
        // centre (670 + 150 = 820); the pinstripe at row 985 runs from x 82 up to the gap and
        // resumes after it up to x 1258.
        const auto nameWidth = (float) boardFont.getStringWidth ("EFFECTS") + 24.0f;
        const auto mid = board.getCentreX() + 150.0f;
        g.setColour (palette::effects.withAlpha (0.85f));
        g.fillRect (Rectangle<float> (board.getX() + 12.0f, 985.0f, mid - nameWidth * 0.5f - board.getX() - 12.0f, 2.0f));
        g.fillRect (Rectangle<float> (mid + nameWidth * 0.5f, 985.0f, board.getRight() - 12.0f - mid - nameWidth * 0.5f, 2.0f));
        drawPrint (g, "EFFECTS", { mid - nameWidth * 0.5f, 980.0f, nameWidth, 12.0f }, palette::effects.brighter (0.2f),
                   boardFont);

        // The instrument throws a shadow over the front of the board.
        g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.75f), 0.0f, (float) floorTop,
                                                 Colours::black.withAlpha (0.0f), 0.0f, (float) floorTop + 34.0f, false));
        g.fillRect (Rectangle<int> (0, floorTop, panelWidth, 34));
    }

    // Paints shadow, finish, dents, rim, corner screws and side jacks; titles and scales are
    // printed afterwards by each pedal's own function.
    void paintPedalBody (Graphics& g, const Pedal& p)
    {
        Path body;
        body.addRoundedRectangle (p.body, 9.0f);
        dropShadow (g, body, 0.85f, 12, { 5, 8 });
        {
            Graphics::ScopedSaveState state (g);
            g.reduceClipRegion (body);
            g.setGradientFill (juce::ColourGradient (p.finish.brighter (0.3f), p.body.getX(), p.body.getY(),
                                                     p.finish.darker (0.45f), p.body.getRight(), p.body.getBottom(), false));
            g.fillPath (body);
            // Hammered finish.
            grain (g, p.body.toNearestInt(), 0.07f, p.seed);
            // Each of the 120 dents takes its x, y and radius from hashNoise keyed by its index, a
            // channel number 1 to 3 and the pedal's seed, so pedals with different seeds get
            // different dent patterns.
            for (int i = 0; i < 120; ++i)
            {
                const auto x = p.body.getX() + hashNoise (i, 1, p.seed) * p.body.getWidth();
                const auto y = p.body.getY() + hashNoise (i, 2, p.seed) * p.body.getHeight();
                const auto r = 2.0f + hashNoise (i, 3, p.seed) * 4.0f;
                // A diagonal gradient, light towards the upper left and dark towards the lower
                // right, makes each dent look hollow.
                g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.06f), x - r * 0.4f, y - r * 0.4f,
                                                         Colours::black.withAlpha (0.06f), x + r * 0.5f, y + r * 0.5f, false));
                g.fillEllipse (x - r, y - r, r * 2.0f, r * 2.0f);
            }
        }
        // The bevel sits on the body reduced by half a pixel so it stays inside the 1 px dark
        // outline drawn next.
        bevel (g, p.body.reduced (0.5f), 9.0f, 0.45f, 0.55f, 2.0f);
        g.setColour (Colours::black.withAlpha (0.6f));
        g.drawRoundedRectangle (p.body, 9.0f, 1.0f);

        // Screws of the bottom plate show at the corners.
        const auto inset = 8.5f;
        // Screws sit 8.5 px in from each corner; adding the seed to the last argument makes the
        // four pedals' screws differ from each other.
        drawScrew (g, { p.body.getX() + inset, p.body.getY() + inset }, 3.0f, 0.3f + (float) p.seed);
        drawScrew (g, { p.body.getRight() - inset, p.body.getY() + inset }, 3.0f, 0.9f + (float) p.seed);
        drawScrew (g, { p.body.getX() + inset, p.body.getBottom() - inset }, 3.0f, 1.7f + (float) p.seed);
        drawScrew (g, { p.body.getRight() - inset, p.body.getBottom() - inset }, 3.0f, 2.3f + (float) p.seed);

        // Input and output jacks on the sides.
        for (auto x : { p.body.getX() - 1.0f, p.body.getRight() - 3.0f })
        {
            g.setColour (Colour (0xff0a0a0a));
            g.fillRoundedRectangle (x, 782.0f, 4.0f, 16.0f, 1.5f);
            g.setColour (Colour (0xff9a9a9a));
            g.drawRoundedRectangle (x, 782.0f, 4.0f, 16.0f, 1.5f, 0.8f);
        }
    }

    // Eleven ticks spread evenly over the 270 degree turn; angle 0 points straight up because x
    // uses sin and y uses -cos, so tick 0 is at the lower left, tick 5 at the top and tick 10 at
    // the lower right.
    void paintKnobScale (Graphics& g, const PanelControl& c, Colour ink)
    {
        const auto cx = (float) c.x + (float) c.w * 0.5f, cy = (float) c.y + (float) c.h * 0.5f;
        const auto r = knobRadius (c.w);
        for (int i = 0; i <= 10; ++i)
        {
            const auto a = knobStartAngle + (knobEndAngle - knobStartAngle) * (float) i / 10.0f;
            const bool major = i == 0 || i == 5 || i == 10;
            // Every tick starts 2.5 px outside the knob radius; majors reach 6.5 px out and are
            // thicker, minors reach 5 px.
            const auto d1 = r + 2.5f, d2 = r + (major ? 6.5f : 5.0f);
            g.setColour (ink.withAlpha (major ? 0.95f : 0.75f));
            g.drawLine (cx + std::sin (a) * d1, cy - std::cos (a) * d1, cx + std::sin (a) * d2, cy - std::cos (a) * d2,
                        major ? 1.4f : 1.0f);
        }
        // The label is centred under the knob, its top 2.5 px below the knob's edge.
        drawPrint (g, c.label, { cx - 32.0f, cy + r + 2.5f, 64.0f, 10.0f }, ink, sansFont (8.5f, true, 0.88f));
    }

    void paintPedalTitle (Graphics& g, const juce::String& text, Rectangle<float> area, Colour ink, float height,
                          float kerning = 0.12f)
    {
        auto font = sansFont (height, true);
        font.setExtraKerningFactor (kerning);
        drawPrint (g, text, area, ink, font);
    }

    void paintEqPedal (Graphics& g)
    {
        const auto& p = eqPedal;
        paintPedalBody (g, p);
        // Title row at y 718, centred across the pedal's full width.
        paintPedalTitle (g, "GRAPHIC EQ", { p.body.getX(), 718.0f, p.body.getWidth(), 20.0f }, p.ink, 17.0f);

        // The display window under the title: a neutral grid (a level line for
        // every 6 dB, the 0 dB line brighter, a column per band). The bands
        // are set by the faders below; a printed curve would contradict them.
        {
            // The window's inner area, 3 px in, spans 186 x 40 from (131, 747); the six vertical
            // lines at 186 * i / 7 split it into seven columns, and the x is rounded so each 1 px
            // line falls on whole pixels.
            const Rectangle<float> window (128.0f, 744.0f, 192.0f, 46.0f);
            g.setColour (Colour (0xff16171a));
            g.fillRoundedRectangle (window, 3.0f);
            inset (g, window, 3.0f, 0.5f, 0.5f);
            const auto inner = window.reduced (3.0f);
            g.setColour (Colour (0xff2c2e33));
            for (int i = 1; i < 7; ++i)
            {
                const auto x = std::round (inner.getX() + inner.getWidth() * (float) i / 7.0f);
                g.fillRect (Rectangle<float> (x, inner.getY(), 1.0f, inner.getHeight()));
            }
            for (int i = 1; i < 6; ++i)
            {
                const auto y = std::round (inner.getY() + inner.getHeight() * (float) i / 6.0f);
                // Five horizontal lines split the 40 rows into six; the third, in the middle, is
                // drawn brighter as the 0 dB line.
                g.setColour (i == 3 ? Colour (0xff6e7076) : Colour (0xff3a3d44));
                g.fillRect (Rectangle<float> (inner.getX(), y, inner.getWidth(), 1.0f));
            }
        }

        // dB lines across the band faders, interrupted at the slots.
        const auto& first = findControl ("geq_b01");
        const auto topCentre = (float) first.y + (float) eqFaderHandleHeight * 0.5f;
        const auto travel = (float) (first.h - eqFaderHandleHeight);
        const auto small = sansFont (7.5f, true, 0.9f);
        for (int i = 0; i <= 6; ++i)
        {
            const auto y = topCentre + travel * (float) i / 6.0f;
            g.setColour (p.ink.withAlpha (i == 3 ? 0.7f : 0.35f));
            // The lines run in two pieces, 126..297 across the band faders and 304..324 across
            // LEVEL, leaving room for the divider at x 299.5.
            g.fillRect (Rectangle<float> (126.0f, y - 0.5f, 171.0f, i == 3 ? 1.2f : 0.8f));
            g.fillRect (Rectangle<float> (304.0f, y - 0.5f, 20.0f, i == 3 ? 1.2f : 0.8f));
        }
        // The top of the travel is labelled +18 and the bottom -18, matching a fader that boosts
        // when pushed up.
        drawPrint (g, "+18", { 99.0f, topCentre - 5.0f, 24.0f, 10.0f }, p.ink, small, Justification::centredRight);
        drawPrint (g, "0", { 99.0f, topCentre + travel * 0.5f - 5.0f, 24.0f, 10.0f }, p.ink, small, Justification::centredRight);
        drawPrint (g, "-18", { 99.0f, topCentre + travel - 5.0f, 24.0f, 10.0f }, p.ink, small, Justification::centredRight);
        g.setColour (p.ink.withAlpha (0.5f));
        // The divider runs from row 805 to 911 and separates the seven band faders from the LEVEL
        // fader.
        g.fillRect (Rectangle<float> (299.5f, 805.0f, 1.0f, 106.0f));

        for (auto& c : panelControls)
        {
            if (c.kind != ControlKind::eqFader)
                continue;
            const auto cx = (float) c.x + (float) c.w * 0.5f;
            // Each EQ slot overhangs the travel by 6 px at each end, rows 834..906 here; the band
            // label sits above it at row 808.
            const Rectangle<float> slot (cx - 2.0f, topCentre - 6.0f, 4.0f, travel + 12.0f);
            g.setColour (Colour (0xff050505));
            g.fillRoundedRectangle (slot, 2.0f);
            inset (g, slot, 2.0f, 0.0f, 0.4f);
            drawPrint (g, c.label, { cx - 13.0f, 808.0f, 26.0f, 9.0f }, p.ink, sansFont (7.8f, true, 0.85f));
        }

        // The literal is split after the escapes because \x would otherwise take the following
        // digits as more hex digits of the same character.
        drawPrint (g, utf8 ("7-BAND  \xc2\xb1" "18 dB"), { 108.0f, 928.0f, 140.0f, 11.0f }, p.ink.withAlpha (0.85f),
                   sansFont (8.5f, true), Justification::centredLeft);
        drawPrint (g, "Zorvan", { 108.0f, 944.0f, 140.0f, 12.0f }, p.ink.withAlpha (0.7f),
                   sansFont (10.0f, true), Justification::centredLeft);
    }

    void paintPhaserPedal (Graphics& g)
    {
        const auto& p = phaserPedal;
        paintPedalBody (g, p);
        // The phaser's title row starts at y 709, higher than the EQ's, with wider tracking.
        paintPedalTitle (g, "PHASER", { p.body.getX(), 709.0f, p.body.getWidth(), 18.0f }, p.ink, 14.0f, 0.2f);
        for (auto id : { "pha_dep", "pha_fbk", "pha_rat", "pha_man" })
            paintKnobScale (g, findControl (id), p.ink);

        const auto sw = controlBounds ("pha_typ");
        const auto small = sansFont (8.0f, true, 0.9f);
        drawPrint (g, "II", { sw.getRight() - 12.0f, sw.getY() + 3.0f, 12.0f, 10.0f }, p.ink, small);
        drawPrint (g, "I", { sw.getRight() - 12.0f, sw.getBottom() - 13.0f, 12.0f, 10.0f }, p.ink, small);
        drawPrint (g, "TYPE", { sw.getX() - 27.0f, sw.getCentreY() - 5.0f, 26.0f, 10.0f }, p.ink, small);
        const auto led = controlBounds ("phaserLed");
        // ON straddles the bottom of the lamp's rectangle, 6 rows inside and 3 below it.
        drawPrint (g, "ON", { led.getX(), led.getBottom() - 6.0f, led.getWidth(), 9.0f }, p.ink.withAlpha (0.8f),
                   sansFont (7.0f, true));
    }

    void paintChorusPedal (Graphics& g)
    {
        const auto& p = chorusPedal;
        paintPedalBody (g, p);
        auto stereo = sansFont (9.0f, true);
        stereo.setExtraKerningFactor (0.5f);
        // A small tracked line sits above the large title; the rule at row 776 underneath is inset
        // 40 px from each side.
        drawPrint (g, "STEREO", { p.body.getX(), 724.0f, p.body.getWidth(), 12.0f }, p.ink.withAlpha (0.8f), stereo);
        paintPedalTitle (g, "CHORUS", { p.body.getX(), 736.0f, p.body.getWidth(), 34.0f }, p.ink, 30.0f, 0.1f);
        g.setColour (p.ink.withAlpha (0.55f));
        g.fillRect (Rectangle<float> (p.body.getX() + 40.0f, 776.0f, p.body.getWidth() - 80.0f, 1.0f));
        for (auto id : { "cho_rat", "cho_dep", "cho_fbk" })
            paintKnobScale (g, findControl (id), p.ink);
        drawPrint (g, "Zorvan", { 640.0f, 944.0f, 120.0f, 12.0f }, p.ink.withAlpha (0.7f), sansFont (10.0f, true),
                   Justification::centredLeft);
    }

    void paintDelayPedal (Graphics& g)
    {
        const auto& p = delayPedal;
        paintPedalBody (g, p);
        // The title block is 124 px wide at the pedal's left, clear of the knob columns that start
        // at x 1115.
        const Rectangle<float> titleArea (p.body.getX() + 6.0f, 738.0f, 124.0f, 34.0f);
        paintPedalTitle (g, "DELAY", titleArea, p.ink, 28.0f, 0.08f);
        auto sub = sansFont (8.5f, true);
        sub.setExtraKerningFactor (0.3f);
        drawPrint (g, "MODULATED", { titleArea.getX(), 774.0f, titleArea.getWidth(), 11.0f }, p.ink.withAlpha (0.8f), sub);
        g.setColour (p.ink.withAlpha (0.45f));
        g.fillRect (Rectangle<float> (titleArea.getX() + 16.0f, 792.0f, titleArea.getWidth() - 32.0f, 1.0f));
        drawPrint (g, "50 - 500 ms", { titleArea.getX(), 798.0f, titleArea.getWidth(), 11.0f }, p.ink.withAlpha (0.7f),
                   sansFont (8.5f, true));

        for (auto id : { "dly_fbk", "dly_mrt", "dly_lev", "dly_tim", "dly_mdp" })
            paintKnobScale (g, findControl (id), p.ink);
        // The bracket at row 959 sits under the lower knob row, which ends at 941, and spans from
        // the rate knob's column into the depth knob's column.
        paintGroupBracket (g, 1122.0f, 1240.0f, "MODULATION", p.ink, 959.0f);
        drawPrint (g, "Zorvan", { 1044.0f, 944.0f, 60.0f, 12.0f }, p.ink.withAlpha (0.7f), sansFont (10.0f, true),
                   Justification::centredLeft);
    }

    //==========================================================================
    /** A right-angled plug in a pedal's side jack; returns where its cable starts. */
    Point<float> sidePlug (Graphics& g, float jackX, bool plugToTheRight)
    {
        const auto dir = plugToTheRight ? 1.0f : -1.0f;
        const Point<float> jack (jackX, 790.0f);
        const Rectangle<float> sleeve (juce::jmin (jack.x, jack.x + dir * 8.0f), 786.0f, 8.0f, 8.0f);
        g.setGradientFill (juce::ColourGradient (Colour (0xffeeeeee), 0.0f, sleeve.getY(), Colour (0xff555555), 0.0f,
                                                 sleeve.getBottom(), false));
        g.fillRect (sleeve);
        const auto bodyX = jack.x + dir * 14.0f;
        Path body;
        body.addRoundedRectangle (bodyX - 6.0f, 780.0f, 12.0f, 30.0f, 3.0f);
        dropShadow (g, body, 0.7f, 4, { 3, 4 });
        g.setGradientFill (juce::ColourGradient (Colour (0xff46464a), bodyX - 6.0f, 0.0f, Colour (0xff0c0c0d), bodyX + 6.0f,
                                                 0.0f, false));
        g.fillPath (body);
        g.setColour (Colours::white.withAlpha (0.15f));
        // Grip ridges at rows 798, 801, 804 and 807 on the lower part of the plug body.
        for (float y = 798.0f; y < 809.0f; y += 3.0f)
            g.drawLine (bodyX - 5.0f, y, bodyX + 5.0f, y, 0.8f);
        return { bodyX, 810.0f };
    }

    void paintCables (Graphics& g)
    {
        // Both control points are dropped by sag below their end points, so the cable hangs in a U
        // below both plugs.
        const auto cable = [&] (Point<float> a, Point<float> b, float sag)
        {
            Path route;
            route.startNewSubPath (a);
            route.cubicTo (a.x, a.y + sag, b.x, b.y + sag, b.x, b.y);
            drawCable (g, route, 6.0f);
        };

        // The instrument's output leaves the left cheek, the return enters the right one.
        for (auto x : { 40.0f, 1303.0f })
        {
            // Socket nut in the cheek's front edge, the plug coming out of it towards the floor.
            Path nut;
            // Six points every 60 degrees, 8 px wide and 5 px high, give a hexagon flattened to
            // look tilted, centred at row 691.
            for (int i = 0; i < 6; ++i)
            {
                const auto a = (float) i * juce::MathConstants<float>::pi / 3.0f;
                const Point<float> p (x + std::cos (a) * 8.0f, 691.0f + std::sin (a) * 5.0f);
                if (i == 0) nut.startNewSubPath (p); else nut.lineTo (p);
            }
            nut.closeSubPath();
            dropShadow (g, nut, 0.7f, 2, { 1, 1 });
            g.setGradientFill (juce::ColourGradient (Colour (0xffe0e0e0), x - 8.0f, 686.0f, Colour (0xff505050), x + 8.0f,
                                                     696.0f, false));
            g.fillPath (nut);
            drawJackPlug (g, { x, 692.0f }, juce::MathConstants<float>::halfPi);
        }

        // All eight plugs are drawn before any cable, so every cable passes over the plug bodies.
        const auto eqIn = sidePlug (g, eqPedal.body.getX(), false);
        const auto eqOut = sidePlug (g, eqPedal.body.getRight(), true);
        const auto phIn = sidePlug (g, phaserPedal.body.getX(), false);
        const auto phOut = sidePlug (g, phaserPedal.body.getRight(), true);
        const auto chIn = sidePlug (g, chorusPedal.body.getX(), false);
        const auto chOut = sidePlug (g, chorusPedal.body.getRight(), true);
        const auto dlIn = sidePlug (g, delayPedal.body.getX(), false);
        const auto dlOut = sidePlug (g, delayPedal.body.getRight(), true);

        {
            Path route;
            // The output cable leaves the left cheek's plug at (40, 726) and hangs down to the
            // EQ's input plug.
            route.startNewSubPath (40.0f, 726.0f);
            route.cubicTo (40.0f, 790.0f, eqIn.x, 760.0f, eqIn.x, eqIn.y);
            drawCable (g, route, 6.0f);
        }
        // The sag grows with the gap between pedals (70, 80, 95) so the longer cables hang lower.
        cable (eqOut, phIn, 70.0f);
        cable (phOut, chIn, 80.0f);
        cable (chOut, dlIn, 95.0f);
        {
            Path route;
            route.startNewSubPath (dlOut);
            // The return cable climbs from the delay's output plug back up to the right cheek's
            // plug at x 1303.
            route.cubicTo (dlOut.x, 880.0f, 1303.0f, 800.0f, 1303.0f, 726.0f);
            drawCable (g, route, 6.0f);
        }
    }
}

//==============================================================================
Image panelBackground()
{
    // The image starts transparent and is then filled completely, so every pixel of the background
    // is opaque.
    Image image (Image::ARGB, panelWidth, panelHeight, true);
    Graphics g (image);
    g.fillAll (Colour (0xff0d0d0f));

    // Floor and pedals are painted first because the panel parts and cheeks painted afterwards
    // cover their top edge.
    paintFloor (g);
    paintEqPedal (g);
    paintPhaserPedal (g);
    paintChorusPedal (g);
    paintDelayPedal (g);

    paintPanelFace (g);
    paintLipAndKeybed (g);
    paintFrontRail (g);
    // Each cheek covers rows 0..699 only; below them the floor painted earlier stays visible.
    paintCheek (g, { 0, 0, panelLeft, floorTop }, true);
    paintCheek (g, { panelRight, 0, panelWidth - panelRight, floorTop }, false);
    // The left cheek shades the panel beside it.
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.5f), (float) panelLeft, 0.0f,
                                             Colours::black.withAlpha (0.0f), (float) panelLeft + 10.0f, 0.0f, false));
    g.fillRect (panelLeft, 0, 10, railTop);

    // Print and cables come last so nothing painted later covers them.
    paintPanelPrint (g);
    paintCables (g);
    return image;
}

// The background is drawn shifted up by railTop, so strip row 0 is background row 685 and the 15
// rows hold the front rail; the caller is expected to pass panelBackground's output.
Image cablesStrip (const Image& background)
{
    Image strip (Image::ARGB, panelWidth, 15, true);
    Graphics g (strip);
    g.drawImageAt (background, 0, -railTop);
    // Rows 6..14 are darkened, transparent at row 6 and 0.55 black at row 14.
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.0f), 0.0f, 6.0f,
                                             Colours::black.withAlpha (0.55f), 0.0f, 15.0f, false));
    g.fillRect (0, 6, panelWidth, 9);
    return strip;
}

//==============================================================================
Image topBarBackground()
{
    // The bar's 118 rows: control strip 0..65, chrome edge 66..68, walnut rail 69..109, aluminium
    // trim 110..114, shadow 115..117.
    Image image (Image::ARGB, panelWidth, topBarHeight, true);
    Graphics g (image);

    // Control strip.
    const Rectangle<int> strip (0, 0, panelWidth, 66);
    brushedMetal (g, strip, Colour (0xff25262a), 0.05f, 601u);
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.07f), 0.0f, 0.0f,
                                             Colours::black.withAlpha (0.25f), 0.0f, 66.0f, false));
    g.fillRect (strip);
    g.setColour (Colours::white.withAlpha (0.18f));
    g.fillRect (0, 0, panelWidth, 1);

    // Recessed wells behind the button groups and the program display.
    const auto well = [&] (Rectangle<float> r)
    {
        g.setColour (Colour (0xff0c0c0e));
        g.fillRoundedRectangle (r, 5.0f);
        inset (g, r, 5.0f, 0.7f, 0.12f);
    };
    // Four wells, each 52 rows at y 7; the program display fills the space between the second
    // (ending at 562) and the third (starting at 840).
    well ({ 57.0f, 7.0f, 358.0f, 52.0f });
    well ({ 429.0f, 7.0f, 133.0f, 52.0f });
    well ({ 840.0f, 7.0f, 70.0f, 52.0f });
    well ({ 932.0f, 7.0f, 343.0f, 52.0f });

    // Program display: a dark window the label's olive-yellow text reads on.
    const Rectangle<float> display (564.0f, 10.0f, 274.0f, 46.0f);
    g.setColour (Colour (0xff070707));
    // The 2 px larger dark frame with its inset forms the display's surround; the display itself
    // is painted inside it.
    g.fillRoundedRectangle (display.expanded (2.0f), 4.5f);
    inset (g, display.expanded (2.0f), 4.5f, 0.7f, 0.15f);
    g.setGradientFill (juce::ColourGradient (Colour (0xff1d1f12), display.getX(), display.getY(), Colour (0xff0e0f08),
                                             display.getX(), display.getBottom(), false));
    g.fillRoundedRectangle (display, 3.0f);
    g.setColour (palette::lcdText.withAlpha (0.08f));
    // Faint scan lines every 2 rows, each 0.6 rows high, inset 2 px from the sides.
    for (float y = display.getY() + 2.0f; y < display.getBottom() - 1.0f; y += 2.0f)
        g.fillRect (Rectangle<float> (display.getX() + 2.0f, y, display.getWidth() - 4.0f, 0.6f));
    drawPrint (g, "PROGRAM", { display.getX() + 7.0f, display.getBottom() - 11.0f, 80.0f, 9.0f },
               palette::lcdText.withAlpha (0.45f), sansFont (7.0f, true), Justification::centredLeft);
    // A gloss over the top half of the display, fading out at its centre line.
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.09f), display.getX(), display.getY(),
                                             Colours::white.withAlpha (0.0f), display.getX(), display.getCentreY(), false));
    g.fillRoundedRectangle (display.withHeight (display.getHeight() * 0.5f), 3.0f);

    // Maker's badge at the left, pilot lamp at the right.
    const Rectangle<float> badge (14.0f, 16.0f, 32.0f, 32.0f);
    Path badgePath;
    badgePath.addRoundedRectangle (badge, 4.0f);
    // The badge's shadow, fill, bevel and letter are painted in the same order as on the panel's
    // name plate mark.
    dropShadow (g, badgePath, 0.6f, 3, { 1, 2 });
    g.setColour (Colour (0xffb3262e));
    g.fillPath (badgePath);
    bevel (g, badge, 4.0f, 0.35f, 0.4f);
    drawPrint (g, "Z", badge.translated (0.0f, 1.0f), Colour (0xfff4efe2), sansFont (24.0f, true));
    // The lamp shares its centre with the bezel drawn before it, so it sits inside the bezel.
    drawBezel (g, { 1302.0f, 27.0f }, 5.5f, 8.0f);
    drawLamp (g, { 1302.0f, 27.0f }, 5.2f, Colour (0xffff3a22), true, 12.0f);
    drawPrint (g, "POWER", { 1282.0f, 40.0f, 40.0f, 9.0f }, palette::printDim, sansFont (7.0f, true));

    // Chrome edge of the strip, then the walnut top rail of the instrument.
    g.setColour (Colour (0xffdadcde));
    // A bright row at 66 and a darker pair at 67..68 form the chrome edge between strip and
    // walnut.
    g.fillRect (0, 66, panelWidth, 1);
    g.setColour (Colour (0xff6a6c70));
    g.fillRect (0, 67, panelWidth, 2);
    walnut (g, { 0, 69, panelWidth, 41 }, 603u, false);
    g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.14f), 0.0f, 69.0f,
                                             Colours::black.withAlpha (0.35f), 0.0f, 110.0f, false));
    g.fillRect (0, 69, panelWidth, 41);
    g.setColour (Colours::black.withAlpha (0.6f));
    // The first walnut row is darkened to separate the wood from the chrome above.
    g.fillRect (0, 69, panelWidth, 1);

    // Aluminium trim where the rail meets the panel; its lower edge softens into a shadow.
    brushedMetal (g, { 0, 110, panelWidth, 5 }, Colour (0xffb4b6ba), 0.06f, 604u);
    g.setColour (Colours::white.withAlpha (0.6f));
    g.fillRect (0, 110, panelWidth, 1);
    // The shadow fades from 0.75 to 0.15 over rows 115..117, the bar's last three rows.
    g.setGradientFill (juce::ColourGradient (Colours::black.withAlpha (0.75f), 0.0f, 115.0f,
                                             Colours::black.withAlpha (0.15f), 0.0f, 118.0f, false));
    g.fillRect (0, 115, panelWidth, 3);
    return image;
}

namespace
{
    /** Paints one frame of a dark rubber-faced hardware button. */
    void paintHardwareButton (Graphics& g, Rectangle<float> r, bool down)
    {
        // A pressed button gets a smaller, closer shadow, a darker gradient and an inset edge
        // instead of the raised bevel.
        Path face;
        face.addRoundedRectangle (r, 4.0f);
        dropShadow (g, face, down ? 0.5f : 0.85f, down ? 1 : 3, { 0, down ? 1 : 2 });
        g.setGradientFill (juce::ColourGradient (Colour (down ? 0xff2a2b2f : 0xff46474d), 0.0f, r.getY(),
                                                 Colour (down ? 0xff1c1d20 : 0xff2a2b30), 0.0f, r.getBottom(), false));
        g.fillPath (face);
        if (down)
            inset (g, r, 4.0f, 0.5f, 0.1f);
        else
            bevel (g, r, 4.0f, 0.25f, 0.55f);
    }
}

// Two 42-row frames, released at rows 0..41 and pressed at 42..83; setOrigin moves each frame down
// and the clip stops its shadow from spilling into the other frame. The pressed face also drops by
// 1 px.
Image topBarButton (int width, const juce::String& text)
{
    Image image (Image::ARGB, width, 84, true);
    Graphics g (image);
    for (int frame = 0; frame < 2; ++frame)
    {
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, frame * 42);
        g.reduceClipRegion (0, 0, width, 42);
        const bool down = frame == 1;
        const auto r = Rectangle<float> (2.0f, 3.0f, (float) width - 4.0f, 35.0f).translated (0.0f, down ? 1.0f : 0.0f);
        paintHardwareButton (g, r, down);
        auto font = sansFont (13.0f, true, 0.95f);
        font.setExtraKerningFactor (0.08f);
        // The pressed frame prints its text in the brass colour, the released frame in a fixed
        // light colour.
        drawPrint (g, text, r.translated (0.0f, 0.5f), down ? palette::brass.brighter (0.2f) : Colour (0xffdcd8ce), font);
    }
    return image;
}

Image topBarArrow (bool forward)
{
    // Same frame layout as topBarButton, with a fixed width of 32 px.
    Image image (Image::ARGB, 32, 84, true);
    Graphics g (image);
    for (int frame = 0; frame < 2; ++frame)
    {
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, frame * 42);
        g.reduceClipRegion (0, 0, 32, 42);
        const bool down = frame == 1;
        const auto r = Rectangle<float> (2.0f, 3.0f, 28.0f, 35.0f).translated (0.0f, down ? 1.0f : 0.0f);
        paintHardwareButton (g, r, down);
        const auto c = r.getCentre();
        const auto d = forward ? 1.0f : -1.0f;
        Path arrow;
        // The triangle's flat side is 4 px behind the centre and its tip 5 px ahead, in the
        // direction d; for forward on the released frame, centred at (16, 20.5), the points are
        // (12, 14.5), (12, 26.5) and (21, 20.5).
        arrow.addTriangle (c.x - 4.0f * d, c.y - 6.0f, c.x - 4.0f * d, c.y + 6.0f, c.x + 5.0f * d, c.y);
        g.setColour (Colours::black.withAlpha (0.4f));
        // A translucent black copy offset by (0.6, 0.8) is drawn first as the arrow's shadow.
        g.fillPath (arrow, juce::AffineTransform::translation (0.6f, 0.8f));
        g.setColour (down ? palette::brass.brighter (0.2f) : Colour (0xffdcd8ce));
        g.fillPath (arrow);
    }
    return image;
}

// Two frames of two buttons each, 171 px wide at x 2 and 175; frame 0 has MAIN pressed and lit,
// frame 1 EFFECTS, because a half is selected when its index equals the frame's.
Image pageSwitch()
{
    Image image (Image::ARGB, 348, 84, true);
    Graphics g (image);
    for (int frame = 0; frame < 2; ++frame)
    {
        Graphics::ScopedSaveState state (g);
        g.setOrigin (0, frame * 42);
        g.reduceClipRegion (0, 0, 348, 42);
        for (int half = 0; half < 2; ++half)
        {
            const bool selected = half == frame;
            const auto r = Rectangle<float> (2.0f + (float) half * 173.0f, 3.0f, 171.0f, 35.0f)
                               .translated (0.0f, selected ? 1.0f : 0.0f);
            paintHardwareButton (g, r, selected);
            const auto lampColour = half == 0 ? palette::strings.brighter (0.3f) : palette::effects.brighter (0.2f);
            // The lamp sits 18 px in from the button's left edge and is lit only on the selected
            // half; the label starts 22 px in to clear it.
            drawLamp (g, { r.getX() + 18.0f, r.getCentreY() }, 3.6f, lampColour, selected, 9.0f);
            auto font = sansFont (13.0f, true);
            font.setExtraKerningFactor (0.15f);
            drawPrint (g, half == 0 ? "MAIN" : "EFFECTS", r.withTrimmedLeft (22.0f).translated (0.0f, 0.5f),
                       selected ? Colour (0xfff4efe2) : Colour (0xff9a978f), font);
        }
    }
    return image;
}

//==============================================================================
Image aboutScreen (const Image& miniature)
{
    // The about screen is 1340 x 700, the panel's width.
    Image image (Image::ARGB, 1340, 700, true);
    Graphics g (image);

    // Backdrop: the instrument itself, out of focus and dimmed.
    {
        // The miniature is halved first, blurred, then stretched 20 px past the left and right and
        // 10 px past the top and bottom, so the blur's darker edges fall outside the picture.
        const auto half = miniature.rescaled (miniature.getWidth() / 2, miniature.getHeight() / 2,
                                              Graphics::highResamplingQuality);
        // The kernel reads from half and writes into soft, so it needs a separate copy as its
        // destination.
        auto soft = half.createCopy();
        juce::ImageConvolutionKernel kernel (25);
        kernel.createGaussianBlur (7.0f);
        kernel.applyToImage (soft, half, half.getBounds());
        g.setImageResamplingQuality (Graphics::highResamplingQuality);
        g.drawImage (soft, Rectangle<float> (-20.0f, -10.0f, 1380.0f, 720.0f));
        g.setColour (Colour (0xff0b0b0d).withAlpha (0.62f));
        g.fillAll();
        // The radial vignette is clear at the centre (670, 350) and reaches 0.75 black at the
        // corners.
        juce::ColourGradient vignette (Colours::transparentBlack, 670.0f, 350.0f, Colours::black.withAlpha (0.75f),
                                       0.0f, 0.0f, true);
        g.setGradientFill (vignette);
        g.fillAll();
        grain (g, { 0, 0, 1340, 700 }, 0.03f, 701u);
    }

    // Section colours as a ribbon along the top and the bottom.
    const Colour ribbon[] { palette::brass, palette::strings, palette::modulation, palette::effects };
    // Four bands of 335 px fill the 1340 px width, across rows 0..4 at the top and 695..699 at the
    // bottom.
    for (int i = 0; i < 4; ++i)
    {
        const auto x = 335.0f * (float) i;
        g.setColour (ribbon[i]);
        g.fillRect (Rectangle<float> (x, 0.0f, 335.0f, 5.0f));
        g.fillRect (Rectangle<float> (x, 695.0f, 335.0f, 5.0f));
    }

    // The instrument, small and sharp, beside the card.
    const Rectangle<float> photo (48.0f, 219.0f, 500.0f, 500.0f * (float) miniature.getHeight() / (float) miniature.getWidth());
    Path photoPath;
    photoPath.addRectangle (photo);
    dropShadow (g, photoPath, 0.9f, 16, { 6, 10 });
    g.drawImage (miniature, photo, juce::RectanglePlacement::stretchToFit);
    g.setColour (Colours::white.withAlpha (0.15f));
    g.drawRect (photo, 1.0f);

    // The card with the name and the credits.
    const Rectangle<float> card (584.0f, 60.0f, 460.0f, 580.0f);
    Path cardPath;
    cardPath.addRoundedRectangle (card, 8.0f);
    dropShadow (g, cardPath, 0.9f, 18, { 6, 10 });
    {
        Graphics::ScopedSaveState state (g);
        g.reduceClipRegion (cardPath);
        brushedMetal (g, card.toNearestInt(), Colour (0xffece6d6), 0.025f, 702u);
        g.setGradientFill (juce::ColourGradient (Colours::white.withAlpha (0.25f), card.getX(), card.getY(),
                                                 Colours::black.withAlpha (0.08f), card.getRight(), card.getBottom(), false));
        g.fillPath (cardPath);
    }
    bevel (g, card, 8.0f, 0.6f, 0.3f, 1.5f);

    const auto ink = Colour (0xff17171a);
    // The mark is centred on the card's centre line, x 814, so it covers 784..844.
    const Rectangle<float> mark (card.getCentreX() - 30.0f, 96.0f, 60.0f, 60.0f);
    Path markPath;
    markPath.addRoundedRectangle (mark, 7.0f);
    dropShadow (g, markPath, 0.45f, 5, { 2, 3 });
    g.setColour (Colour (0xffb3262e));
    g.fillPath (markPath);
    bevel (g, mark, 7.0f, 0.35f, 0.4f, 1.5f);
    drawPrint (g, "Z", mark.translated (0.0f, 2.0f), Colour (0xfff4efe2), sansFont (46.0f, true));

    drawPrint (g, "ZorvanVeltrane", { card.getX(), 176.0f, card.getWidth(), 48.0f }, ink, sansFont (40.0f, true));
    auto tag = sansFont (12.0f, true);
    tag.setExtraKerningFactor (0.25f);
    drawPrint (g, "POLYPHONIC STRING & BRASS ENSEMBLE", { card.getX(), 232.0f, card.getWidth(), 16.0f },
               ink.withAlpha (0.75f), tag);
    // Four 60 px pieces of the section colours make a 240 px ribbon centred on the card, x
    // 694..934.
    for (int i = 0; i < 4; ++i)
    {
        g.setColour (ribbon[i]);
        g.fillRect (Rectangle<float> (card.getCentreX() - 120.0f + 60.0f * (float) i, 268.0f, 60.0f, 4.0f));
    }
    drawPrint (g, "a Zorvan instrument", { card.getX(), 286.0f, card.getWidth(), 18.0f }, ink.withAlpha (0.7f),
               sansFont (14.0f, false));
    drawPrint (g, utf8 ("VST3  \xc2\xb7  VST2"), { card.getX(), 318.0f, card.getWidth(), 14.0f }, ink.withAlpha (0.55f),
               sansFont (11.0f, true));

    // The credits label sits at (604, 392, 420, 140) and stays clear of any print.
    g.setColour (ink.withAlpha (0.12f));
    // The two faint rules at rows 372 and 552 frame the credits label's area of rows 392..531, 20
    // px clear of each.
    g.fillRect (Rectangle<float> (card.getX() + 40.0f, 372.0f, card.getWidth() - 80.0f, 1.0f));
    g.fillRect (Rectangle<float> (card.getX() + 40.0f, 552.0f, card.getWidth() - 80.0f, 1.0f));
    drawPrint (g, "click anywhere to return", { card.getX(), 596.0f, card.getWidth(), 14.0f }, ink.withAlpha (0.45f),
               sansFont (10.5f, false));
    return image;
}

} // namespace art

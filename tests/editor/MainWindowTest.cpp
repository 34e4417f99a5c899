// The plug-in window and the main window: sizes, settings, page slide and the
// 50 ms refresh from the parameters.
#include "EditorTestSupport.h"

#include "WindowSizeOptions.h"

using namespace zvtest;

// The expected sizes are the 1340 x 700 editor times each scale, truncated after a
// single-precision multiply: 1340 x 0.9f is 1205.99997 in double but rounds to exactly 1206 in
// float, so the result is 1206, not 1205.
TEST(WindowSizeOptions, SizesAreTruncatedSinglePrecisionProducts)
{
    const struct { int setting; const char* name; int width, height; } cases[] = {
        { 0, "Smaller", 1072, 560 }, { 1, "Small", 1206, 630 }, { 2, "Normal", 1340, 700 },
        { 3, "Large", 1474, 770 },   { 4, "Larger", 1675, 875 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.name);
        EXPECT_STREQ(windowSizeOptions[c.setting].name, c.name);
        EXPECT_EQ(scaledEditorWidth(windowSizeOptions[c.setting].scale), c.width);
        EXPECT_EQ(scaledEditorHeight(windowSizeOptions[c.setting].scale), c.height);
    }
}

TEST(Editor, OpensAtTheSizeOfTheWindowSizeSettingWithTheContentScaledAsAWhole)
{
    const struct { int setting; int width, height; float scale; } cases[] = {
        { 0, 1072, 560, 0.8f }, { 1, 1206, 630, 0.9f }, { 2, 1340, 700, 1.0f }, { 3, 1474, 770, 1.1f }, { 4, 1675, 875, 1.25f },
        { -3, 1072, 560, 0.8f }, { 99, 1675, 875, 1.25f }, // a hand-edited settings file: limited to the table
    };
    auto processor = makeProcessor();
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.setting);
        processor->globalSettings[settingWindowSize] = c.setting;
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        EXPECT_EQ(editor->getWidth(), c.width);
        EXPECT_EQ(editor->getHeight(), c.height);

        // A reference dynamic_cast throws std::bad_cast if the editor is of another class.
        auto& window = *dynamic_cast<ZorvanVeltraneAudioProcessorEditor&>(*editor).getMainWindow();
        // The window keeps its 1340 x 700 layout, and the transform alone gives the size seen in
        // the editor.
        EXPECT_EQ(window.getBounds(), juce::Rectangle<int>(0, 0, 1340, 700));
        EXPECT_EQ(window.getTransform(), juce::AffineTransform::scale(c.scale));
        EXPECT_EQ(window.getBoundsInParent(), juce::Rectangle<int>(0, 0, c.width, c.height));
        EXPECT_EQ(editor->getNumChildComponents(), 1);
    }
}

TEST(Editor, ChoosingAnotherWindowSizeRescalesAndResizesAtOnce)
{
    EditorFixture f;
    // Applying the setting stores it and resizes the editor and rescales the window right away,
    // with no reopen.
    f.window().applyGlobalSetting(settingWindowSize, 1);
    EXPECT_EQ(f.processor->globalSettings[settingWindowSize].load(), 1);
    EXPECT_EQ(f.editor->getWidth(), 1206);
    EXPECT_EQ(f.editor->getHeight(), 630);
    EXPECT_EQ(f.window().getTransform(), juce::AffineTransform::scale(0.9f));

    f.window().applyGlobalSetting(settingWindowSize, 4);
    EXPECT_EQ(f.editor->getWidth(), 1675);
    EXPECT_EQ(f.editor->getHeight(), 875);
}

TEST(Editor, AHostResizeMovesNeitherScaleNorPositionAndTheRestIsBlack)
{
    EditorFixture f;
    // The window stays at its 1340 x 700 bounds at scale 1; both sampled pixels lie right of x
    // 1340, outside it, and must be black.
    f.editor->setSize(1500, 800);
    EXPECT_EQ(f.window().getBoundsInParent(), juce::Rectangle<int>(0, 0, 1340, 700));
    const auto image = f.editor->createComponentSnapshot(f.editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getPixelAt(1400, 750), juce::Colour(0xff000000));
    EXPECT_EQ(image.getPixelAt(1400, 100), juce::Colour(0xff000000));
}

TEST(MainWindow, GlobalSettingsAreStoredAndOutOfRangeIndicesChangeNothing)
{
    EditorFixture f;
    int before[numGlobalSettings];
    for (int i = 0; i < numGlobalSettings; ++i)
        before[i] = f.processor->globalSettings[i].load();

    // Rejected indices include 5 as well as negatives and large values; the value 3 would turn the
    // editor to Large if it reached the window size, so the width staying 1340 shows nothing was
    // applied.
    for (int index : { -1, 5, 1000, -1000 })
    {
        f.window().applyGlobalSetting(index, 3);
        for (int i = 0; i < numGlobalSettings; ++i)
            EXPECT_EQ(f.processor->globalSettings[i].load(), before[i]) << "index " << index;
        EXPECT_EQ(f.editor->getWidth(), 1340);
    }

    f.window().applyGlobalSetting(settingMidiChannel, 7);
    f.window().applyGlobalSetting(settingReceiveProgramChange, 1);
    EXPECT_EQ(f.processor->globalSettings[settingMidiChannel].load(), 7);
    EXPECT_EQ(f.processor->globalSettings[settingReceiveProgramChange].load(), 1);
}

TEST(MainWindow, TooltipsFollowTheSettingWithTheirColoursAndDelay)
{
    EditorFixture f;
    auto& tips = f.window().getTooltipWindow();
    auto* fader = f.control<juce::Component>("flt_atk");
    ASSERT_NE(fader, nullptr);

    tips.showTooltips = true;
    // Turning the setting off clears showTooltips, and the window then returns no tip for a
    // control.
    f.window().applyGlobalSetting(settingShowTooltips, 0);
    EXPECT_FALSE(tips.showTooltips);
    EXPECT_EQ(tips.getTipFor(*fader), "");
    f.window().applyGlobalSetting(settingShowTooltips, 1);
    EXPECT_TRUE(tips.showTooltips);

    EXPECT_EQ(MainWindow::myToolTipWindow::delayMs, 700);
    // The tooltip window has no parent component.
    EXPECT_EQ(tips.getParentComponent(), nullptr);
    EXPECT_EQ(tips.findColour(juce::TooltipWindow::outlineColourId), juce::Colour(0xff2d0f02));
    EXPECT_EQ(tips.findColour(juce::TooltipWindow::backgroundColourId), juce::Colour(0xffe2dd20));
    EXPECT_EQ(tips.findColour(juce::TooltipWindow::textColourId), juce::Colour(0xff101010));
}

TEST(MainWindow, OpenGlAttachesOnceAndDetachesWithTheSetting)
{
    auto processor = makeProcessor();
    for (int setting : { 0, 1 })
    {
        // A new editor for each setting: the window is the OpenGL target only when the setting is
        // 1.
        processor->globalSettings[settingUseOpenGl] = setting;
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        auto& window = *dynamic_cast<ZorvanVeltraneAudioProcessorEditor&>(*editor).getMainWindow();
        EXPECT_EQ(window.getOpenGLContext().getTargetComponent() == &window, setting == 1);

        window.applyGlobalSetting(settingUseOpenGl, 1);
        // Applying 1 a second time leaves the single attachment in place.
        window.applyGlobalSetting(settingUseOpenGl, 1);
        EXPECT_EQ(window.getOpenGLContext().getTargetComponent(), &window);
        window.applyGlobalSetting(settingUseOpenGl, 0);
        EXPECT_EQ(window.getOpenGLContext().getTargetComponent(), nullptr);
        window.applyGlobalSetting(settingUseOpenGl, 1); // left attached: the editor's destruction detaches it
    }
}

TEST(MainWindow, OpenGlOnAWindowWithoutUsableGlNeitherCrashesNorStopsDrawing)
{
    EditorFixture f; // OpenGL is on by default
    ZV_REQUIRE_DESKTOP(f);
    EXPECT_EQ(f.window().getOpenGLContext().getTargetComponent(), &f.window());
    // Gives the context its chance to start on this display before the setting is toggled.
    drainMessages(); // lets the context try to start on this display
    f.window().applyGlobalSetting(settingUseOpenGl, 0);
    f.window().applyGlobalSetting(settingUseOpenGl, 1);
    drainMessages();
    // The size change must still go through with the context attached.
    f.window().applyGlobalSetting(settingWindowSize, 4);
    drainMessages();
    EXPECT_EQ(f.editor->getWidth(), 1675);

    // A software snapshot cannot read what OpenGL draws: switched off, the
    // window paints through the software renderer again.
    f.window().applyGlobalSetting(settingUseOpenGl, 0);
    const auto image = f.editor->createComponentSnapshot(f.editor->getLocalBounds(), true, 1.0f);
    EXPECT_EQ(image.getWidth(), 1675);
    // Two points of the Larger layout must differ in colour, so the window is still being painted.
    EXPECT_NE(image.getPixelAt(600, 300), image.getPixelAt(600, 800)); // still drawn
}

TEST(MainWindow, OpensOnThePageThatWasShownWithoutASlide)
{
    // Page 1 puts the section at y -313 with the bottom strip hidden; page 0 at y 0 with it shown.
    const struct { int page; int y; bool stripVisible; } cases[] = { { 0, 0, true }, { 1, -313, false } };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.page);
        auto processor = makeProcessor();
        processor->effectsPageShown = c.page;
        std::unique_ptr<juce::AudioProcessorEditor> editor(processor->createEditor());
        auto& window = *dynamic_cast<ZorvanVeltraneAudioProcessorEditor&>(*editor).getMainWindow();
        auto& section = *window.getMainSection();
        // A reopened editor jumps straight to the stored page, with no slide.
        EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating(&section));
        EXPECT_EQ(section.getBounds(), juce::Rectangle<int>(0, c.y, 1340, 1313));
        EXPECT_EQ(window.getBottomStrip()->isVisible(), c.stripVisible);
        // The strip keeps the bottom 15 rows of the 700-row window on both pages.
        EXPECT_EQ(window.getBottomStrip()->getBounds(), juce::Rectangle<int>(0, 685, 1340, 15));
    }
}

TEST(MainWindow, ThePageToggleSlidesTheFrontPanelByThreeHundredThirteenPixelsOverHalfASecond)
{
    EditorFixture f;
    auto& animator = juce::Desktop::getInstance().getAnimator();
    auto& section = f.panel();

    // The second argument is the slide time in milliseconds; the strip is hidden and the page
    // stored as soon as the slide starts.
    f.window().showEffectsPage(1, 500);
    EXPECT_TRUE(animator.isAnimating(&section));
    EXPECT_EQ(animator.getComponentDestination(&section), juce::Rectangle<int>(0, -313, 1340, 1313));
    EXPECT_FALSE(f.window().getBottomStrip()->isVisible());
    EXPECT_EQ(f.processor->effectsPageShown.load(), 1);

    // Reversing during the slide retargets it to y 0 and shows the strip again at once.
    f.window().showEffectsPage(0, 500);
    EXPECT_EQ(animator.getComponentDestination(&section), juce::Rectangle<int>(0, 0, 1340, 1313));
    EXPECT_TRUE(f.window().getBottomStrip()->isVisible());
    EXPECT_EQ(f.processor->effectsPageShown.load(), 0);
    animator.cancelAllAnimations(true);
    EXPECT_EQ(section.getBounds(), juce::Rectangle<int>(0, 0, 1340, 1313));
}

TEST(MainWindow, ClosingTheEditorDuringASlideLeavesNothingBehind)
{
    EditorFixture f;
    f.window().showEffectsPage(1, 500);
    // The editor is destroyed while its slide is still running.
    f.editor.reset();
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating());
    drainMessages();
    EXPECT_EQ(f.processor->effectsPageShown.load(), 1); // the page is remembered for the next opening
}

TEST(MainWindow, TheTimerSetsEveryFrontPanelControlWithoutNotifying)
{
    EditorFixture f;
    for (int i = 0; i < 45; ++i)
        f.processor->parameters[i]->setValue(parameterTable[i].maxValue == 1 ? (float) ((i + 1) % 2) : (float) i / 50.0f);

    // Created after the setup writes, so only writes made by the tick or the controls are counted.
    NotificationCounter counter(*f.processor);
    f.window().timerCallback();
    drainMessages();

    for (int i = 0; i < 45; ++i)
    {
        SCOPED_TRACE(parameterTable[i].id);
        const float v = f.processor->parameters[i]->getValue();
        auto* control = f.panel().findControl(parameterTable[i].id);
        ASSERT_NE(control, nullptr);
        if (auto* slider = dynamic_cast<juce::Slider*>(control))
            EXPECT_FLOAT_EQ((float) slider->getValue(), v);
        else
            EXPECT_EQ(dynamic_cast<juce::ToggleButton*>(control)->getToggleState(), v > 0.0f);
        EXPECT_EQ(f.processor->parameters[i]->getValue(), v); // nothing written back
    }
    EXPECT_EQ(counter.total(), 0);
}

TEST(MainWindow, TheTimerShowsTheEffectStatesOnTheirLights)
{
    EditorFixture f;
    const struct { int index; float value; int frame; } cases[] = {
        { 28, 1.0f, 1 }, { 34, 1.0f, 1 }, { 38, 0.0f, 0 }, { 44, 1.0f, 1 }, { 34, 0.3f, 0 },
    };
    for (const auto& c : cases)
    {
        SCOPED_TRACE(c.index);
        f.processor->parameters[c.index]->setValue(c.value);
        f.window().timerCallback();
        auto& panel = f.panel();
        StaticImage* light = c.index == 28 ? panel.getEqLed()
                           : c.index == 34 ? panel.getPhaserLed()
                           : c.index == 38 ? panel.getChorusLed() : panel.getDelayLed();
        EXPECT_EQ(light->getValue(), c.value);
        EXPECT_EQ(light->getCurrentFrame(), c.frame);
    }
}

TEST(MainWindow, TheModulationLightIsLitWhileTheModulationOscillatorIsPositive)
{
    EditorFixture f;
    f.processor->parameters[16]->setValue(1.0f);  // full depth
    f.processor->parameters[14]->setValue(0.0f);  // no onset delay
    f.processor->parameters[15]->setValue(0.5f);
    bool sawLit = false, sawDark = false;
    // Up to 200 blocks of 512 samples, stopping as soon as both states have been seen.
    for (int block = 0; block < 200 && !(sawLit && sawDark); ++block)
    {
        juce::MidiBuffer midi;
        // A single note-on in the first block starts a voice.
        if (block == 0)
            midi.addEvent(juce::MidiMessage::noteOn(1, 60, (juce::uint8) 100), 0);
        renderRms(*f.processor, midi, 512);
        f.window().timerCallback();
        const float alpha = f.panel().getModulationLed()->getAlpha();
        // After each block and tick the alpha is exactly 1 or 0, following the sign of the
        // processor's current modulation value.
        EXPECT_EQ(alpha, f.processor->getLfoValue() > 0.0f ? 1.0f : 0.0f);
        sawLit |= alpha == 1.0f;
        sawDark |= alpha == 0.0f;
    }
    EXPECT_TRUE(sawLit);
    EXPECT_TRUE(sawDark);
}

TEST(Editor, OpeningAndClosingManyTimesOnTheDesktopLeavesNothingBehind)
{
    // Run under LeakSanitizer in the sanitizer build: every window, image and
    // timer an editor makes must go with it.
    EditorFixture f;
    // The result of the first attempt decides whether each reopened editor is also put on the
    // desktop.
    const bool onDesktop = f.showOnDesktop();
    for (int i = 0; i < 20; ++i)
    {
        f.open();
        if (onDesktop)
            f.showOnDesktop();
        // Alternates pages 0 and 1, with a zero-length slide on every third pass (0, 3, 6 ...) and
        // 500 ms otherwise, so the editor is sometimes destroyed mid-slide.
        f.window().showEffectsPage(i % 2, i % 3 == 0 ? 0 : 500);
        drainMessages();
        f.editor.reset();
        drainMessages();
    }
    EXPECT_FALSE(juce::Desktop::getInstance().getAnimator().isAnimating());
    // Every editor's desktop windows must be gone once the loop ends.
    EXPECT_EQ(juce::Desktop::getInstance().getNumComponents(), 0);
}

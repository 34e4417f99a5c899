#pragma once
// The message after a bank command whose bank file write failed: the change is
// kept in memory and written at the next save, and the user is told so.

#include <juce_core/juce_core.h>

class InnerDialog;

/** Shows "Bank file not written!" in `dialog`: `whatWasDone` ("The bank was
    reset"), then that the file could not be written and that `whatIsKept`
    ("The bank") is kept in memory only. */
void showBankNotWritten(InnerDialog& dialog, const juce::String& whatWasDone, const juce::String& whatIsKept);

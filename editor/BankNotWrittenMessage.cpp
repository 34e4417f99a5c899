/*
 * Builds and shows the warning that a bank command's change was kept in memory because its bank
 * file could not be written.
 */
#include "BankNotWrittenMessage.h"

#include "InnerDialog.h"

void showBankNotWritten(InnerDialog& dialog, const juce::String& whatWasDone, const juce::String& whatIsKept)
{
    // The message joins whatWasDone, a fixed middle sentence and whatIsKept; no callback is passed
    // for the buttons.
    dialog.show("Bank file not written!",
                whatWasDone + ",\nbut the bank file could not be written.\n\n" + whatIsKept
                    + " is kept in memory only.",
                "OK", "CANCEL", nullptr);
}

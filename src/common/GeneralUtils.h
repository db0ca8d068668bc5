#pragma once

// The shared question dialog call and the results the question and input dialogs leave.

#include <QString>

namespace GeneralUtils {

// The caption of the button pressed in the last question; empty when it closed without one.
extern QString AnswerResult;
// What the input dialog's buttons left: the typed text on "OK", empty on "Cancel".
extern QString AskReturnValue;

// Asks with a fresh question window. Empty captions hide the third and cancel buttons; an
// empty default caption leaves "OK". Returns the pressed button's caption, or empty text
// when the window closed without a button: callers treat that as cancel.
QString AnswerDlg(const QString& message, const QString& thirdCaption, const QString& cancelCaption,
                  const QString& defaultCaption);

// The one-character texts that windows compare keys and build texts with.
QString CR();
QString TAB();
// The code the keyboard gives for the keypad's Enter key.
QString Entr();

} // namespace GeneralUtils

// The text console: whether standard output is a terminal, the colour of the
// text written to it, and output meant for an attached debugger.
#pragma once

namespace platform::console {

// Colour indices in the Windows console order; 8-15 are the intense forms.
enum TextColor {
  kBlack = 0,
  kBlue = 1,
  kGreen = 2,
  kCyan = 3,
  kRed = 4,
  kMagenta = 5,
  kYellow = 6,
  kWhite = 7,  // the terminal's normal text
  kIntense = 8,
};

bool IsStdoutTerminal();

// Sets the colour (0-15) of the text written to standard output from now on.
// The ANSI code is written only when standard output is a terminal; the
// value is remembered either way. False, and nothing changed, outside 0-15.
bool SetTextAttribute(int attribute);
// The last colour set; kWhite until one is.
int GetTextAttribute();

// Text for an attached debugger: written to standard error while one is
// attached, dropped otherwise.
void WriteDebuggerOutput(const char* text);

}  // namespace platform::console

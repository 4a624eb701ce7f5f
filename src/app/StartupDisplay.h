#pragma once
// Starting without a display. The toolkit ends the program with an abort and a page
// about platform plugins when it finds no display; instead the user reads one line
// and the program ends with status 1, before any window or picture is touched.

// Installed before the application object is made: the toolkit's messages are held
// back while it connects to the display.
void HoldStartupMessages();

// Once the application object stands: the held messages are passed on as they came,
// and the usual message handling returns.
void ReleaseStartupMessages();

// The line written when no display could be opened.
extern const char* const NoDisplayMessage;

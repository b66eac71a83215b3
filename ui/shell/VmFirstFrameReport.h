// For the cold-start benchmark: with VELMORA_REPORT_FIRST_FRAME set, the program writes one line
// to standard output once a window's first frame is on screen, and quits there when the value is
// "quit". Unset, nothing is installed and nothing changes.
#pragma once

class QWidget;

// The line written, newline included.
inline constexpr char kFirstFrameLine[] = "velmora: first frame painted\n";

void installFirstFrameReport(QWidget* window);

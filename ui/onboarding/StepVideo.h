// The how-to video of step 1 ("step1Video", mp4): a file the media player can open, and its
// still frame.
#pragma once

#include <QImage>
#include <QString>

// A local file holding the video, copied once per run out of the compiled-in resources (the
// media back end plays files, not resources); empty when it cannot be written.
QString stepVideoFilePath();

// The video's frame at 1 s at twice the tile's size, made with the video by tools/step1Video:
// decoding it at run time started the media framework, which held the window for a quarter of
// a second (over a second the first time on a machine) when step 1 first opened.
QImage stepVideoStill();

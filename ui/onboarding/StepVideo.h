// The how-to video of step 1 ("step1Video", mp4): a file the media player can open, and one
// still frame taken from it.
#pragma once

#include <QImage>
#include <QObject>
#include <QString>
#include <functional>

// A local file holding the video, copied once per run out of the compiled-in resources (the
// media back end plays files, not resources); empty when it cannot be written.
QString stepVideoFilePath();

// Decodes the video up to `seconds` (through the video module, loaded on first use) and hands
// the frame shown at that time to `done` on the main thread (a null image when the video cannot
// be decoded or the module cannot be loaded). Nothing is called once `context` is gone. The
// first still is kept for the rest of the run.
void loadStepVideoStill(QObject* context, double seconds, std::function<void(QImage)> done);

// What the onboarding screens ask of the loadable video module (libvelmoraVideoPlayer.so), the
// only code that uses Qt Multimedia: the program maps it once the video is first played, not at
// launch. Both sides include this header; the module's function is looked up by name
// (onboarding/VmVideoModule.h).
#pragma once

#include <QString>
#include <QWidget>
#include <functional>

// A player drawing the video into its widget. Main thread only.
class VmVideoPlayback {
  public:
    virtual ~VmVideoPlayback() = default;

    // Where the video is drawn: a child of the parent given at creation; the playback lives as
    // long as this widget.
    virtual QWidget* videoWidget() = 0;
    virtual void play() = 0;
    virtual void pause() = 0;
    virtual void setPosition(qint64 milliseconds) = 0;
    virtual qint64 position() const = 0;
    virtual qint64 duration() const = 0;
    virtual bool isPlaying() const = 0;
    // Played to the end.
    virtual bool isAtEnd() const = 0;
    virtual int loops() const = 0;
};

// "velmoraCreateVideoPlayback": plays the file once, from the start, at once; `changed` runs
// whenever the duration, the position or the playing state changes, until the playback is
// deleted.
using VmCreateVideoPlayback = VmVideoPlayback* (*)(QWidget* parent, const QString* path,
                                                   const std::function<void()>* changed);

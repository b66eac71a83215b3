// The application's self-update: the check at launch, the update mark and the update window.
// One shared instance for the whole run. Main thread only.
#pragma once

#include <QObject>

#include "bridge/VelmoraBridge.h"

class VmUpdateWindowController;

class VmUpdateManager : public QObject {
    Q_OBJECT
  public:
    // The application's one instance, made on first use.
    static VmUpdateManager* sharedManager();
    // Makes the update window and its view at once.
    explicit VmUpdateManager(QObject* parent = nullptr);

    // Asks the website in the background whether a newer version exists. A newer one sets
    // haveNewVersion, posts "ShowUpdateImg" and hands the answer to the window, which opens
    // unless automatic updates are on or the user skipped that version.
    void checkUpdate();
    // Opens the update window.
    void showUpdate();
    // Once true, true for the rest of the run.
    bool haveNewVersion() const { return haveNewVersion_; }

    VmUpdateWindowController* windowVc() const { return windowVc_; }

  signals:
    // A check's answer has been acted on (tests wait for it).
    void checkFinished();

  private:
    void applyCheckAnswer(const vmBridge::ReleseInfo& info);

    bool haveNewVersion_ = false;
    VmUpdateWindowController* windowVc_;  // child
};

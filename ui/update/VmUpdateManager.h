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
    // The update window and its view are made when first needed: most launches never show them.
    explicit VmUpdateManager(QObject* parent = nullptr);

    // Asks the website in the background whether a newer version exists. A newer one sets
    // haveNewVersion, posts "ShowUpdateImg" and hands the answer to the window, which opens
    // unless automatic updates are on or the user skipped that version.
    void checkUpdate();
    // Opens the update window.
    void showUpdate();
    // Once true, true for the rest of the run.
    bool haveNewVersion() const { return haveNewVersion_; }

    // Makes the window on first use; null once the application is quitting.
    VmUpdateWindowController* windowVc();

  signals:
    // A check's answer has been acted on (tests wait for it).
    void checkFinished();

  private:
    void applyCheckAnswer(const vmBridge::ReleseInfo& info);

    bool haveNewVersion_ = false;
    bool quitting_ = false;
    VmUpdateWindowController* windowVc_ = nullptr;  // child
};

// The update window's view: versions, release notes, the automatic-update box and the
// Cancel and Install/Done buttons, with the download's progress under them. It drives the
// download, the installation and the relaunch. Main thread only.
#pragma once

#include <QObject>
#include <QPointer>

#include "bridge/VelmoraBridge.h"
#include "update/UpdateDownload.h"

class QKeyEvent;
class QLabel;
class VmDefaultButton;
class VmImageButton;
class VmImageView;
class VmUpdateProgressBar;

class VmUpdateViewController : public QObject, public UpdateDownloadDelegate {
    Q_OBJECT
  public:
    // 0 ready to install, 1 downloading and installing, 2 installed.
    enum State { kReady = 0, kInstalling = 1, kInstalled = 2 };

    explicit VmUpdateViewController(QObject* parent = nullptr);
    ~VmUpdateViewController() override;

    // The content view (600 × 420); the window takes it over.
    QWidget* view() const { return view_; }

    void setDownLoadLink(const vmBridge::ReleseInfo& info);
    // Called each time the view is about to appear.
    void viewWillAppear();

    // Button actions.
    void updateActions();
    void cancelClick();
    void checkClick();

    // UpdateDownloadDelegate.
    void downloaderDidFailWithError(const std::optional<UpdateDownloadError>& error) override;
    void downloadFinishWithDestinationName(const QString& filePath, const QString& folder,
                                           const QString& uniqueFolder) override;
    void downLoadProgress(double fraction) override;
    // The installation's end, on the main thread: "Done", or "Install Update" and the panel.
    void installFinished(bool success);

    bool checkState() const { return checkState_; }
    bool alreadyCancel() const { return alreadyCancel_; }
    bool downLoadSuccess() const { return downLoadSuccess_; }
    const vmBridge::ReleseInfo& downLoadLink() const { return downLoadLink_; }
    int state() const { return state_; }
    UpdateDownload* download() const { return download_; }
    const QString& destinationName() const { return destinationName_; }
    const QString& temporaryDirectory() const { return temporaryDirectory_; }
    const QString& tempDir() const { return tempDir_; }

    VmImageView* iconImg() const { return iconImg_; }
    QLabel* titleLabel() const { return titleLabel_; }
    QLabel* currentVersionLabel() const { return currentVersionLabel_; }
    QLabel* latestVerionLabel() const { return latestVerionLabel_; }
    // The area of the release notes; the web view inside it is made when the view first appears.
    QWidget* webViewArea() const { return webViewArea_; }
    // Null until notesViewReady, which follows the view's first appearance and first paint
    // (or kUnpaintedWindowWaitMs after it appeared, if not painted), and when the web engine
    // cannot be loaded.
    QWidget* webView() const { return webView_; }
    static constexpr int kUnpaintedWindowWaitMs = 500;
    VmImageButton* checkBtn() const { return checkBtn_; }
    QLabel* checkTitleLabel() const { return checkTitleLabel_; }
    VmDefaultButton* cancelBtn() const { return cancelBtn_; }
    VmDefaultButton* nextBtn() const { return nextBtn_; }
    VmUpdateProgressBar* progressBar() const { return progressBar_; }
    QLabel* progressLabel() const { return progressLabel_; }

  signals:
    // The installation ended (after the button and the panel were updated).
    void installationFinished(bool success);
    // The release notes' web view is in place, showing the notes (or could not be made).
    void notesViewReady();

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    void buildView();
    void layoutViews();
    void showVersions();
    void showNotes();
    void adoptNotesView(QWidget* view);
    void updateCheckPicture();
    void setProgressVisible(bool visible);
    // The keys of the window that shows the view (installed once the view has one).
    void watchWindowKeys();
    bool windowKey(QKeyEvent* event);

    bool checkState_ = false;
    bool alreadyCancel_ = false;
    bool notesAsked_ = false;
    bool downLoadSuccess_ = false;
    vmBridge::ReleseInfo downLoadLink_;

    QPointer<QWidget> view_;    // owned by the window once set as its content
    QPointer<QWidget> window_;  // the window showing view_, whose keys are watched
    VmImageView* iconImg_;      // children of view_
    QLabel* titleLabel_;
    QLabel* currentVersionLabel_;
    QLabel* latestVerionLabel_;
    QWidget* webViewArea_;
    QPointer<QWidget> webView_;  // child of webViewArea_, made on first appearance
    VmImageButton* checkBtn_;
    QLabel* checkTitleLabel_;
    VmDefaultButton* cancelBtn_;
    VmDefaultButton* nextBtn_;
    VmUpdateProgressBar* progressBar_;
    QLabel* progressLabel_;

    int state_ = kReady;
    UpdateDownload* download_;  // child
    QString destinationName_;
    QString temporaryDirectory_;
    QString tempDir_;
};

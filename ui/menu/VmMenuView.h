// The side menu: the application's name, the node list with the selected node marked, the
// button that starts adding a node, the website links, feedback, the update entry with its
// badge, social buttons, legal links and the version label. It lives as long as the window.
#pragma once

#include <QPointer>
#include <QWidget>
#include <functional>
#include <vector>

#include "bridge/VelmoraBridge.h"
#include "kit/VmLinkLabel.h"
#include "menu/VmTableView.h"

class QLabel;
class QScrollArea;
class VmAddServerBtn;
class VmFlipView;
class VmImageView;
class VmPointBtn;
class VmSpinnerView;
class VmTextImageView;

// How "Version Update" reaches the update manager, which registers itself here when it
// exists; until then no newer version is known.
struct VmMenuUpdateEntry {
    std::function<bool()> haveNewVersion;
    std::function<void()> showUpdate;
};
void setMenuUpdateEntry(VmMenuUpdateEntry entry);

class VmMenuView : public QWidget, private VmTableViewSource {
    Q_OBJECT
  public:
    static constexpr int kWidth = 260;
    static constexpr int kRowHeight = 30;
    // The content's height without any node row.
    static constexpr int kBaseContentHeight = 670;

    explicit VmMenuView(QWidget* parent = nullptr);
    ~VmMenuView() override;

    // Runs on "Add new provider nodes"; set by the home view.
    std::function<void()> addNodeBlock;

    // Reloads the node list from the core ("UpdateNodeTables").
    void updateTbaleView();
    // After the node database changed elsewhere; nothing when the list is the same.
    void reloadIfChanged();
    // Shows the update badge ("ShowUpdateImg"); it stays for the rest of the run.
    void showUpdateImg();
    // Tells the node rows to drop their hover underline.
    void tableViewDidScroll();
    void addNodeClick();
    void licenseClick();
    void updateNewVersionClick();
    void facebookClick();
    void twitterClick();
    void redditClick();
    void bitcoinClick();
    // The action of a link whose value is a tag; every click counts as handled.
    bool textViewClickedOnLink(const QString& value);

    const std::vector<vmBridge::NodeModel>& nodeData() const { return nodeData_; }
    QScrollArea* contentScrollView() const { return contentScrollView_; }
    VmFlipView* contentView() const { return contentView_; }
    VmImageView* iconLogo() const { return iconLogo_; }
    QLabel* nodeLabel() const { return nodeLabel_; }
    QWidget* titleSlider() const { return titleSlider_; }
    QLabel* nodeListLabel() const { return nodeListLabel_; }
    // Turns beside the list title while a round of health checks runs.
    VmSpinnerView* healthSpinner() const { return healthSpinner_; }
    VmTableView* tableView() const { return tableView_; }
    VmAddServerBtn* addNodeBtn() const { return addNodeBtn_; }
    QWidget* nodeSlider() const { return nodeSlider_; }
    VmTextImageView* ecoField() const { return ecoField_; }
    VmTextImageView* HelpField() const { return helpField_; }
    VmTextImageView* feedbackField() const { return feedbackField_; }
    VmTextImageView* updateField() const { return updateField_; }
    VmImageView* updateImg() const { return updateImg_; }
    QLabel* joinLabel() const { return joinLabel_; }
    VmPointBtn* facebookBtn() const { return facebookBtn_; }
    VmPointBtn* twitterBtn() const { return twitterBtn_; }
    VmPointBtn* redditBtn() const { return redditBtn_; }
    VmPointBtn* bitcoinBtn() const { return bitcoinBtn_; }
    VmTextImageView* privacyField() const { return privacyField_; }
    VmTextImageView* termsField() const { return termsField_; }
    VmTextImageView* LicenseField() const { return licenseField_; }
    // Node backups, beside the lower group's first two links.
    VmTextImageView* exportField() const { return exportField_; }
    VmTextImageView* importField() const { return importField_; }
    QLabel* versionLabel() const { return versionLabel_; }
    // The link inside one of the link fields.
    static VmLinkLabel* linkView(VmTextImageView* field);

  protected:
    void resizeEvent(QResizeEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    int numberOfRowsInTableView(VmTableView* table) override;
    int heightOfRow(VmTableView* table, int row) override;
    QWidget* viewForRow(VmTableView* table, int row) override;
    bool shouldSelectRow(VmTableView* table, int row) override;
    bool isRowMarked(VmTableView* table, int row) override;

    void buildHeader();
    void buildLinks();
    void buildSocialButtons();
    VmTextImageView* makeLinkField(const QString& text, const QString& link, bool upperGroup,
                                   bool handledHere);
    void layoutContent();

    std::vector<vmBridge::NodeModel> nodeData_;  // the list's rows, as GetNodeList gave them
    QScrollArea* contentScrollView_;             // child
    VmFlipView* contentView_;                    // owned by contentScrollView_
    VmImageView* iconLogo_;                      // the rest: children of contentView_
    QLabel* nodeLabel_;
    QWidget* titleSlider_;
    QLabel* nodeListLabel_;
    VmSpinnerView* healthSpinner_ = nullptr;
    VmTableView* tableView_;
    VmAddServerBtn* addNodeBtn_;
    QWidget* nodeSlider_;
    VmTextImageView* ecoField_ = nullptr;
    VmTextImageView* helpField_ = nullptr;
    VmTextImageView* feedbackField_ = nullptr;
    VmTextImageView* updateField_ = nullptr;
    VmImageView* updateImg_;
    QLabel* joinLabel_;
    VmPointBtn* facebookBtn_ = nullptr;
    VmPointBtn* twitterBtn_ = nullptr;
    VmPointBtn* redditBtn_ = nullptr;
    VmPointBtn* bitcoinBtn_ = nullptr;
    VmTextImageView* privacyField_ = nullptr;
    VmTextImageView* termsField_ = nullptr;
    VmTextImageView* licenseField_ = nullptr;
    VmTextImageView* exportField_ = nullptr;
    VmTextImageView* importField_ = nullptr;
    QLabel* versionLabel_;
};

/*
 * Builds the scrolling side menu column: logo, provider node list, add button, links, social
 * buttons and version. The constructor creates the widgets and the build methods finish them; then
 * updateTbaleView copies the bridge's node list into nodeData_, layoutContent sizes and places the
 * column for that many rows, and the table reloads. The table reads its rows back through the row
 * methods, which answer from nodeData_, so that list has to be replaced before a layout or reload.
 * Notifications start the same path again later. Clicks end in the bridge's addresses, a popup, a
 * tip or a callback set by the owner.
 */
#include "menu/VmMenuView.h"

#include <QAbstractScrollArea>
#include <QApplication>
#include <QFontMetrics>
#include <QLabel>
#include <QPainter>
#include <QScrollArea>
#include <QScrollBar>
#include <QUrl>
#include <cmath>

#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmFlipView.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"
#include "kit/VmNotifications.h"
#include "kit/VmShared.h"
#include "kit/VmSpinnerView.h"
#include "kit/VmTextImageView.h"
#include "kit/VmViewExtensions.h"
#include "menu/VmAddServerBtn.h"
#include "menu/VmNodeBackup.h"
#include "menu/VmNodeCell.h"
#include "menu/VmNodeHealth.h"
#include "popups/VmPopupShow.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmScreens.h"

namespace {

// These values stand in for an address on links the menu handles itself. textViewClickedOnLink
// tells the links apart by them, so they must differ from each other, and such a link has to be
// made with handledHere set.
const QString kFeedbackTag = QStringLiteral("VmFeedback");
const QString kUpdateTag = QStringLiteral("VmUpdate");
const QString kLicensesTag = QStringLiteral("VmLicenses");
const QString kExportTag = QStringLiteral("VmExportNodes");
const QString kImportTag = QStringLiteral("VmImportNodes");

// Main thread only.
VmMenuUpdateEntry& updateEntry() {
    // Created on first use and shared by all menus, so the entry can be set before a menu exists.
    static VmMenuUpdateEntry entry;
    return entry;
}

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// A full-width line half a point high.
class VmHairLine : public QWidget {
  public:
    // Drawn by hand because widget geometry is in whole units: layoutContent gives the widget a
    // height of 1, and only the upper half of it is filled, antialiased.
    explicit VmHairLine(QWidget* parent) : QWidget(parent) {}

  protected:
    void paintEvent(QPaintEvent*) override {
        QPainter painter(this);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.fillRect(QRectF(0, 0, width(), 0.5), colorWithHexColorString("666666"));
    }
};

// Halves go away from zero: 63.5 becomes 64.
int rounded(qreal value) {
    return static_cast<int>(std::lround(value));
}

}  // namespace

// Replaces the whole entry. updateNewVersionClick reads it at the moment of the click, so a menu
// that is already built uses the new one too.
void setMenuUpdateEntry(VmMenuUpdateEntry entry) {
    updateEntry() = std::move(entry);
}

// Members are initialised in the order the class declares them, not in the order of this list, so
// contentScrollView_ and contentView_ must stay declared ahead of the widgets that take
// contentView_ as parent.
VmMenuView::VmMenuView(QWidget* parent)
    : QWidget(parent),
      contentScrollView_(new QScrollArea(this)),
      contentView_(new VmFlipView),
      iconLogo_(new VmImageView(QStringLiteral("icon_menu_logo"), contentView_)),
      nodeLabel_(fieldWithValue(QStringLiteral("Velmora Node Manager"), middleBoldFontWithSize(14),
                                Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter,
                                contentView_)),
      titleSlider_(new VmHairLine(contentView_)),
      nodeListLabel_(fieldWithValue(QStringLiteral("Provider node list"), boldFontWithSize(18),
                                    Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter,
                                    contentView_)),
      tableView_(new VmTableView(contentView_)),
      addNodeBtn_(new VmAddServerBtn(contentView_)),
      nodeSlider_(new VmHairLine(contentView_)),
      updateImg_(new VmImageView(QStringLiteral("updateImg"), contentView_)),
      joinLabel_(fieldWithValue(QStringLiteral("Join us"), thinFontWithSize(14), defaultGrayColor(),
                                QColor(), Qt::AlignLeft | Qt::AlignVCenter, contentView_)),
      versionLabel_(fieldWithValue(QStringLiteral("Version %1").arg(appVersionString()),
                                   thinFontWithSize(10), defaultPlaceholderColor(), QColor(),
                                   Qt::AlignRight | Qt::AlignVCenter, contentView_)) {
    setObjectName(QStringLiteral("VmMenuView"));
    contentScrollView_->setObjectName(QStringLiteral("contentScrollView"));
    // Not a control: the keyboard reaches the menu's controls, which scroll into view.
    contentScrollView_->setFocusPolicy(Qt::NoFocus);
    contentView_->setObjectName(QStringLiteral("contentView"));
    contentScrollView_->setFrameShape(QFrame::NoFrame);
    contentScrollView_->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    // The content keeps the size layoutContent gives it, and the scroll range follows from that
    // size; a resizable widget would be fitted to the viewport instead.
    contentScrollView_->setWidgetResizable(false);
    vm_setBackgroundColor(contentScrollView_->viewport(), colorWithHexColorString("1A181D"));
    vm_setBackgroundColor(this, colorWithHexColorString("1A181D"));
    // The scroll area takes ownership of contentView_, which had no parent until now. The call
    // also switches the content's background filling on, so switching it off has to come
    // afterwards.
    contentScrollView_->setWidget(contentView_);
    // The scroll view fills its document with the window's colour; the column's own colour
    // shows through instead, also below the content when the window is taller than it.
    contentView_->setAutoFillBackground(false);
    // A slim dark bar in place of the platform's overlay scroller, so that the column keeps
    // nearly all of its width when the list makes it scroll.
    contentScrollView_->verticalScrollBar()->setStyleSheet(QStringLiteral(
        "QScrollBar:vertical { background: #1A181D; width: 6px; margin: 0; }"
        "QScrollBar::handle:vertical { background: #3A3840; border-radius: 3px; min-height: 30px; }"
        "QScrollBar::add-line:vertical, QScrollBar::sub-line:vertical { height: 0; }"
        "QScrollBar::add-page:vertical, QScrollBar::sub-page:vertical { background: none; }"));

    // All three must run before the first updateTbaleView: layoutContent places, and partly
    // dereferences, the spinner, link fields and buttons they create.
    buildHeader();
    buildLinks();
    buildSocialButtons();

    connect(VmNotifications::shared(), &VmNotifications::UpdateNodeTables, this,
            &VmMenuView::updateTbaleView);
    // Unlike UpdateNodeTables, which always rebuilds the list, this one compares the stored nodes
    // with the shown ones first.
    connect(VmNotifications::shared(), &VmNotifications::NodeStoreChanged, this,
            &VmMenuView::reloadIfChanged);
    connect(VmNotifications::shared(), &VmNotifications::ShowUpdateImg, this,
            &VmMenuView::showUpdateImg);
    // Any scroll view scrolling moves its content; the node rows then drop their underline.
    qApp->installEventFilter(this);

    // Also gives the content view its first size; without it the column would have no layout until
    // a notification arrived.
    updateTbaleView();
}

// Ends the application-wide filtering before the child widgets are destroyed.
VmMenuView::~VmMenuView() {
    qApp->removeEventFilter(this);
}

void VmMenuView::buildHeader() {
    iconLogo_->setObjectName(QStringLiteral("iconLogo"));
    nodeLabel_->setObjectName(QStringLiteral("nodeLabel"));
    titleSlider_->setObjectName(QStringLiteral("titleSlider"));
    nodeListLabel_->setObjectName(QStringLiteral("nodeListLabel"));
    tableView_->setObjectName(QStringLiteral("tableView"));
    // Has to precede the first reloadData, since the table gets its row count, heights and cells
    // from this object.
    tableView_->setSource(this);
    addNodeBtn_->setObjectName(QStringLiteral("addNodeBtn"));
    addNodeBtn_->addServer = [this] { addNodeClick(); };
    nodeSlider_->setObjectName(QStringLiteral("nodeSlider"));
    healthSpinner_ = new VmSpinnerView(QStringLiteral("icon_purpleBtn_hudCircle"), contentView_);
    healthSpinner_->setObjectName(QStringLiteral("healthSpinner"));
    healthSpinner_->setToolTip(QStringLiteral("Checking all nodes"));
    // Used twice: the connection follows later changes, and the direct call below covers a check
    // that is already running when the menu is built.
    const auto showRound = [this](bool running) {
        healthSpinner_->setVisible(running);
        running ? healthSpinner_->startSpinning() : healthSpinner_->stopSpinning();
    };
    connect(VmNodeHealth::shared(), &VmNodeHealth::runningChanged, this, showRound);
    showRound(VmNodeHealth::shared()->isRunning());
}

// Makes a one-link label inside a host that pins it to its edges. With upperGroup the text is 16
// and the link white, otherwise 14 and gray. With handledHere the label no longer opens its value,
// and a click goes to textViewClickedOnLink instead.
VmTextImageView* VmMenuView::makeLinkField(const QString& text, const QString& link,
                                           bool upperGroup, bool handledHere) {
    VmTextAttributes attributes;
    attributes.font = thinFontWithSize(upperGroup ? 16 : 14);
    attributes.color = QColor(Qt::white);
    // A label until first pressed: the column shows nine links, and its first frame needs none
    // of their text views.
    auto* view = new VmLinkLabel(text, link, attributes,
                                 upperGroup ? QColor(Qt::white) : defaultGrayColor());
    if (handledHere) {
        view->setOpensLinks(false);
        connect(view, &VmLinkLabel::linkClicked, this, &VmMenuView::textViewClickedOnLink);
    }
    return new VmTextImageView(view, contentView_);
}

void VmMenuView::buildLinks() {
    // The text is copied into the QString within this statement, so nothing points into the
    // bridge's returned value afterwards.
    const QString website = vmBridge::GetEocLink().c_str();
    // The website's name is its domain, taken from the address the link opens.
    ecoField_ = makeLinkField(QUrl(website).host(), website, true, false);
    helpField_ =
        makeLinkField(QStringLiteral("Help Center"), qs(vmBridge::GetHelpLink()), true, false);
    feedbackField_ = makeLinkField(QStringLiteral("Feedback"), kFeedbackTag, true, true);
    updateField_ = makeLinkField(QStringLiteral("Version Update"), kUpdateTag, true, true);
    privacyField_ = makeLinkField(QStringLiteral("Privacy Policy"), qs(vmBridge::GetPrivacyLink()),
                                  false, false);
    termsField_ = makeLinkField(QStringLiteral("Terms of Use"), qs(vmBridge::GetTermsOfUseLink()),
                                false, false);
    licenseField_ = makeLinkField(QStringLiteral("Licenses"), kLicensesTag, false, true);
    ecoField_->setObjectName(QStringLiteral("ecoField"));
    helpField_->setObjectName(QStringLiteral("HelpField"));
    feedbackField_->setObjectName(QStringLiteral("feedbackField"));
    updateField_->setObjectName(QStringLiteral("updateField"));
    privacyField_->setObjectName(QStringLiteral("privacyField"));
    termsField_->setObjectName(QStringLiteral("termsField"));
    licenseField_->setObjectName(QStringLiteral("LicenseField"));
    exportField_ = makeLinkField(kExportNodesTitle, kExportTag, false, true);
    importField_ = makeLinkField(kImportNodesTitle, kImportTag, false, true);
    exportField_->setObjectName(QStringLiteral("exportField"));
    importField_->setObjectName(QStringLiteral("importField"));
    updateImg_->setObjectName(QStringLiteral("updateImg"));
    // Stays hidden until ShowUpdateImg is posted; layoutContent reserves its place regardless, so
    // nothing shifts when it appears.
    updateImg_->hide();
    joinLabel_->setObjectName(QStringLiteral("joinLabel"));
    versionLabel_->setObjectName(QStringLiteral("versionLabel"));
}

// The four buttons differ only in picture, names and action, so one lambda makes them. The click
// handler captures the member pointer by value because it runs long after the lambda's arguments
// are gone.
void VmMenuView::buildSocialButtons() {
    // Each is named for screen readers by where it leads.
    auto make = [this](const char* picture, const char* name, const char* destination,
                       void (VmMenuView::*action)()) {
        auto* button = btnWithImage<VmPointBtn>(
            QString::fromLatin1(picture), [this, action] { (this->*action)(); }, false,
            contentView_);
        button->setImageScaling(VmImageView::Scaling::ProportionallyDown);
        button->setObjectName(QString::fromLatin1(name));
        button->setAccessibleName(QString::fromLatin1(destination));
        return button;
    };
    facebookBtn_ =
        make("icon_menu_facebook", "facebookBtn", "Facebook", &VmMenuView::facebookClick);
    twitterBtn_ = make("icon_menu_twitter", "twitterBtn", "Twitter", &VmMenuView::twitterClick);
    redditBtn_ = make("icon_menu_reddit", "redditBtn", "Reddit", &VmMenuView::redditClick);
    // Despite its bitcoin names, this button leads to GitHub: bitcoinClick opens GetGithubLink,
    // and the accessible name says so.
    bitcoinBtn_ = make("icon_menu_Bitcoin", "bitcoinBtn", "GitHub", &VmMenuView::bitcoinClick);
}

// Null for a null field or when the hosted view is not a VmLinkLabel. layoutContent uses the
// result for ecoField_ directly, so buildLinks must have run by then.
VmLinkLabel* VmMenuView::linkView(VmTextImageView* field) {
    return field ? qobject_cast<VmLinkLabel*>(field->textView()) : nullptr;
}

void VmMenuView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    // The content needs no new layout here: its width is the constant kWidth and its height
    // depends on the node count alone.
    contentScrollView_->setGeometry(rect());
}

// Places everything from top to bottom with a running y. The content height is kBaseContentHeight
// plus the rows, so a change to a fixed height or gap below also calls for a check of that
// constant.
void VmMenuView::layoutContent() {
    const int count = static_cast<int>(nodeData_.size());
    contentView_->resize(kWidth, kBaseContentHeight + kRowHeight * count);
    // Rounding happens only here; y itself keeps its fractions, so they don't add up to a drift
    // further down.
    const auto place = [](QWidget* view, qreal left, qreal top, qreal width, qreal height) {
        view->setGeometry(rounded(left), rounded(top), rounded(width), rounded(height));
    };
    const auto natural = [](QWidget* view) { return QSizeF(view->sizeHint()); };

    place(iconLogo_, 20, 60, 24, 24);
    const QSizeF name = natural(nodeLabel_);
    // Centred on the logo, whose middle is at 60 + 12 = 72. A name 17 high gets top 63.5, placed
    // at 64, and y becomes 72 + 8.5 + 20 = 100.5, so the line below lands at 101.
    place(nodeLabel_, 20 + 24 + 10, 60 + 12 - name.height() / 2, name.width(), name.height());
    qreal y = 60 + 12 + name.height() / 2 + 20;
    place(titleSlider_, 0, y, kWidth, 1);
    // The line counts for the 0.5 it draws, not for the 1 its widget is high.
    y += 0.5 + 20;
    const QSizeF list = natural(nodeListLabel_);
    place(nodeListLabel_, 20, y, list.width(), list.height());
    // Subtracting 8, half the spinner's height, centres it on the list title.
    place(healthSpinner_, 20 + list.width() + 10, y + list.height() / 2 - 8, 16, 16);
    y += list.height() + 10;
    // The table is exactly as tall as its rows, so the whole column scrolls rather than the list
    // inside it. With no nodes its height is 0 and the add button moves up beneath the title.
    place(tableView_, 0, y, kWidth, kRowHeight * count);
    y += kRowHeight * count + 50;
    place(addNodeBtn_, 20, y, 220, 44);
    y += 44 + 20;
    place(nodeSlider_, 0, y, kWidth, 1);
    y += 0.5 + 20;
    // The website's name is a build setting: a longer name widens its field instead of
    // being cut off.
    const QString websiteName = linkView(ecoField_)->attributedText().string();
    // The font must match the one makeLinkField uses for the upper group. A name 150 wide gets a
    // field of 154; one 90 wide gives 94 and keeps the minimum of 120.
    const int nameWidth = QFontMetrics(thinFontWithSize(16)).horizontalAdvance(websiteName) + 4;
    place(ecoField_, 20, y, std::max(120, nameWidth), 24);
    y += 24 + 15;
    place(helpField_, 20, y, 120, 24);
    y += 24 + 15;
    place(feedbackField_, 20, y, 100, 24);
    y += 24 + 15;
    place(updateField_, 20, y, 125, 20);
    // The badge starts where the update field ends, at 145. The row's middle is y + 10, and half
    // the badge's height is taken off again.
    place(updateImg_, 20 + 125, y + 10 - 10, 20, 20);
    y += 20 + 30;
    const QSizeF join = natural(joinLabel_);
    place(joinLabel_, 20, y, join.width(), join.height());
    y += join.height() + 10;
    qreal left = 20;
    // Left edges come out at 20, 70, 120 and 170.
    for (QWidget* button : {facebookBtn_, twitterBtn_, redditBtn_, bitcoinBtn_}) {
        place(button, left, y, 30, 30);
        left += 30 + 20;
    }
    y += 30 + 30;
    place(privacyField_, 20, y, 100, 20);
    // In the free right half, so that nothing of the menu moves.
    place(exportField_, 140, y, 110, 20);
    y += 20 + 10;
    place(termsField_, 20, y, 100, 20);
    place(importField_, 140, y, 110, 20);
    y += 20 + 24;
    place(licenseField_, 20, y, 80, 20);
    const QSizeF version = natural(versionLabel_);
    // Ends 20 before the column's right edge and is centred on the licence row, whose middle is y
    // + 10.
    place(versionLabel_, kWidth - 20 - version.width(), y + 10 - version.height() / 2,
          version.width(), version.height());
}

// Rebuilds unconditionally. The list comes first because both the layout and the table's callbacks
// read nodeData_.
void VmMenuView::updateTbaleView() {
    nodeData_ = vmBridge::GetNodeList();
    layoutContent();
    tableView_->reloadData();
}

void VmMenuView::reloadIfChanged() {
    // A write that leaves every record as the list holds it needs no rebuild.
    std::vector<vmBridge::NodeModel> nodes = vmBridge::GetNodeList();
    // Vector equality also compares the order, so nodes that merely changed places cause a
    // rebuild.
    if (nodes == nodeData_) return;
    // Keeps the very list that was compared instead of asking the bridge a second time.
    nodeData_ = std::move(nodes);
    layoutContent();
    tableView_->reloadData();
}

void VmMenuView::showUpdateImg() {
    updateImg_->show();
}

void VmMenuView::tableViewDidScroll() {
    emit VmNotifications::shared()->CellShouldCancelHighlighted();
}

// Being installed on the application, this sees the events of other widgets too, so the cheap type
// test comes first. A scroll shows up as a Move of a widget whose parent is the viewport of a
// scroll area. The event is passed on, never swallowed.
bool VmMenuView::eventFilter(QObject* watched, QEvent* event) {
    if (event->type() == QEvent::Move && watched->isWidgetType()) {
        QWidget* viewport = static_cast<QWidget*>(watched)->parentWidget();
        auto* area =
            viewport ? qobject_cast<QAbstractScrollArea*>(viewport->parentWidget()) : nullptr;
        // A scroll bar can also have a scroll area as its grandparent, through its container;
        // comparing with the area's viewport leaves such moves out.
        if (area && area->viewport() == viewport) tableViewDidScroll();
    }
    return QWidget::eventFilter(watched, event);
}

void VmMenuView::addNodeClick() {
    if (addNodeBlock) addNodeBlock();
}

void VmMenuView::licenseClick() {
    showLicensesPopup();
}

// Either callback may be empty. Without haveNewVersion, or when it answers false, the tip appears;
// when it answers true, showUpdate runs if set and the tip is skipped.
void VmMenuView::updateNewVersionClick() {
    const VmMenuUpdateEntry& entry = updateEntry();
    if (entry.haveNewVersion && entry.haveNewVersion()) {
        if (entry.showUpdate) entry.showUpdate();
        return;
    }
    showTip(QStringLiteral("Your version is up to date"));
}

void VmMenuView::facebookClick() {
    openUrl(qs(vmBridge::GetFaceBookLink()));
}

void VmMenuView::twitterClick() {
    openUrl(qs(vmBridge::GetTwitterLink()));
}

void VmMenuView::redditClick() {
    openUrl(qs(vmBridge::GetRedditLink()));
}

void VmMenuView::bitcoinClick() {
    openUrl(qs(vmBridge::GetGithubLink()));
}

// The tags are distinct, so at most one branch runs, and an unknown value does nothing. The result
// is true in either case.
bool VmMenuView::textViewClickedOnLink(const QString& value) {
    if (value == kLicensesTag) licenseClick();
    if (value == kFeedbackTag) openUrl(qs(vmBridge::GetFeedbackLink()));
    if (value == kUpdateTag) updateNewVersionClick();
    if (value == kExportTag) exportNodesClick();
    if (value == kImportTag) importNodesClick();
    return true;
}

int VmMenuView::numberOfRowsInTableView(VmTableView*) {
    return static_cast<int>(nodeData_.size());
}

int VmMenuView::heightOfRow(VmTableView*, int) {
    // Must be the same height layoutContent uses for the table, or the rows would not fit its
    // frame.
    return kRowHeight;
}

QWidget* VmMenuView::viewForRow(VmTableView* table, int row) {
    // The cast is unchecked and relies on this identifier being used for VmNodeCell alone. Null
    // means there is no cell to reuse.
    auto* cell = static_cast<VmNodeCell*>(table->makeViewWithIdentifier(VmNodeCell::identifier()));
    if (!cell) cell = new VmNodeCell;
    // Set for reused cells as well, which would otherwise still show their former node. The row
    // must be below numberOfRowsInTableView.
    cell->setModel(nodeData_[row]);
    return cell;
}

bool VmMenuView::shouldSelectRow(VmTableView*, int row) {
    // An empty message means success. Otherwise it is shown as a tip, and the screen and list stay
    // as they are.
    const std::string message = vmBridge::SelectNode(nodeData_[row].ManagerKey);
    if (!message.empty()) {
        showTip(qs(message));
        return false;
    }
    if (VmHomeContainerView* container = homeContainer())
        container->showView(screenMakers().nodeScreen());
    // Read again so that the IsSelected flags match the new choice. layoutContent is not called,
    // so this counts on a selection leaving the number of nodes unchanged.
    nodeData_ = vmBridge::GetNodeList();
    tableView_->reloadData();
    // The list itself never holds a selection: each node's own flag marks it.
    return false;
}

bool VmMenuView::isRowMarked(VmTableView*, int row) {
    // The range test comes first, so a row such as -1, or 3 in a list of three, is answered with
    // false instead of reading outside nodeData_.
    return row >= 0 && row < static_cast<int>(nodeData_.size()) && nodeData_[row].IsSelected;
}

/*
 * Builds the node screen, fills it from its own copy of the selected node and derives its frames
 * from the width and the current row heights. Construction creates and wires the views, then
 * configureModel fills the texts and starts a refresh. Later store changes arrive in followStore,
 * which either patches the copy and the views together or hands over to another screen. Width is
 * the layout's input and height its result: layoutContent places the children, then resizes the
 * screen to the height it computed.
 */
#include "node/VmNodeManagerView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPointer>
#include <QShortcut>

#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmElidedLabel.h"
#include "kit/VmFont.h"
#include "kit/VmHealthNotice.h"
#include "kit/VmImage.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmNotifications.h"
#include "kit/VmPasteView.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmTextField.h"
#include "kit/VmViewExtensions.h"
#include "node/VmNodeMixView.h"
#include "sharedTexts.h"
#include "shell/VmHomeContainerView.h"
#include "shell/VmScreens.h"

namespace {

// Space left, right and above the card; below it there is none, as the screen ends where the card
// ends.
constexpr int kCardInset = 40;
constexpr int kCaptionWidth = 124;
constexpr int kCaptionHeight = 40;

QString qs(const std::string& text) {
    return QString::fromStdString(text);
}

// Gives the key one look, both for the empty text at construction and for later updates by
// showNodeKey.
VmAttributedString nodeKeyText(const QString& key) {
    return attributedText(key, thinFontWithSize(8), defaultPlaceholderColor());
}

QWidget* makeSectionBackground(QWidget* parent) {
    auto* view = new QWidget(parent);
    vm_setBackgroundColor(view, colorWithHexColorString("323038"));
    return view;
}

}  // namespace

// Every frame of the screen for one width; the card's children in card coordinates.
struct VmNodeManagerView::Frames {
    // The card is in screen coordinates. keyRow, permissionRow and keyBox are relative to keyBg_,
    // whose own frame is key.
    QRect card, name, remove, rename, status, update, info, key, keyRow, permissionRow, keyBox,
        share;
    int height = 0;
};

// Members are initialised in the order of their declaration, so bgView_, infoBg_ and keyBg_ must
// stay declared before the views that take them as parent. The labels from fieldWithValue get
// their parent later, in the build methods.
VmNodeManagerView::VmNodeManagerView(QWidget* parent)
    : VmFlipView(parent),
      bgView_(makeCardView(this)),
      nodeNameLabel_(new VmElidedLabel({}, bgView_)),
      renameBtn_(new VmImageButton(QStringLiteral("icon_node_edit"), bgView_)),
      renameView_(new VmImageView(QStringLiteral("img_node_rename"), this)),
      removeBtn_(new VmImageButton(QStringLiteral("icon_node_remove"), bgView_)),
      removeView_(new VmImageView(QStringLiteral("img_node_remove"), this)),
      mixStatusView_(
          new VmNodeMixView(true,
                            VmNodeModel::modelWithTitle(QString::fromUtf8(vmTexts::kActive),
                                                        QStringLiteral("Refresh"), 52),
                            bgView_)),
      updateLabel_(fieldWithValue(QString(), thinFontWithSize(12), defaultGrayColor())),
      infoBg_(makeSectionBackground(bgView_)),
      infoTitleLabel_(
          fieldWithValue(QStringLiteral("Imformation"), defaultFontWithSize(14), Qt::white)),
      ipLabel_(fieldWithValue(QString(), thinFontWithSize(12), Qt::white)),
      creatLabel_(fieldWithValue(QString(), thinFontWithSize(12), defaultGrayColor())),
      keyBg_(makeSectionBackground(bgView_)),
      mixKeyView_(new VmNodeMixView(
          false,
          VmNodeModel::modelWithTitle(QStringLiteral("Velmora key"), QStringLiteral("Reset"), 44),
          keyBg_)),
      mixPermissionView_(new VmNodeMixView(
          false,
          VmNodeModel::modelWithTitle(QString::fromUtf8(vmTexts::kPermissionPrivate),
                                      QStringLiteral("Change to Public"), 100),
          keyBg_)),
      vmKeyInfoView_(new VmPasteView(nodeKeyText(QString()), VmInsets{4, 8, 4, -4}, keyBg_)),
      shareBtn_(
          new VmDefaultButton(QStringLiteral("Share your Key"), VmDefaultButton::kYellow, bgView_)),
      node_(vmBridge::GetSelectedNode()) {
    setObjectName(QStringLiteral("VmNodeManagerView"));
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->setClipsToBounds(false);
    buildCardHeader();
    buildInformation();
    buildKeyArea();
    for (VmNodeMixView* row : {mixStatusView_, mixKeyView_, mixPermissionView_}) {
        connect(row, &VmNodeMixView::layoutChanged, this, &VmNodeManagerView::layoutContent);
    }
    // Gives the first layout a width of 540; configureModel lays out with whatever width the
    // screen has by then.
    resize(sizeHint());
    configureModel();
    connect(VmNotifications::shared(), &VmNotifications::NodeStoreChanged, this,
            &VmNodeManagerView::followStore);
}

// ManagerKey decides whether this is still the same node. Each field is compared before it is
// applied, and the copy is updated along with its view, so a repeated signal with the same record
// changes nothing.
void VmNodeManagerView::followStore() {
    if (!node_) return;
    const std::optional<vmBridge::NodeModel> selected = vmBridge::GetSelectedNode();
    if (!selected) {
        showStartScreen();
        return;
    }
    if (selected->ManagerKey != node_->ManagerKey) {
        // The new screen reads the selected node in its own constructor, so no node is passed.
        // Without a container the current screen stays as it is.
        if (VmHomeContainerView* container = homeContainer())
            container->showView(screenMakers().nodeScreen());
        return;
    }
    // The same node changed elsewhere: what the stored record says replaces what is shown,
    // without a new refresh.
    if (selected->NodeName != node_->NodeName) {
        node_->NodeName = selected->NodeName;
        nodeNameLabel_->setAttributedText(
            attributedText(qs(node_->NodeName), middleBoldFontWithSize(14), Qt::white));
    }
    if (selected->Public != node_->Public) {
        node_->Public = selected->Public;
        mixPermissionView_->setStatusPublic(node_->Public);
    }
    if (selected->NodeKey != node_->NodeKey) {
        node_->NodeKey = selected->NodeKey;
        showNodeKey(qs(node_->NodeKey));
    }
}

void VmNodeManagerView::buildCardHeader() {
    nodeNameLabel_->setObjectName(QStringLiteral("nodeNameLabel"));
    renameBtn_->setObjectName(QStringLiteral("renameBtn"));
    removeBtn_->setObjectName(QStringLiteral("removeBtn"));
    renameBtn_->setAccessibleName(QStringLiteral("Rename node"));
    removeBtn_->setAccessibleName(QStringLiteral("Remove node"));
    vmKeyInfoView_->CpBtn()->setAccessibleName(QStringLiteral("Copy Velmora key"));
    renameView_->setObjectName(QStringLiteral("renameView"));
    removeView_->setObjectName(QStringLiteral("removeView"));
    for (VmImageButton* button : {renameBtn_, removeBtn_})
        button->setCursor(Qt::PointingHandCursor);
    // Children hidden explicitly stay hidden when Qt shows their parent, so the captions wait for
    // the mouse.
    renameView_->hide();
    removeView_->hide();
    // The captions appear while the mouse is over their button.
    addMouseMonitor(renameBtn_, [this](int type, QWidget*) {
        // Type 3 shows the caption and type 4 hides it; other types leave it alone.
        if (type == 3 || type == 4) renameView_->setVisible(type == 3);
    });
    addMouseMonitor(removeBtn_, [this](int type, QWidget*) {
        if (type == 3 || type == 4) removeView_->setVisible(type == 3);
    });
    connect(renameBtn_, &QAbstractButton::clicked, this, &VmNodeManagerView::renameClick);
    connect(removeBtn_, &QAbstractButton::clicked, this, &VmNodeManagerView::removeClick);
    // F5 refreshes the node as its Refresh button does, except under a pop-up or the overlay.
    auto* refreshShortcut = new QShortcut(QKeySequence(Qt::Key_F5), this);
    // A window shortcut works wherever the focus is in the active window, and it does not pass
    // through the button. The enabled state therefore has to be tested here, as a disabled button
    // would ignore a click by itself.
    connect(refreshShortcut, &QShortcut::activated, this, [this] {
        if (!vm_topModalScope(this) && mixStatusView_->actBtn()->isEnabled())
            mixStatusView_->refresh();
    });

    mixStatusView_->setObjectName(QStringLiteral("mixStatusView"));
    updateLabel_->setObjectName(QStringLiteral("updateLabel"));
    updateLabel_->setParent(bgView_);
    // The rows hold the screen weakly: a replaced screen is not kept alive by them.
    QPointer<VmNodeManagerView> self(this);
    // The button is passed on because refreshClick shows its progress on it and uses its busy
    // state to allow one refresh at a time. The two key rows ignore theirs, since runKeyAction
    // calls showHud instead.
    mixStatusView_->nodeBlock = [self](VmDefaultButton* button) {
        if (self) self->refreshClick(button);
    };
}

void VmNodeManagerView::buildInformation() {
    infoBg_->setObjectName(QStringLiteral("infoBg"));
    infoTitleLabel_->setObjectName(QStringLiteral("infoTitleLabel"));
    ipLabel_->setObjectName(QStringLiteral("ipLabel"));
    creatLabel_->setObjectName(QStringLiteral("creatLabel"));
    for (QLabel* label : {infoTitleLabel_, ipLabel_, creatLabel_})
        label->setParent(infoBg_);
}

void VmNodeManagerView::buildKeyArea() {
    keyBg_->setObjectName(QStringLiteral("keyBg"));
    mixKeyView_->setObjectName(QStringLiteral("mixKeyView"));
    mixPermissionView_->setObjectName(QStringLiteral("mixPermissionView"));
    vmKeyInfoView_->setObjectName(QStringLiteral("vmKeyInfoView"));
    shareBtn_->setObjectName(QStringLiteral("shareBtn"));
    QPointer<VmNodeManagerView> self(this);
    mixKeyView_->nodeBlock = [self](VmDefaultButton*) {
        if (self) self->resetClick();
    };
    mixPermissionView_->nodeBlock = [self](VmDefaultButton*) {
        if (self) self->changePermiss();
    };
    connect(shareBtn_, &QAbstractButton::clicked, this, &VmNodeManagerView::shareClick);
    // This signal also follows the screen's own refresh answer. showStoredHealth skips a check it
    // has already shown, and leaves the row alone while a refresh is running.
    connect(VmHealthNotice::shared(), &VmHealthNotice::NodeHealthChanged, this,
            &VmNodeManagerView::showStoredHealth);
}

// Also called by removeSuccess to reuse the screen for the next node, so it must overwrite every
// text that belongs to the old one.
void VmNodeManagerView::configureModel() {
    if (!node_) return;
    nodeNameLabel_->setAttributedText(
        attributedText(qs(node_->NodeName), middleBoldFontWithSize(14), Qt::white));
    mixStatusView_->updateEnable(node_->Active);
    // Until the first refresh answers, an inactive node's row is a little shorter.
    mixStatusView_->setRowHeight(node_->Active ? VmNodeMixView::kRowHeight
                                               : VmNodeMixView::kRowHeight - 5);
    ipLabel_->setText(QStringLiteral("IP: %1").arg(qs(node_->NodeIp)));
    mixPermissionView_->setStatusPublic(node_->Public);
    updateLabel_->setText(QString::fromUtf8(vmTexts::kLastRefreshedAt) + qs(node_->UpdateTime));
    creatLabel_->setText(QStringLiteral("Created at %1").arg(qs(node_->CreateTime)));
    showNodeKey(qs(node_->NodeKey));
    // Needed even at an unchanged width: the labels are sized from their new texts, and the frames
    // read the row height set above.
    layoutContent();
    // If the previous node's refresh is still running, this one is only queued. The old answer is
    // dropped because its ManagerKey differs, and the queued refresh then asks about the new node.
    refreshClick(mixStatusView_->actBtn());
}

// Changes the display only. Callers with a new key must also store it in node_, because shareClick
// reads it from there.
void VmNodeManagerView::showNodeKey(const QString& key) {
    vmKeyInfoView_->updateInfo(nodeKeyText(key));
}

// QRect::bottom() is the last row inside the rectangle, hence the + 1 before each gap: name covers
// 15 to 34, so status starts at 34 + 1 + 20 = 55. At width 540 the card is 460 wide, remove starts
// at 416 and rename at 372.
VmNodeManagerView::Frames VmNodeManagerView::framesForWidth(int width) const {
    Frames f;
    // Clamped so that a width below 80 gives an empty card instead of a negative one.
    const int cardWidth = std::max(0, width - 2 * kCardInset);
    f.name = QRect(15, 15, 220, 20);
    f.remove = QRect(cardWidth - 20 - 24, 13, 24, 24);
    f.rename = QRect(f.remove.left() - 20 - 24, 13, 24, 24);
    f.status = QRect(0, f.name.bottom() + 1 + 20, cardWidth, mixStatusView_->rowHeight());
    const QSize update = updateLabel_->sizeHint();
    f.update = QRect(15, f.status.bottom() + 1 + 5, update.width(), update.height());
    f.info = QRect(0, f.update.bottom() + 1 + 15, cardWidth, 102);
    f.keyRow = QRect(0, 5, cardWidth, mixKeyView_->rowHeight());
    f.permissionRow =
        QRect(0, f.keyRow.bottom() + 1 + 10, cardWidth, mixPermissionView_->rowHeight());
    f.keyBox = QRect(15, f.permissionRow.bottom() + 1 + 15, std::max(0, cardWidth - 30), 30);
    // The section is the two row heights plus 75, so the minimum of 124 counts only while the rows
    // together are lower than 49.
    f.key =
        QRect(0, f.info.bottom() + 1 + 15, cardWidth, std::max(124, f.keyBox.bottom() + 1 + 15));
    f.share = QRect((cardWidth - 205) / 2, f.key.bottom() + 1 + 50, 205, 38);
    f.card = QRect(kCardInset, kCardInset, cardWidth, f.share.bottom() + 1 + 20);
    f.height = f.card.bottom() + 1;
    return f;
}

int VmNodeManagerView::heightForWidth(int width) const {
    return framesForWidth(width).height;
}

// The preferred height is not fixed: it changes with the row heights and the update label.
QSize VmNodeManagerView::sizeHint() const {
    return {540, heightForWidth(540)};
}

void VmNodeManagerView::resizeEvent(QResizeEvent* event) {
    VmFlipView::resizeEvent(event);
    layoutContent();
}

// Safe to repeat, since it recomputes everything from the current state. It runs after a resize, a
// row's layoutChanged signal or a change of text.
void VmNodeManagerView::layoutContent() {
    const Frames f = framesForWidth(width());
    bgView_->setGeometry(f.card);
    nodeNameLabel_->setGeometry(f.name);
    removeBtn_->setGeometry(f.remove);
    renameBtn_->setGeometry(f.rename);
    mixStatusView_->setGeometry(f.status);
    updateLabel_->setGeometry(f.update);
    infoBg_->setGeometry(f.info);
    // These three labels are placed inside infoBg_, each below the one before, so their order
    // matters. The section itself keeps its fixed height of 102.
    const QSize title = infoTitleLabel_->sizeHint();
    infoTitleLabel_->setGeometry(15, 15, title.width(), title.height());
    const QSize ip = ipLabel_->sizeHint();
    ipLabel_->setGeometry(15, infoTitleLabel_->geometry().bottom() + 1 + 10, ip.width(),
                          ip.height());
    const QSize created = creatLabel_->sizeHint();
    creatLabel_->setGeometry(15, ipLabel_->geometry().bottom() + 1 + 10, created.width(),
                             created.height());
    keyBg_->setGeometry(f.key);
    mixKeyView_->setGeometry(f.keyRow);
    mixPermissionView_->setGeometry(f.permissionRow);
    vmKeyInfoView_->setGeometry(f.keyBox);
    shareBtn_->setGeometry(f.share);
    // The captions hang below their buttons and may reach past the card's edge.
    for (auto [caption, button] :
         {std::pair{renameView_, f.rename}, std::pair{removeView_, f.remove}}) {
        // The captions are children of the screen, so the button's frame is moved from card to
        // screen coordinates. At width 540 the remove button starts at 456 and its caption spans
        // 406 to 529, past the card's last column at 499.
        const QRect onScreen = button.translated(f.card.topLeft());
        caption->setGeometry(onScreen.center().x() + 1 - kCaptionWidth / 2, onScreen.bottom() + 1,
                             kCaptionWidth, kCaptionHeight);
        // Keeps the caption above the card, which is its sibling and would otherwise be able to
        // cover it.
        caption->raise();
    }
    // The screen's height follows its rows; the content area lets it scroll when taller.
    if (height() != f.height) resize(width(), f.height);
}

/*
 * Builds step 1 of the guide as two stacked cards: provider links in the first, SSH instructions
 * with a video tile and the Back and Next buttons in the second. The constructor creates the
 * widgets once and layoutParts places them by hand. heightForWidth and resizeEvent both run
 * layoutParts, so the reported height and the placed height come from the same arithmetic. Back
 * calls showStartScreen, while Next asks the guide for its second step.
 */
#include "onboarding/FirstStepView.h"

#include <QAbstractButton>
#include <QLabel>
#include <QPainter>

#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDefaultButton.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"
#include "kit/VmLinkTextView.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmStrings.h"
#include "kit/VmTextImageView.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/OnboardingLayout.h"
#include "onboarding/StepHitView.h"
#include "onboarding/StepProcessView.h"
#include "onboarding/StepVideo.h"
#include "onboarding/VmPlayerView.h"
#include "shell/VmHomeContainerView.h"

namespace {

constexpr int kInset = 15;
constexpr int kLinkHeight = 16;
constexpr int kVideoWidth = 180;
constexpr int kVideoHeight = 108;
constexpr int kButtonHeight = 38;

// "Vultr: https://…" in light grey; the address is a purple link without underline that opens
// in the browser.
VmLinkTextView* providerLine(const QString& name, const QString& url) {
    // The base style covers the whole line, and the link attribute is added afterwards to the
    // address alone.
    const VmTextAttributes line{thinFontWithSize(12), colorWithHexColorString("CCCCCC"), {}, {}};
    const QString content = name + QStringLiteral(": ") + url;
    VmAttributedString text(content, line);
    VmTextAttributes link;
    link.link = percentEncodedForUrlQuery(url);
    // The address ends the string, so its start is the difference of the lengths: for Vultr 29 -
    // 22 = 7, just past "Vultr: ".
    text.addAttributes(content.size() - url.size(), url.size(), link);
    // Created without a parent; the VmTextImageView made for it in the FirstStepView constructor
    // becomes its host.
    auto* view = new VmLinkTextView;
    view->setLinkStyle(VmTextAttributes{{}, defaultPurpleColor(), false, {}});
    view->setAttributedText(text);
    return view;
}

// One instruction and the pieces of it to embolden. The pieces repeat the wording of the text
// exactly, so change both together.
struct HitLine {
    QString text;
    QStringList bold;
};

// The program runs on Linux desktops: the first line opens a terminal the way they do.
const HitLine kHitLines[] = {
    {QStringLiteral("Hit Ctrl+Alt+T to launch the Terminal application, Terminal is also found "
                    "in the applications menu."),
     {QStringLiteral("Hit Ctrl+Alt+T to launch the Terminal application,")}},
    {QStringLiteral("Type the following ssh syntax: ssh username@ip_address (e.g. ssh "
                    "root@192.168.1.5) and Hit the Return;"),
     {QStringLiteral("Hit the Return"),
      QStringLiteral("ssh username@ip_address (e.g. ssh root@192.168.1.5)")}},
    {QStringLiteral("Type \u201Cyes\u201D if you are prompted;"),
     {QStringLiteral("Type \u201Cyes\u201D")}},
    {QStringLiteral("Type the password of the server to log into the server."),
     {QStringLiteral("Type the password of the server")}},
};

}  // namespace

// These strings are set up during static initialization and read by the constructor, so a
// FirstStepView must not be built before that has finished.
const QString FirstStepView::kVultrUrl = QStringLiteral("https://www.vultr.com/");
const QString FirstStepView::kDigitalOceanUrl = QStringLiteral("https://www.digitalocean.com/");
const QString FirstStepView::kLinodeUrl = QStringLiteral("https://www.linode.com/");

// The play picture is created before the cover button, so the button stacks above it and receives
// the clicks. This class sets no geometry for the button, so its placement is left to coverBtn.
VmStepVideoTile::VmStepVideoTile(QWidget* parent)
    : QWidget(parent),
      still_(stepVideoStill()),
      playPicture_(new VmImageView(QStringLiteral("icon_step1_player"), this)) {
    setObjectName(QStringLiteral("videoView"));
    playPicture_->setObjectName(QStringLiteral("playPicture"));
    coverBtn_ = coverBtn(this);
    coverBtn_->setCursor(Qt::PointingHandCursor);
    coverBtn_->setAccessibleName(QStringLiteral("Play the video: How to use SSH on Linux?"));
    connect(coverBtn_, &QAbstractButton::clicked, this, [] { showStepVideoPanel(); });
}

// The grey fill comes first and remains as the tile's face when the still is null. Otherwise the
// still is stretched to the full tile, whatever its own proportions.
void VmStepVideoTile::paintEvent(QPaintEvent*) {
    QPainter painter(this);
    painter.fillRect(rect(), QColor::fromRgbF(0.3f, 0.3f, 0.3f));
    if (!still_.isNull()) {
        painter.setRenderHint(QPainter::SmoothPixmapTransform);
        painter.drawImage(rect(), still_);
    }
}

// Centres the play picture at its own size: a 40 by 40 picture in the 180 by 108 tile would sit at
// 70, 34.
void VmStepVideoTile::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    const QSize picture = vmImageSize(QStringLiteral("icon_step1_player"));
    playPicture_->setGeometry((width() - picture.width()) / 2, (height() - picture.height()) / 2,
                              picture.width(), picture.height());
}

// Members are initialized in the order the class declares them, so both cards must stay declared
// before the labels, tile and buttons that take them as parent.
FirstStepView::FirstStepView(StepProcessView* processView)
    : QWidget(processView),
      processView_(processView),
      firstBgView_(makeCardView(this)),
      secBgView_(makeCardView(this)),
      firstTitleLabel_(fieldWithValue(QStringLiteral("If you don't have a server yet, you can "
                                                     "create a server in the following cloud "
                                                     "providers:"),
                                      middleBoldFontWithSize(14), Qt::white, QColor(),
                                      Qt::AlignLeft | Qt::AlignTop, firstBgView_)),
      vultrField_(providerLine(QStringLiteral("Vultr"), kVultrUrl)),
      digitalOceanField_(providerLine(QStringLiteral("DigitalOcean"), kDigitalOceanUrl)),
      linodeField_(providerLine(QStringLiteral("Linode"), kLinodeUrl)),
      secTitleLabel_(fieldWithValue(
          QStringLiteral("Log into your server using SSH"), middleBoldFontWithSize(14), Qt::white,
          colorWithHexColorString("2D2B32"), Qt::AlignLeft | Qt::AlignVCenter, secBgView_)),
      descripLabel_(fieldWithValue(QStringLiteral("How to use SSH on Linux?"), thinFontWithSize(12),
                                   Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter,
                                   secBgView_)),
      videoView_(new VmStepVideoTile(secBgView_)),
      backBtn_(
          new VmDefaultButton(QStringLiteral("Back"), VmDefaultButton::kGreyOutline, secBgView_)),
      nextBtn_(
          new VmDefaultButton(QStringLiteral("\u2192"), VmDefaultButton::kYellow, secBgView_)) {
    setObjectName(QStringLiteral("FirstStepView"));
    firstBgView_->setObjectName(QStringLiteral("firstBgView"));
    secBgView_->setObjectName(QStringLiteral("secBgView"));
    firstTitleLabel_->setObjectName(QStringLiteral("firstTitleLabel"));
    // The sentence is longer than one line of the card; it wraps instead of being cut.
    firstTitleLabel_->setWordWrap(true);
    vultrField_->setObjectName(QStringLiteral("vultrField"));
    digitalOceanField_->setObjectName(QStringLiteral("digitalOceanField"));
    linodeField_->setObjectName(QStringLiteral("linodeField"));
    // The order of this list is the order in which layoutParts stacks the provider lines.
    for (VmLinkTextView* field : {vultrField_, digitalOceanField_, linodeField_})
        linkHosts_.append(new VmTextImageView(field, firstBgView_));
    secTitleLabel_->setObjectName(QStringLiteral("secTitleLabel"));
    // The title label spans the card from x 0, so the indent brings its text in line with the
    // other parts at kInset.
    secTitleLabel_->setIndent(15);
    descripLabel_->setObjectName(QStringLiteral("descripLabel"));
    int number = 1;
    for (const HitLine& line : kHitLines) {
        // The number goes to the view before the object name increments it, so the first line is
        // number 1 and is named stepHit1.
        auto* hit = new StepHitView(number, line.text, line.bold, secBgView_);
        hit->setObjectName(QStringLiteral("stepHit%1").arg(number++));
        hitViews_.append(hit);
    }
    backBtn_->setObjectName(QStringLiteral("backBtn"));
    nextBtn_->setObjectName(QStringLiteral("nextBtn"));
    nextBtn_->setAccessibleName(QStringLiteral("Next"));
    // Gives the buttons their x and width; layoutParts later changes just their y and height.
    vm_distributeAxis({backBtn_, nextBtn_}, 0, 20, kInset, kInset);
    connect(backBtn_, &QAbstractButton::clicked, this, [] { showStartScreen(); });
    // processView_ is a QPointer and becomes null if the guide is destroyed, hence the test.
    connect(nextBtn_, &QAbstractButton::clicked, this, [this] {
        if (processView_) processView_->showSecStepView();
    });
}

// A dry run of the layout: nothing moves, and the bottom of the second card is the answer.
int FirstStepView::heightForWidth(int width) const {
    return layoutParts(width, false);
}

void FirstStepView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    layoutParts(width(), true);
}

// Walks down both cards with a running y. It can be const because it moves child widgets and
// changes no member. Coordinates inside a card are relative to that card. With apply false it must
// leave every geometry alone, as it may be called for a width the view does not have.
int FirstStepView::layoutParts(int width, bool apply) const {
    const auto place = [apply](QWidget* view, int x, int y, int w, int h) {
        if (apply) view->setGeometry(x, y, w, h);
    };
    const int inner = width - 2 * kInset;

    // First card: the title and the three provider lines.
    const int titleHeight = std::max(16, heightAtWidth(firstTitleLabel_, inner));
    place(firstTitleLabel_, kInset, kInset, inner, titleHeight);
    int top = kInset + titleHeight + kInset;
    for (qsizetype i = 0; i < linkHosts_.size(); ++i) {
        // The gap goes between lines, not before the first.
        if (i > 0) top += 10;
        place(linkHosts_[i], kInset, top, inner, kLinkHeight);
        top += kLinkHeight;
    }
    // With a title 16 high the links start at 46, 72 and 98, the last ends at 114, and the card is
    // 129 high.
    const int firstHeight = top + kInset;
    place(firstBgView_, 0, 0, width, firstHeight);

    // Second card: the section title, the video tile beside line 1, then lines 2 to 4.
    place(secTitleLabel_, 0, 0, width, 40);
    const QSize descrip = naturalSize(descripLabel_);
    place(descripLabel_, 40, 40 + 10, descrip.width(), descrip.height());
    const int belowDescrip = 40 + 10 + descrip.height() + 25;
    const int videoLeft = width - kInset - kVideoWidth;
    place(videoView_, videoLeft, belowDescrip, kVideoWidth, kVideoHeight);
    const int firstLineWidth = videoLeft - 20 - kInset;
    const int firstLineHeight = heightAtWidth(hitViews_[0], firstLineWidth);
    place(hitViews_[0], kInset, belowDescrip, firstLineWidth, firstLineHeight);
    // Line 2 starts 20 below the tile, and never over a first line taller than the tile.
    top = std::max(belowDescrip + kVideoHeight + 20, belowDescrip + firstLineHeight + 10);
    for (qsizetype i = 1; i < hitViews_.size(); ++i) {
        if (i > 1) top += 10;
        const int height = heightAtWidth(hitViews_[i], inner);
        place(hitViews_[i], kInset, top, inner, height);
        top += height;
    }
    top += 50;
    // These bypass the place helper because they read the buttons' present x and width, which a
    // measuring run does not need.
    if (apply) {
        // vm_distributeAxis owns the horizontal placement.
        for (VmDefaultButton* button : {backBtn_, nextBtn_})
            button->setGeometry(button->x(), top, button->width(), kButtonHeight);
    }
    const int secHeight = top + kButtonHeight + 20;
    // The second card starts 10 below the first, and the same 10 is part of the returned total.
    place(secBgView_, 0, firstHeight + 10, width, secHeight);
    return firstHeight + 10 + secHeight;
}

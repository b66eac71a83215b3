/*
 * Shows the start page for adding a node: what the server needs, and a large clickable card that
 * opens the step-by-step screen. The requirements are one text whose values requirementsText picks
 * out in a second style, line by line, from a parallel list. The constructor creates the parts and
 * resizeEvent places them from top to bottom, each block starting where the one above ended. A
 * click on the card reaches startCreateNodeAction, which moves on only if the time zone check
 * passes.
 */
#include "onboarding/BeginningView.h"

#include <QAbstractButton>
#include <QFontMetricsF>
#include <QLabel>

#include "bridge/VelmoraBridge.h"
#include "kit/VmButtons.h"
#include "kit/VmColor.h"
#include "kit/VmDocumentLabel.h"
#include "kit/VmFont.h"
#include "kit/VmImage.h"
#include "kit/VmLabels.h"
#include "kit/VmRoundedView.h"
#include "kit/VmRows.h"
#include "kit/VmViewExtensions.h"
#include "onboarding/OnboardingLayout.h"
#include "onboarding/StepProcessView.h"
#include "shell/VmHomeContainerView.h"

namespace {

// Line and value are matched by position, so a line added, removed or moved here needs the same
// change in kRequirementValues. The tabs before the second and third line depend on the tab stop
// set in the constructor.
const QString kRequirements = QStringLiteral(
    "OS:  Ubuntu 14.04 TLS amd64\n\tUbuntu 16.04 TLS amd64\n\tUbuntu 18.04 TLS amd64\nCPU >= 1 "
    "core\nRAM >= 1 GB\nDisk >= 30 GB\nInbound ports: 22 (ssh), 443 (vpn service)\nPublic IPv4 "
    "Address: 1\nBandwidth >= 50Mbps");

// One value per line of the requirements text, in line order.
const QStringList kRequirementValues = {
    QStringLiteral("Ubuntu 14.04 TLS amd64"),
    QStringLiteral("Ubuntu 16.04 TLS amd64"),
    QStringLiteral("Ubuntu 18.04 TLS amd64"),
    QStringLiteral("1 core"),
    QStringLiteral("1 GB"),
    QStringLiteral("30 GB"),
    QStringLiteral("22 (ssh), 443 (vpn service)"),
    QStringLiteral("1"),
    QStringLiteral("50Mbps"),
};

constexpr int kMargin = 40;

}  // namespace

// Gives the whole text the thin grey style first, then sets the white one over each value that is
// found.
VmAttributedString requirementsText() {
    VmAttributedString text =
        attributedText(kRequirements, thinFontWithSize(13), colorWithHexColorString("CCCCCC"));
    const VmTextAttributes value{systemFontOfSize(13), QColor(Qt::white), {}, {}};
    // Attributes are set by position in the whole text, while the search runs within one line. The
    // first line has 27 characters with its value at 5; the second starts at 28, and its value,
    // after the tab, at 29.
    qsizetype lineStart = 0;
    const QStringList lines = kRequirements.split(QLatin1Char('\n'));
    // Stops at the shorter of the two lists, so a line without a value keeps the base style and a
    // spare value is ignored.
    for (qsizetype i = 0; i < lines.size() && i < kRequirementValues.size(); ++i) {
        // Each value ends its line, so the search from the end finds the "1" after "Address: "
        // and not the one in "IPv4".
        const qsizetype at = lines[i].lastIndexOf(kRequirementValues[i]);
        // A value that does not occur in its line gives -1, and that line keeps the base style;
        // the offset below still advances, so later lines stay aligned.
        if (at >= 0) text.setAttributes(lineStart + at, kRequirementValues[i].size(), value);
        // The extra 1 stands for the line break that split() removed.
        lineStart += lines[i].size() + 1;
    }
    return text;
}

// requirementsLabel_ is created inside requirementsCard_, so the card has to be declared first in
// the class: members are initialised in the order of their declaration, not in the order written
// here.
BeginningView::BeginningView(QWidget* parent)
    : QWidget(parent),
      svLogoView_(new VmImageView(QStringLiteral("icon_server_logo"), this)),
      viewTitleLabel_(fieldWithValue(QStringLiteral("Add new provider nodes"), thinFontWithSize(16),
                                     Qt::white, QColor(), Qt::AlignLeft | Qt::AlignVCenter, this)),
      supportLabel_(fieldWithValue(QStringLiteral("Support DigitalOcean, Vultr, Linode Servers"),
                                   middleBoldFontWithSize(16), defaultYellowColor(), QColor(),
                                   Qt::AlignLeft | Qt::AlignVCenter, this)),
      stepsLabel_(fieldWithValue(QStringLiteral("Easy to install with 3 steps"),
                                 middleBoldFontWithSize(16), defaultYellowColor(), QColor(),
                                 Qt::AlignLeft | Qt::AlignVCenter, this)),
      separator_(makeSeparatorLine(this)),
      requirementsHeading_(fieldWithValue(QStringLiteral("Requirements for Server"),
                                          middleBoldFontWithSize(14), Qt::white, QColor(),
                                          Qt::AlignLeft | Qt::AlignVCenter, this)),
      requirementsCard_(makeCardView(this)),
      requirementsLabel_(new VmDocumentLabel(requirementsText(), requirementsCard_)),
      startCard_(makeCardView(this)) {
    setObjectName(QStringLiteral("BeginningView"));
    vm_setBackgroundColor(this, defaultTextColor());
    svLogoView_->setObjectName(QStringLiteral("svLogoView"));
    viewTitleLabel_->setObjectName(QStringLiteral("viewTitleLabel"));
    requirementsLabel_->setObjectName(QStringLiteral("requirementsLabel"));
    // The spacing changes the label's height, so it is set before the first layout measures the
    // text.
    requirementsLabel_->setLineSpacing(10);
    // The continuation lines of "OS:" start under its first value.
    requirementsLabel_->setTabStopDistance(
        QFontMetricsF(thinFontWithSize(13)).horizontalAdvance(QStringLiteral("OS:  ")));
    startCard_->setObjectName(QStringLiteral("startCard"));
    // Has to run before the first resizeEvent, which uses the title, subtitle and picture that are
    // created there.
    buildStartCard();
    resize(kWidth, kHeight);
}

// The order of creation is the stacking order, since a later child lies above an earlier one. The
// overlay comes first so that its colour stays behind the texts and the picture, and the button
// comes last so that they do not take its clicks.
void BeginningView::buildStartCard() {
    startCardOverlay_ = new QWidget(startCard_);
    startCardOverlay_->setObjectName(QStringLiteral("startCardOverlay"));
    vm_pinToParent(startCardOverlay_);
    startTitle_ =
        fieldWithValue(QStringLiteral("Start to create your node"), middleBoldFontWithSize(16),
                       Qt::white, QColor(), Qt::AlignCenter, startCard_);
    startSubtitle_ = fieldWithValue(QStringLiteral("only 3 steps"), thinFontWithSize(16), Qt::white,
                                    QColor(), Qt::AlignCenter, startCard_);
    startPicture_ = new VmImageView(QStringLiteral("icon_begining"), startCard_);
    startPicture_->setObjectName(QStringLiteral("startPicture"));
    startButton_ = coverBtn(startCard_);
    startButton_->setObjectName(QStringLiteral("startButton"));
    // The button's visible caption is a separate label, so a screen reader needs the name set
    // here.
    startButton_->setAccessibleName(startTitle_->text());
    connect(startButton_, &QAbstractButton::clicked, this, &BeginningView::startCreateNodeAction);
    // The handler captures this pointer alone and not the view. The overlay is a child of the card
    // it is attached to.
    QWidget* overlay = startCardOverlay_;
    addMouseMonitor(startCard_, [overlay](int type, QWidget*) {
        switch (type) {
            case 3:
                vm_setBackgroundColor(overlay, colorWithHexColorString("50485C"));
                break;
            case 4:
                vm_setBackgroundColor(overlay, colorWithHexColorString("2D2B32"));
                break;
            case 0:
                vm_setBackgroundColor(overlay, colorWithHexColorString("26153F"));
                break;
            default:
                // Returns instead of breaking, so events that leave the colour alone cause no
                // repaint.
                return;  // mouse up and moves change nothing
        }
        overlay->update();
    });
}

void BeginningView::startCreateNodeAction() {
    // A failed check shows the message and leaves the user on this page, where the card can be
    // clicked again.
    if (!vmBridge::CheckTimeZoneValid()) {
        showAlertSheet(QStringLiteral("Network error or service is not supported."));
        return;
    }
    // The step screen is created only when there is a container to take it, so none is left
    // without an owner.
    if (VmHomeContainerView* container = homeContainer()) container->showView(new StepProcessView);
}

void BeginningView::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    svLogoView_->setGeometry(kMargin, 40, 40, 40);
    const QSize title = naturalSize(viewTitleLabel_);
    // The logo spans 40 to 80, so its middle is at 60: a title 20 high starts at 50. Its left edge
    // is 40 + 40 + 10 = 90.
    viewTitleLabel_->setGeometry(kMargin + 40 + 10, 60 - title.height() / 2, title.width(),
                                 title.height());

    int top = 40 + 40 + 20;
    for (QLabel* line : {supportLabel_, stepsLabel_}) {
        const QSize size = naturalSize(line);
        line->setGeometry(kMargin, top, size.width(), size.height());
        top += size.height() + 10;
    }
    top += 10;  // 20 below the second line in all
    // Starts at 0 and takes the full width, unlike the other parts, which keep the side margin.
    separator_->setGeometry(0, top, width(), 1);
    top += 1 + 20;
    const QSize heading = naturalSize(requirementsHeading_);
    requirementsHeading_->setGeometry(kMargin, top, heading.width(), heading.height());
    top += heading.height() + 10;

    // The card has a fixed width of 320 with 15 on either side, so the text wraps at 290 whatever
    // the window's width, and the card's height depends on the text alone.
    const int textWidth = 320 - 2 * 15;
    const int textHeight = heightAtWidth(requirementsLabel_, textWidth);
    requirementsCard_->setGeometry(kMargin, top, 320, textHeight + 2 * 15);
    requirementsLabel_->setGeometry(15, 15, textWidth, textHeight);
    // QRect::bottom() is one less than top plus height: a card at 200 with a height of 230 gives
    // 429, so the next card starts at 429 + 1 + 40 = 470.
    top = requirementsCard_->geometry().bottom() + 1 + 40;

    // Must come before the lines below, which read this card's new width and height to place its
    // children. Their positions are relative to the card.
    startCard_->setGeometry(kMargin, top, width() - 2 * kMargin, 120);
    const QSize startTitle = naturalSize(startTitle_);
    startTitle_->setGeometry((startCard_->width() - startTitle.width()) / 2, 30, startTitle.width(),
                             startTitle.height());
    const QSize subtitle = naturalSize(startSubtitle_);
    startSubtitle_->setGeometry((startCard_->width() - subtitle.width()) / 2,
                                30 + startTitle.height() + 12, subtitle.width(), subtitle.height());
    const QSize picture = vmImageSize(QStringLiteral("icon_begining"));
    // The picture keeps its own size, 30 in from the card's right edge and centred in height: one
    // 60 high starts at (120 - 60) / 2 = 30.
    startPicture_->setGeometry(startCard_->width() - 30 - picture.width(),
                               (startCard_->height() - picture.height()) / 2, picture.width(),
                               picture.height());
}

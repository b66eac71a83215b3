#include "popups/VmLicensesView.h"

#include <QLabel>

#include "kit/VmAfterFirstPaint.h"
#include "kit/VmColor.h"
#include "kit/VmFont.h"
#include "kit/VmKeyboardAccess.h"
#include "kit/VmLabels.h"
#include "kit/VmRoundedBgView.h"
#include "popups/VmPopupCore.h"
#include "popups/VmWebViewLoader.h"

VmLicensesView::VmLicensesView()
    : bgView_(new VmRoundedBgView(VmRoundedView::kAllCorners, 8)),
      licensesLabel_(fieldWithValue(QStringLiteral("Licenses"), boldFontWithSize(18),
                                    defaultTextColor(), QColor(), Qt::AlignCenter, bgView_)),
      webView_(nullptr) {
    setAutoRemoveEnable(false);
    bgView_->setObjectName(QStringLiteral("bgView"));
    bgView_->cancelBlock = [this] { removeSelf(); };
    bgView_->resize(380, 566);
    bgView_->setClipsToBounds(true);

    licensesLabel_->setObjectName(QStringLiteral("LicensesLabel"));
    const QSize title = licensesLabel_->sizeHint();
    licensesLabel_->setGeometry((bgView_->width() - title.width()) / 2, 20, title.width(),
                                title.height());
    addSubview(bgView_);

    // The web engine's first start holds the main thread for about half a second: the panel
    // fades in first, so the click answers at once, and the page comes into its body after.
    const QUrl page(popupCore::GetServerLicensesWebsiteUrl());
    connect(this, &PopView::appeared, this, [this, page] {
        if (webViewAsked_) return;
        webViewAsked_ = true;
        runAfterFirstPaint(
            bgView_,
            [this, page] {
                createWebViewInSteps(page, bgView_, [this](QWidget* view) { adoptWebView(view); });
            },
            kUnpaintedPanelWaitMs);
    });
}

void VmLicensesView::adoptWebView(QWidget* view) {
    webView_ = view;
    if (webView_) {
        const int webTop = licensesLabel_->geometry().bottom() + 1 + 20;
        webView_->setObjectName(QStringLiteral("webView"));
        vm_setWebViewName(webView_, licensesLabel_->text());
        webView_->setGeometry(0, webTop, bgView_->width(), bgView_->height() - webTop);
        // The view lives in the loadable module: its signal is reached by name.
        connect(webView_, SIGNAL(loadFinished(bool)), this, SLOT(webViewLoadFinished(bool)));
        webView_->show();
    }
    emit webViewReady();
}

void VmLicensesView::webViewLoadFinished(bool ok) {
    if (webView_) webView_->setVisible(ok);
}

#include "popups/VmLicensesView.h"

#include <QLabel>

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
    const int webTop = licensesLabel_->geometry().bottom() + 1 + 20;
    webView_ = createWebView(QUrl(popupCore::GetServerLicensesWebsiteUrl()), bgView_);
    if (webView_) {
        webView_->setObjectName(QStringLiteral("webView"));
        vm_setWebViewName(webView_, licensesLabel_->text());
        webView_->setGeometry(0, webTop, bgView_->width(), bgView_->height() - webTop);
        // The view lives in the loadable module: its signal is reached by name.
        connect(webView_, SIGNAL(loadFinished(bool)), this, SLOT(webViewLoadFinished(bool)));
    }
    addSubview(bgView_);
}

void VmLicensesView::webViewLoadFinished(bool ok) {
    if (webView_) webView_->setVisible(ok);
}

// The licences panel: a white panel with a web view showing the server software's licences.
#pragma once

#include "popups/PopView.h"

class QLabel;
class VmRoundedBgView;

class VmLicensesView : public PopView {
    Q_OBJECT
  public:
    // Asks for the page's address at once and starts loading it as soon as the panel has
    // appeared and been drawn (or kUnpaintedPanelWaitMs after it appeared, if not drawn).
    VmLicensesView();
    static constexpr int kUnpaintedPanelWaitMs = 500;

    VmRoundedBgView* bgView() const { return bgView_; }
    QLabel* LicensesLabel() const { return licensesLabel_; }
    // The web view; null until webViewReady and when the web engine could not be loaded.
    QWidget* webView() const { return webView_; }

  signals:
    // The web view is in place (or could not be made) and the page is loading.
    void webViewReady();

  private slots:
    // A page that could not load is not shown: the panel keeps its empty white body.
    void webViewLoadFinished(bool ok);

  private:
    void adoptWebView(QWidget* view);

    VmRoundedBgView* bgView_;  // child, the panel
    QLabel* licensesLabel_;    // child of bgView_
    QWidget* webView_;         // child of bgView_, may be null
    bool webViewAsked_ = false;
};

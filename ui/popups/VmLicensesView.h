// The licences panel: a white panel with a web view showing the server software's licences.
#pragma once

#include "popups/PopView.h"

class QLabel;
class VmRoundedBgView;

class VmLicensesView : public PopView {
    Q_OBJECT
  public:
    // Starts loading the page at once.
    VmLicensesView();

    VmRoundedBgView* bgView() const { return bgView_; }
    QLabel* LicensesLabel() const { return licensesLabel_; }
    // The web view; null when the web engine could not be loaded.
    QWidget* webView() const { return webView_; }

  private slots:
    // A page that could not load is not shown: the panel keeps its empty white body.
    void webViewLoadFinished(bool ok);

  private:
    VmRoundedBgView* bgView_;  // child, the panel
    QLabel* licensesLabel_;    // child of bgView_
    QWidget* webView_;         // child of bgView_, may be null
};

// The thin bar under the update window's buttons that shows how much of the archive arrived.
#pragma once

#include <QWidget>

class VmUpdateProgressBar : public QWidget {
    Q_OBJECT
  public:
    explicit VmUpdateProgressBar(QWidget* parent = nullptr);

    // 0…1; a negative share (size unknown) draws the empty track.
    void setFraction(double fraction);
    double fraction() const { return fraction_; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    double fraction_ = 0;
};

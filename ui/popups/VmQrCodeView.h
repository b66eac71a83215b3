// A QR code of a text, drawn dark on white with a quiet zone so that phones can read it
// from the screen.
#pragma once

#include <QWidget>
#include <vector>

class VmQrCodeView : public QWidget {
    Q_OBJECT
  public:
    explicit VmQrCodeView(const QString& text, QWidget* parent = nullptr);

    QString text() const { return text_; }
    // Modules per side, 0 when the text could not be encoded.
    int moduleCount() const { return size_; }
    bool isDark(int x, int y) const { return modules_[static_cast<size_t>(y * size_ + x)]; }

  protected:
    void paintEvent(QPaintEvent* event) override;

  private:
    static constexpr int kQuietModules = 2;

    QString text_;
    int size_ = 0;
    std::vector<bool> modules_;  // row by row, size_ × size_
};

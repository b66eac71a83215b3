// A QR code of a text, drawn dark on white with a quiet zone so that phones can read it
// from the screen.
#pragma once

#include <QImage>
#include <QString>
#include <vector>

class VmQrCode {
  public:
    explicit VmQrCode(const QString& text);

    // Modules per side, 0 when the text could not be encoded (an empty text).
    int moduleCount() const { return size_; }
    bool isDark(int x, int y) const { return modules_[static_cast<size_t>(y * size_ + x)]; }

    // The code on a white rounded square `side` wide, in an image of `imageSize` whose other
    // pixels are clear, the square at `at`. Null when there is no code.
    QImage toImage(int side, QSize imageSize, QPoint at) const;

  private:
    static constexpr int kQuietModules = 2;

    int size_ = 0;
    std::vector<bool> modules_;  // row by row, size_ × size_
};

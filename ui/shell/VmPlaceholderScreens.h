// Stand-ins for the start screen, the node screen and the side menu until their own
// folders provide them: plain views that say what they stand for.
#pragma once

#include <QWidget>
#include <functional>

class PlaceholderStartScreen : public QWidget {
    Q_OBJECT
  public:
    explicit PlaceholderStartScreen(QWidget* parent = nullptr);
};

class PlaceholderNodeScreen : public QWidget {
    Q_OBJECT
  public:
    explicit PlaceholderNodeScreen(QWidget* parent = nullptr);
};

class PlaceholderMenuView : public QWidget {
    Q_OBJECT
  public:
    explicit PlaceholderMenuView(std::function<void()> addNodeBlock, QWidget* parent = nullptr);
};

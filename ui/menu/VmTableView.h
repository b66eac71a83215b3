// A one-column list of row views of fixed heights, drawn without header, background or
// selection highlight. From the keyboard, Up and Down select the row above or below (as a click
// on it would), Enter and Space the focused row; no other key changes anything in the list.
// Only the rows in and near the part the enclosing scroll view shows, and the keyboard's row,
// have a view (a list of up to kMinimumBuiltRows rows has one for every row), so that a list of
// thousands of nodes builds and scrolls as quickly as a short one; the list keeps its full
// height, and views are handed from rows that scroll away to rows that come into view.
#pragma once

#include <QList>
#include <QPointer>
#include <QWidget>
#include <map>
#include <vector>

#include "kit/VmKeyboardAccess.h"

class QAbstractScrollArea;
class VmTableView;

// What fills the list and what a click on a row does.
class VmTableViewSource {
  public:
    virtual ~VmTableViewSource() = default;
    virtual int numberOfRowsInTableView(VmTableView* table) = 0;
    virtual int heightOfRow(VmTableView* table, int row) = 0;
    // A row view; reuse one with makeViewWithIdentifier where possible.
    virtual QWidget* viewForRow(VmTableView* table, int row) = 0;
    // Asked on a click; the list only marks a row that the source agrees to.
    virtual bool shouldSelectRow(VmTableView* table, int row) = 0;
    // Whether the row is the marked one (where the keyboard starts), whether or not it has a view.
    virtual bool isRowMarked(VmTableView* table, int row) = 0;
};

class VmTableView : public QWidget, public VmKeyboardFocusParts {
    Q_OBJECT
  public:
    // Lists this long have a view for every row, wherever they are scrolled to.
    static constexpr int kMinimumBuiltRows = 100;
    // Rows built above and below the shown part, so that a small scroll finds them ready.
    static constexpr int kSpareRows = 30;

    explicit VmTableView(QWidget* parent = nullptr);

    // The source is not owned; it must outlive the list or be unset first.
    void setSource(VmTableViewSource* source) { source_ = source; }
    // Asks the source again for every row; the old row views become reusable.
    void reloadData();
    // A reusable row view made with this identifier, or null when none is free.
    QWidget* makeViewWithIdentifier(const QString& identifier);
    // Marks the view as made for reuse under the identifier.
    static void setIdentifier(QWidget* view, const QString& identifier);

    int numberOfRows() const { return static_cast<int>(tops_.size()) - 1; }
    // The row's view while it has one (in or near the shown part, or the keyboard's row).
    QWidget* viewAtRow(int row) const;
    // Where the row lies in the list, whether or not it has a view; empty for no row.
    QRect rectOfRow(int row) const;
    // The row under a point of the list, -1 when none.
    int rowAtPoint(QPoint point) const;
    // The row the source last agreed to select, -1 when none.
    int selectedRow() const { return selectedRow_; }
    // The row the keyboard is on, -1 when none.
    int keyboardRow() const { return keyboardRow_; }

    QRect keyboardFocusRect() const override;
    void enterKeyboardFocus(bool forward) override;
    bool moveKeyboardFocus(bool) override { return false; }
    void activateKeyboardFocus() override;

  protected:
    void mousePressEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void focusInEvent(QFocusEvent* event) override;
    void keyReleaseEvent(QKeyEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void moveEvent(QMoveEvent* event) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

  private:
    // The marked row, else the first; -1 without rows.
    int markedRow() const;
    void selectFromKeyboard(int row);
    // Follows the scroll view the list lies in, if any (it may change with the parents).
    void watchScrollArea();
    // The rows that should have a view: [first, last).
    std::pair<int, int> rowsToBuild() const;
    // Gives a view to each row that should have one and lets go of the others' views.
    void buildRows();
    void placeRow(int row, QWidget* view);

    VmTableViewSource* source_ = nullptr;
    std::vector<int> tops_{0};            // the top of each row, then the list's height
    std::map<int, QWidget*> built_;       // row -> its view (children), in row order
    QList<QWidget*> reusable_;            // children without a row; hidden once a build is done
    QPointer<QAbstractScrollArea> area_;  // the enclosing scroll view, watched while set
    QPointer<QObject> watchedViewport_;   // its viewport, whose resizes rebuild the rows
    int selectedRow_ = -1;
    int keyboardRow_ = -1;
};

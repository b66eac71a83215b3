// A one-column list of row views of fixed heights, drawn without header, background or
// selection highlight. From the keyboard, Up and Down select the row above or below (as a click
// on it would), Enter and Space the focused row; no other key changes anything in the list.
#pragma once

#include <QList>
#include <QWidget>

#include "kit/VmKeyboardAccess.h"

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
};

class VmTableView : public QWidget, public VmKeyboardFocusParts {
    Q_OBJECT
  public:
    explicit VmTableView(QWidget* parent = nullptr);

    // The source is not owned; it must outlive the list or be unset first.
    void setSource(VmTableViewSource* source) { source_ = source; }
    // Asks the source again for every row; the old row views become reusable.
    void reloadData();
    // A reusable row view made with this identifier, or null when none is free.
    QWidget* makeViewWithIdentifier(const QString& identifier);
    // Marks the view as made for reuse under the identifier.
    static void setIdentifier(QWidget* view, const QString& identifier);

    int numberOfRows() const { return static_cast<int>(rows_.size()); }
    QWidget* viewAtRow(int row) const;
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

  private:
    void layoutRows();
    // The row whose view says it is the selected one, else the first; -1 without rows.
    int markedRow() const;
    void selectFromKeyboard(int row);

    VmTableViewSource* source_ = nullptr;
    QList<QWidget*> rows_;      // children, in row order
    QList<QWidget*> reusable_;  // children, hidden until handed out again
    int selectedRow_ = -1;
    int keyboardRow_ = -1;
};

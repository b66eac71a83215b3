// The node list builds views only for the rows in and near the part its scroll view shows:
// what a user and a screen reader meet must be what a list with a view for every row gives.
#include <QAccessible>
#include <QKeyEvent>
#include <QLabel>
#include <QScrollArea>
#include <QScrollBar>
#include <QTest>
#include <algorithm>
#include <map>

#include "kit/VmKeyboardAccess.h"
#include "menu/VmTableView.h"

namespace {

constexpr int kRowHeight = 30;

// Rows of labels named "row N"; one row is marked; selecting is refused and counted.
class FakeSource : public VmTableViewSource {
  public:
    int rows = 0;
    int marked = 0;
    int viewsMade = 0;
    QList<int> asked;

    int numberOfRowsInTableView(VmTableView*) override { return rows; }
    int heightOfRow(VmTableView*, int) override { return kRowHeight; }
    QWidget* viewForRow(VmTableView* table, int row) override {
        auto* label = static_cast<QLabel*>(table->makeViewWithIdentifier("row"));
        if (!label) {
            label = new QLabel;
            VmTableView::setIdentifier(label, "row");
            ++viewsMade;
        }
        label->setText(QStringLiteral("row %1").arg(row));
        label->setAccessibleName(label->text());
        return label;
    }
    bool shouldSelectRow(VmTableView*, int row) override {
        asked.append(row);
        return false;
    }
    bool isRowMarked(VmTableView*, int row) override { return row == marked; }
};

// Which watched objects were hidden and which entered by the mouse.
class EventCounter : public QObject {
  public:
    QList<QObject*> hidden;
    QList<QObject*> entered;

  protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Hide) hidden.append(watched);
        if (event->type() == QEvent::Enter) entered.append(watched);
        return false;
    }
};

QString textAt(VmTableView* table, int row) {
    auto* label = qobject_cast<QLabel*>(table->viewAtRow(row));
    return label ? label->text() : QString();
}

}  // namespace

class TestVmTableView : public QObject {
    Q_OBJECT

  private:
    // A 260 × 600 scroll view whose content holds the list 100 px down, as the side menu does.
    struct Column {
        QScrollArea area;
        QWidget* content = new QWidget;
        VmTableView* table = new VmTableView(content);
        FakeSource source;

        explicit Column(int rows) {
            installKeyboardAccess();
            source.rows = rows;
            table->setSource(&source);
            area.setWidget(content);
            area.resize(260, 600);
            content->resize(260, 100 + rows * kRowHeight + 200);
            table->setGeometry(0, 100, 260, rows * kRowHeight);
            table->reloadData();
            area.show();
        }
        int builtRows() const {
            int built = 0;
            for (int row = 0; row < table->numberOfRows(); ++row)
                built += table->viewAtRow(row) != nullptr;
            return built;
        }
    };

  private slots:
    void shortListsHaveAViewForEveryRowWhereverScrolled() {
        Column column(VmTableView::kMinimumBuiltRows);
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        column.area.verticalScrollBar()->setValue(column.area.verticalScrollBar()->maximum());
        QCOMPARE(column.builtRows(), VmTableView::kMinimumBuiltRows);
        for (int row = 0; row < column.table->numberOfRows(); ++row) {
            QCOMPARE(textAt(column.table, row), QStringLiteral("row %1").arg(row));
            QCOMPARE(column.table->viewAtRow(row)->geometry(),
                     QRect(0, row * kRowHeight, 260, kRowHeight));
        }
    }

    void longListsBuildTheShownRowsAndHandViewsOnWhileScrolling() {
        Column column(5000);
        // The keyboard's row keeps its view; here it is one in the middle.
        column.source.marked = 2500;
        column.table->reloadData();
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        QCOMPARE(column.table->height(), 5000 * kRowHeight);
        QVERIFY(column.builtRows() <= 2 * VmTableView::kMinimumBuiltRows);
        QCOMPARE(textAt(column.table, 0), QStringLiteral("row 0"));
        QVERIFY(!column.table->viewAtRow(4999));
        const int madeAtTheTop = column.source.viewsMade;

        QScrollBar* bar = column.area.verticalScrollBar();
        for (int value = 0; value <= bar->maximum(); value += 270)
            bar->setValue(value);
        bar->setValue(bar->maximum());
        // The rows in view have their views, in place; the first rows gave theirs away.
        // The list starts 100 px down the content: the rows the 600 px of the view show.
        const int firstShown = (bar->value() - 100) / kRowHeight;
        const int lastShown = std::min(4999, (bar->value() + 600 - 100) / kRowHeight);
        QVERIFY(lastShown - firstShown > 10);
        for (int row = firstShown; row <= lastShown; ++row) {
            QCOMPARE(textAt(column.table, row), QStringLiteral("row %1").arg(row));
            QCOMPARE(column.table->viewAtRow(row)->geometry(),
                     QRect(0, row * kRowHeight, 260, kRowHeight));
            QVERIFY(column.table->viewAtRow(row)->isVisible());
        }
        QVERIFY(!column.table->viewAtRow(0));
        QVERIFY(column.builtRows() <= 2 * VmTableView::kMinimumBuiltRows);
        QCOMPARE(column.source.viewsMade, madeAtTheTop);  // views were reused, none made
        // No view without a row is left on screen.
        int shown = 0;
        for (QWidget* child : column.table->findChildren<QWidget*>(Qt::FindDirectChildrenOnly))
            shown += child->isVisible();
        QCOMPARE(shown, column.builtRows());
    }

    void screenReadersMeetTheRowsInListOrder() {
        Column column(3000);
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        QScrollBar* bar = column.area.verticalScrollBar();
        // Down to the middle and back up a little: views move to rows above and below.
        bar->setValue(45000);
        bar->setValue(44000);
        QAccessibleInterface* list = QAccessible::queryAccessibleInterface(column.table);
        QVERIFY(list);
        QCOMPARE(list->role(), QAccessible::List);
        QCOMPARE(list->text(QAccessible::Name), QStringLiteral("Provider node list"));
        int previous = -1;
        int shown = 0;
        for (int i = 0; i < list->childCount(); ++i) {
            QAccessibleInterface* child = list->child(i);
            if (child->state().invisible) continue;
            const int row = child->text(QAccessible::Name).mid(4).toInt();
            QVERIFY2(row > previous, qPrintable(child->text(QAccessible::Name)));
            previous = row;
            ++shown;
        }
        QCOMPARE(shown, column.builtRows());
    }

    void keysAndClicksReachRowsWithoutViews() {
        Column column(2000);
        column.source.marked = 1500;  // far below the shown part
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        column.area.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&column.area));
        column.table->setFocus();
        QTRY_VERIFY(column.table->hasFocus());
        QCOMPARE(column.table->keyboardRow(), 1500);
        QCOMPARE(column.table->keyboardFocusRect(), QRect(0, 1500 * kRowHeight, 260, kRowHeight));
        QTest::keyClick(column.table, Qt::Key_Down);
        QCOMPARE(column.source.asked, QList<int>{1501});
        QCOMPARE(column.table->keyboardRow(), 1501);
        // The row a screen reader is told about has its view, scrolled out of sight or not.
        QCOMPARE(textAt(column.table, 1501), QStringLiteral("row 1501"));
        QCOMPARE(column.table->rowAtPoint(QPoint(10, 1800 * kRowHeight + 5)), 1800);
        QCOMPARE(column.table->rowAtPoint(QPoint(10, 2000 * kRowHeight)), -1);
        QCOMPARE(column.table->rowAtPoint(QPoint(260, 5)), -1);

        // A reload with fewer rows keeps the keyboard inside the list.
        column.source.rows = 10;
        column.source.marked = 3;
        column.table->reloadData();
        QCOMPARE(column.table->numberOfRows(), 10);
        QCOMPARE(column.table->keyboardRow(), 3);
        QCOMPARE(column.builtRows(), 10);
    }

    // A reload gives each row its view back without hiding it (a hundred hides and shows took
    // a frame); only the row under the mouse is left and entered again, as it would be if the
    // list had been built anew.
    void reloadKeepsViewsInPlaceAndEntersTheHoveredRowAgain() {
        Column column(1000);
        QVERIFY(QTest::qWaitForWindowExposed(&column.area));
        QTest::mouseMove(column.table, QPoint(100, 5 * kRowHeight + 10));
        QWidget* hovered = column.table->viewAtRow(5);
        QTRY_VERIFY(hovered->underMouse());

        std::map<int, QWidget*> before;
        for (int row = 0; row < column.table->numberOfRows(); ++row) {
            if (QWidget* view = column.table->viewAtRow(row)) before[row] = view;
        }
        EventCounter counter;
        for (const auto& [row, view] : before)
            view->installEventFilter(&counter);
        column.table->reloadData();

        for (const auto& [row, view] : before)
            QCOMPARE(column.table->viewAtRow(row), view);
        QCOMPARE(counter.hidden, QList<QObject*>{hovered});
        QCOMPARE(counter.entered, QList<QObject*>{hovered});
        QVERIFY(hovered->isVisible());
        QCOMPARE(textAt(column.table, 5), QStringLiteral("row 5"));
    }
};

QTEST_MAIN(TestVmTableView)
#include "TestVmTableView.moc"

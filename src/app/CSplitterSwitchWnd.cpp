/*
 * Keeps a grid of stacked widgets in step with m_table, which decides whether a switch happens.
 * SwitchView asks the table first and touches widgets only on kSwitched, using the hide and show
 * pointers it gets back. The constructor fills m_panes row by row, and Pane relies on that order.
 */
#include "app/CSplitterSwitchWnd.h"

#include <QStackedWidget>

CSplitterSwitchWnd::CSplitterSwitchWnd(int rows, int columns, QWidget* parent)
    : QSplitter(parent), m_table(rows, columns)
{
    const int r = m_table.Rows();
    const int c = m_table.Columns();
    setOrientation(r > 1 ? Qt::Vertical : Qt::Horizontal);
    for (int row = 0; row < r; ++row) {
        QSplitter* holder = this;
        // Only several rows with several columns need inner splitters: 2 x 1 and 1 x 2 put their
        // panes straight into this one, 2 x 2 makes two row splitters.
        if (r > 1 && c > 1) {
            holder = new QSplitter(Qt::Horizontal, this);
        }
        m_rows.push_back(c > 1 ? holder : nullptr);
        for (int column = 0; column < c; ++column) {
            auto* pane = new QStackedWidget(holder);
            holder->addWidget(pane);
            m_panes.push_back(pane);
        }
        if (holder != this)
            addWidget(holder);
    }
}

void CSplitterSwitchWnd::AddView(QWidget* view, int id) { m_table.AddView(QPointer<QWidget>(view), id); }

QWidget* CSplitterSwitchWnd::GetView(int id) const { return m_table.GetView(id).data(); }

int CSplitterSwitchWnd::SwitchView(int id, int row, int column)
{
    SplitterSwitchTable<QPointer<QWidget>>::Switch change;
    const int result = m_table.SwitchView(id, row, column, &change);
    if (result != kSwitched)
        return result;
    if (change.hide)
        change.hide->hide();
    QStackedWidget* pane = Pane(row, column);
    QWidget* view = change.show.data();
    if (pane->indexOf(view) < 0)
        pane->addWidget(view);
    pane->setCurrentWidget(view);
    // Needed when the view is already the stack's current widget but was hidden: setCurrentWidget
    // then changes nothing.
    view->show();
    return kSwitched;
}

void CSplitterSwitchWnd::Reset() { m_table.Reset(); }

QStackedWidget* CSplitterSwitchWnd::Pane(int row, int column) const
{
    if (row < 0 || row >= Rows() || column < 0 || column >= Columns())
        return nullptr;
    // In a 2 x 3 grid, row 1, column 2 is pane 1 * 3 + 2 = 5.
    return m_panes[static_cast<size_t>(row * Columns() + column)];
}

QSplitter* CSplitterSwitchWnd::RowSplitter(int row) const
{
    if (row < 0 || row >= Rows())
        return nullptr;
    return m_rows[static_cast<size_t>(row)];
}

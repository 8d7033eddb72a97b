#pragma once
// A splitter of rows x columns panes, each showing one of the views
// registered with it, switched in by id. Each pane is a stacked widget: a
// view switched into a pane joins that pane's stack the first time (its one
// reparenting) and from then on is only shown and hidden, never destroyed
// or moved, however often it is switched. One view may be registered under
// several ids; the pane remembers the id used.
//
// Rows run top to bottom (this splitter's orientation is vertical when
// there is more than one row); the columns of a row sit in a horizontal
// splitter. The caller sizes rows or columns with setSizes on this splitter
// (or on RowSplitter(row)) and lays out after switching.
//
// For the main frame: construct each splitter with its grid (2 x 1 stack,
// 1 x 2 trade part), AddView every view under its ViewId (order entry under
// 14 to 17), SwitchView into a pane; before Reset, hide what is detached.
// The stack of a pane shows one view at a time, so after a Reset the view
// that still served a pane is hidden by the next switch there.
#include "app/SplitterSwitchTable.h"

#include <QPointer>
#include <QSplitter>
#include <QWidget>

#include <vector>

class QStackedWidget;

class CSplitterSwitchWnd : public QSplitter {
public:
    static constexpr int kSwitched = SplitterSwitchTable<QPointer<QWidget>>::kSwitched;
    static constexpr int kUnknownView = SplitterSwitchTable<QPointer<QWidget>>::kUnknownView;

    // The pane grid is fixed here; fewer than one row or column counts as one.
    CSplitterSwitchWnd(int rows, int columns, QWidget* parent = nullptr);

    int Rows() const { return m_table.Rows(); }
    int Columns() const { return m_table.Columns(); }

    // Registers a view (not owned) under id; an id already registered is
    // given the new view, a null view forgets the id. A view that is
    // destroyed counts as unregistered.
    void AddView(QWidget* view, int id);
    QWidget* GetView(int id) const;
    // Hides what the pane showed and shows the view of id there: kSwitched,
    // or kUnknownView with nothing changed for an unregistered id or a pane
    // outside the grid.
    int SwitchView(int id, int row, int column);
    // Forgets which id each pane shows; the views are not touched.
    void Reset();

    int PaneViewId(int row, int column) const { return m_table.PaneViewId(row, column); }
    bool PaneOccupied(int row, int column) const { return m_table.PaneOccupied(row, column); }
    // The stack of a pane; null outside the grid.
    QStackedWidget* Pane(int row, int column) const;
    // The horizontal splitter of a row's columns: this splitter itself when
    // there is one row; null outside the grid or with one column.
    QSplitter* RowSplitter(int row) const;

private:
    SplitterSwitchTable<QPointer<QWidget>> m_table;
    std::vector<QStackedWidget*> m_panes; // children of this splitter
    std::vector<QSplitter*> m_rows;
};

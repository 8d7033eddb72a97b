#pragma once
// The rules of a splitter whose panes show one of a set of registered views,
// switched in by id, without any toolkit: which id each pane shows, whether
// a view was switched into it since the last reset, and which view serves
// as the pane. SwitchView says which view to hide and which to show; the
// window applies that. Views are not owned.
//
// View is a nullable handle compared by identity (a pointer or a guarded
// pointer); a null view counts as unregistered.
#include <cstddef>
#include <map>
#include <vector>

template <class View>
class SplitterSwitchTable {
public:
    static constexpr int kSwitched = 0;
    static constexpr int kUnknownView = 2;

    struct Switch {
        View hide{}; // null: nothing to hide
        View show{};
    };

    SplitterSwitchTable(int rows, int columns)
        : rows_(rows < 1 ? 1 : rows), columns_(columns < 1 ? 1 : columns), panes_(static_cast<size_t>(rows_ * columns_))
    {
    }

    int Rows() const { return rows_; }
    int Columns() const { return columns_; }

    // An id already registered is given the new view; a null view forgets it.
    void AddView(View view, int id)
    {
        if (view)
            views_[id] = view;
        else
            views_.erase(id);
    }
    View GetView(int id) const
    {
        const auto it = views_.find(id);
        return it == views_.end() ? View{} : it->second;
    }

    // kUnknownView, changing nothing, for an id without a view (or a pane
    // outside the grid); else kSwitched with what the window must do.
    int SwitchView(int id, int row, int column, Switch* out)
    {
        const View view = GetView(id);
        if (!view || !InGrid(row, column))
            return kUnknownView;
        Pane& pane = At(row, column);
        Switch result;
        if (pane.occupied) {
            result.hide = pane.shown; // may be null: nothing serves the pane
        } else {
            // The first switch after a reset leaves whatever still serves
            // the pane alone: the caller detached it before resetting.
            pane.occupied = true;
        }
        pane.viewId = id;
        // A view serves one pane at a time.
        for (Pane& other : panes_)
            if (other.shown == view)
                other.shown = View{};
        pane.shown = view;
        result.show = view;
        if (out != nullptr)
            *out = result;
        return kSwitched;
    }

    // Forgets every pane assignment; the views are not touched, so a view
    // still serving a pane keeps serving it until another is switched in.
    void Reset()
    {
        for (Pane& pane : panes_) {
            pane.viewId = 0;
            pane.occupied = false;
        }
    }
    // The view serving as the pane, null when none.
    View PaneView(int row, int column) const { return InGrid(row, column) ? At(row, column).shown : View{}; }

    int PaneViewId(int row, int column) const { return InGrid(row, column) ? At(row, column).viewId : 0; }
    bool PaneOccupied(int row, int column) const { return InGrid(row, column) && At(row, column).occupied; }

private:
    struct Pane {
        int viewId = 0;
        bool occupied = false;
        View shown{}; // the view serving as the pane since it was switched in
    };

    bool InGrid(int row, int column) const { return row >= 0 && row < rows_ && column >= 0 && column < columns_; }
    Pane& At(int row, int column) { return panes_[static_cast<size_t>(row * columns_ + column)]; }
    const Pane& At(int row, int column) const { return panes_[static_cast<size_t>(row * columns_ + column)]; }

    int rows_;
    int columns_;
    std::vector<Pane> panes_;
    std::map<int, View> views_;
};

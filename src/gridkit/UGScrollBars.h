#pragma once
// The grid's scroll bars. CUGVScroll/CUGHScroll are the plain pair over
// QScrollBar; the skinned pair lives in UGScrollBarsX.h. Both pairs share
// the arithmetic of ScrollSync and the grid moves of GridScrolling.
#include "gridkit/UGScrollBar.h"

#include <QScrollBar>

namespace gridkit {

class CUGCtrl;

// What the bars of both looks do with the grid.
namespace GridScrolling {
// Synchronises `info` from the grid; true when it changed. A changed top row
// or left column is reported to the grid (OnViewMoved).
bool SyncVertical(CUGCtrl& grid, VScrollSync& sync, ScrollBarInfo& info);
bool SyncHorizontal(CUGCtrl& grid, HScrollSync& sync, ScrollBarInfo& info);
// The grid's vertical scroll handling (codes of ScrollCode) for a code from
// `bar`; *hintRow keeps the row of the last thumb-track hint.
void ScrollVertical(CUGCtrl& grid, const VScrollSync& sync, int code, int pos, const QWidget* bar, int* hintRow);
// The bars' tool tips (when made with the hint option on) and help: true
// when the event was handled. `section` is SectionVScroll or SectionHScroll.
bool BarEvent(CUGCtrl& grid, QWidget* bar, int section, bool toolTips, QEvent* event);
} // namespace GridScrolling

class CUGVScroll : public QScrollBar, public IUGScrollBar {
    Q_OBJECT
public:
    explicit CUGVScroll(CUGCtrl* grid);
    QWidget* Widget() override { return this; }
    void SyncWithGrid() override;
    void ResetSync() override { m_sync.Reset(); }
    ScrollBarInfo GetInfo() const override { return m_info; }
    void Scroll(int code, int pos) override;

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Apply();
    void OnAction(int action);

    CUGCtrl* m_grid;
    VScrollSync m_sync;
    ScrollBarInfo m_info;
    bool m_applying = false;
    bool m_toolTips;
    int m_hintRow = -1;
};

class CUGHScroll : public QScrollBar, public IUGScrollBar {
    Q_OBJECT
public:
    explicit CUGHScroll(CUGCtrl* grid);
    QWidget* Widget() override { return this; }
    void SyncWithGrid() override;
    void ResetSync() override { m_sync.Reset(); }
    ScrollBarInfo GetInfo() const override { return m_info; }

protected:
    bool event(QEvent* e) override;
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Apply();
    void OnAction(int action);

    CUGCtrl* m_grid;
    HScrollSync m_sync;
    ScrollBarInfo m_info;
    bool m_applying = false;
    bool m_toolTips;
};

} // namespace gridkit

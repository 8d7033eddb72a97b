#pragma once
// The grid's scroll bars. CUGVScroll/CUGHScroll are the plain pair over
// QScrollBar; the skinned pair lives in UGScrollBarsX.h. Both pairs share
// the arithmetic of ScrollSync and the grid moves of GridScrolling.
#include "gridkit/UGScrollBar.h"

#include <QScrollBar>

namespace gridkit {

class CUGCtrl;

// What both vertical bars do with the grid.
namespace GridScrolling {
// Synchronises `info` from the grid; true when it changed.
bool SyncVertical(const CUGCtrl& grid, VScrollSync& sync, ScrollBarInfo& info);
bool SyncHorizontal(const CUGCtrl& grid, HScrollSync& sync, ScrollBarInfo& info);
// The grid's vertical scroll handling (codes of ScrollCode).
void ScrollVertical(CUGCtrl& grid, const VScrollSync& sync, int code, int pos);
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
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Apply();
    void OnAction(int action);

    CUGCtrl* m_grid;
    VScrollSync m_sync;
    ScrollBarInfo m_info;
    bool m_applying = false;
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
    void mousePressEvent(QMouseEvent* e) override;

private:
    void Apply();
    void OnAction(int action);

    CUGCtrl* m_grid;
    HScrollSync m_sync;
    ScrollBarInfo m_info;
    bool m_applying = false;
};

} // namespace gridkit

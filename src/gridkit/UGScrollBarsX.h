#pragma once
// The skinned scroll-bar pair: the grid's two bars rebuilt on CXeScrollBar,
// created in place of the plain pair when the grid asked for it before
// creation (CUGCtrl::UseSkinnedScrollBars). They scroll exactly as the plain
// bars do; only the look differs.
#include "controls/CXeScrollBar.h"
#include "gridkit/UGScrollBar.h"

namespace gridkit {

class CUGCtrl;

// Control ids of the grid's bars.
constexpr int kVScrollId = 6;
constexpr int kHScrollId = 7;

class CUGVScrollX : public CXeScrollBar, public IUGScrollBar {
    Q_OBJECT
public:
    explicit CUGVScrollX(CUGCtrl* grid);
    QWidget* Widget() override { return this; }
    void SyncWithGrid() override;
    void ResetSync() override { m_sync.Reset(); }
    ScrollBarInfo GetInfo() const override { return m_info; }
    void Scroll(int code, int pos) override;

protected:
    bool event(QEvent* e) override;
    bool OnRButtonDown(const QPoint& pos) override;

private:
    CUGCtrl* m_grid;
    VScrollSync m_sync;
    ScrollBarInfo m_info;
    bool m_toolTips; // the hint option when the bar was made
    int m_hintRow = -1; // the row last shown in the thumb-track hint
};

class CUGHScrollX : public CXeScrollBar, public IUGScrollBar {
    Q_OBJECT
public:
    explicit CUGHScrollX(CUGCtrl* grid);
    QWidget* Widget() override { return this; }
    void SyncWithGrid() override;
    void ResetSync() override { m_sync.Reset(); }
    ScrollBarInfo GetInfo() const override { return m_info; }

protected:
    bool event(QEvent* e) override;
    bool OnRButtonDown(const QPoint& pos) override;

private:
    CUGCtrl* m_grid;
    HScrollSync m_sync;
    ScrollBarInfo m_info;
    bool m_toolTips;
};

// Creates the skinned pair as children of `grid`.
bool CreateSkinnedScrollBars(CUGCtrl* grid, IUGScrollBar** vBar, IUGScrollBar** hBar);

} // namespace gridkit

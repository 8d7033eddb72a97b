#pragma once
// The skinned scroll bars: the grid's bars rebuilt on CXeScrollBar, created
// in place of the plain pair when the grid asked for it before creation
// (CUGCtrl::UseSkinnedScrollBars). CUGScrollX is one implementation for both
// directions, CUGVScrollX and CUGHScrollX its two directions. They scroll
// exactly as the plain bars do (UGScrollBarLink); only the look differs.
#include "controls/CXeScrollBar.h"
#include "gridkit/UGScrollBar.h"
#include "gridkit/UGScrollBarLink.h"

namespace gridkit {

class CUGCtrl;

// Control ids of the grid's bars.
constexpr int kVScrollId = 6;
constexpr int kHScrollId = 7;

class CUGScrollX : public CXeScrollBar, public IUGScrollBar {
    Q_OBJECT
public:
    QWidget* Widget() override { return this; }
    void SyncWithGrid() override;
    void ResetSync() override { m_link.Reset(); }
    ScrollBarInfo GetInfo() const override { return m_link.Info(); }
    void Scroll(int code, int pos) override { m_link.Scroll(code, pos, this); }

protected:
    // Made as a child of the grid with the bar's object name and control id.
    CUGScrollX(CUGCtrl* grid, Qt::Orientation orientation, const char* name, int id);
    bool event(QEvent* e) override;
    bool OnRButtonDown(const QPoint& pos) override;

private:
    UGScrollBarLink m_link;
};

class CUGVScrollX : public CUGScrollX {
    Q_OBJECT
public:
    explicit CUGVScrollX(CUGCtrl* grid);
};

class CUGHScrollX : public CUGScrollX {
    Q_OBJECT
public:
    explicit CUGHScrollX(CUGCtrl* grid);
};

// Creates the skinned pair as children of `grid`.
bool CreateSkinnedScrollBars(CUGCtrl* grid, IUGScrollBar** vBar, IUGScrollBar** hBar);

} // namespace gridkit
